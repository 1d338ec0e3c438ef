// Copies are the inner document repeated, collated, for sizes and drawings alike.
#include <gtest/gtest.h>

#include "OrlixCore/Job/CopiesDocument.hpp"
#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

TEST(CopiesDocument, RepeatsTheInnerDocumentCollated) {
    auto inner = std::make_shared<BoxDocument>(std::vector<BoxPage>{{100, 200, {}}, {300, 400, {}}, {500, 600, {}}});
    CopiesDocument copies(inner, 4);
    EXPECT_EQ(copies.pageCount(), 12);
    // Collated order makes copy page i the inner page i % 3: page 7 is inner page 1, 300 x 400 pt.
    // Grouped copies would already differ at page 1.
    for (int64_t i = 0; i < 12; ++i) {
        const PageSizePt size = copies.pageSizePt(i);
        EXPECT_EQ(size.width, 100.0 + 200.0 * static_cast<double>(i % 3));
        EXPECT_EQ(size.height, 200.0 + 200.0 * static_cast<double>(i % 3));
    }
    GrayImage reused;
    // At 72 dpi a point is one pixel, so the width tells which inner page was drawn: 4 % 3 = 1
    // gives 300.
    copies.renderGrayInto(4, 72, reused);
    EXPECT_EQ(reused.width, 300);
    EXPECT_EQ(copies.renderGray(8, 72).width, 500);
    // One inner drawing per call, under the wrapped index; asking for sizes draws nothing.
    EXPECT_EQ(inner->drawn, (std::vector<int64_t>{1, 2}));
}

TEST(CopiesDocument, CopiesOfAnEmptyDocumentHaveNoPages) {
    auto inner = std::make_shared<BoxDocument>(std::vector<BoxPage>{});
    CopiesDocument copies(inner, 3);
    EXPECT_EQ(copies.pageCount(), 0);
    JobBench b;
    const JobResult r = b.print(copies);
    EXPECT_EQ(r.detail, "the document has no pages");
    EXPECT_TRUE(r.renderFailed);
}

TEST(CopiesDocumentDeathTest, FewerThanOneCopyStopsTheProgram) {
    auto inner = std::make_shared<BoxDocument>(std::vector<BoxPage>{BoxPage{}});
    // The empty pattern accepts any message, but an exception would not count as a death.
    EXPECT_DEATH(CopiesDocument(inner, 0), "");
}
