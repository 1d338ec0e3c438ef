// The pages a job asked for: page ranges, odd or even page numbers and reversed order pick and order
// the document's pages as CUPS's PDF filter did, and the print job sees only those.
#include <gtest/gtest.h>

#include "OrlixCore/Job/CopiesDocument.hpp"
#include "OrlixCore/Job/SelectedPages.hpp"
#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

using Indices = std::vector<int64_t>;
using Parity = PageChoice::Parity;
constexpr int64_t end = std::numeric_limits<int64_t>::max();

// Pages 100, 200, ... points wide, so a size tells which page it is.
std::shared_ptr<BoxDocument> numberedBySize(int64_t pages) {
    std::vector<BoxPage> list;
    for (int64_t i = 0; i < pages; ++i) list.push_back({100.0 * static_cast<double>(i + 1), 800, {}});
    return std::make_shared<BoxDocument>(list);
}

} // namespace

TEST(PageChoice, PicksAndOrdersThePages) {
    struct Case {
        const char* name;
        PageChoice choice;
        int64_t pages;
        Indices indices;
    };
    const Case cases[] = {
        {"every page", {}, 4, {0, 1, 2, 3}},
        {"ranges in any order, each page once", {{{5, 5}, {1, 2}, {2, 3}}}, 6, {0, 1, 2, 4}},
        {"an open range", {{{3, end}}}, 5, {2, 3, 4}},
        {"a range past the end", {{{4, 9}}}, 5, {3, 4}},
        {"no page in the ranges", {{{7, 9}}}, 5, {}},
        {"a range backwards names nothing", {{{3, 1}}}, 5, {}},
        // Odd and even count the document's page numbers, not the places among the chosen pages.
        {"odd pages", {{}, Parity::odd}, 5, {0, 2, 4}},
        {"even pages", {{}, Parity::even}, 5, {1, 3}},
        {"even pages of a range", {{{2, 5}}, Parity::even}, 9, {1, 3}},
        {"odd pages of a range", {{{2, 5}}, Parity::odd}, 9, {2, 4}},
        {"last page first", {{}, Parity::all, true}, 3, {2, 1, 0}},
        {"even pages last first", {{}, Parity::even, true}, 6, {5, 3, 1}},
        {"an empty document", {{{1, 3}}}, 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.choice.indices(c.pages), c.indices) << c.name;
}

TEST(SelectedPages, IsADocumentOfThePagesChosen) {
    auto inner = numberedBySize(5);
    SelectedPages selected(inner, {4, 1, 2});
    EXPECT_EQ(selected.pageCount(), 3);
    EXPECT_EQ(selected.pageSizePt(0).width, 500.0);
    EXPECT_EQ(selected.pageSizePt(1).width, 200.0);
    EXPECT_EQ(selected.pageSizePt(2).width, 300.0);
    GrayImage reused;
    selected.renderGrayInto(1, 72, reused);
    EXPECT_EQ(reused.width, 200);
    EXPECT_EQ(selected.renderGray(0, 72).width, 500);
    EXPECT_EQ(inner->drawn, (Indices{1, 4}));
    // An index past the selection reaches the inner document as one past its last page, which it refuses.
    EXPECT_THROW(selected.renderGray(3, 72), std::out_of_range);
    EXPECT_THROW(selected.renderGray(-1, 72), std::out_of_range);
}

TEST(SelectedPages, CopiesOfTheChosenPagesPrintCollated) {
    auto inner = numberedBySize(4);
    const PageChoice choice{{{2, 3}}, Parity::all, true};
    CopiesDocument copies(std::make_shared<SelectedPages>(inner, choice.indices(inner->pageCount())), 2);
    std::vector<int64_t> asked;
    JobBench b;
    std::vector<double> widths;
    b.job.render = [&](PageDocument& d, int64_t p) {
        widths.push_back(d.pageSizePt(p).width);
        return numberedPages(asked)(d, p);
    };
    const JobResult r = b.print(copies);
    ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
    EXPECT_EQ(r.pages, 4);
    EXPECT_EQ(widths, (std::vector<double>{300, 200, 300, 200}));
}

TEST(SelectedPages, NoPageChosenIsAnEmptyDocument) {
    auto inner = numberedBySize(3);
    SelectedPages none(inner, PageChoice{{{8, 9}}}.indices(3));
    JobBench b;
    const JobResult r = b.print(none);
    EXPECT_EQ(r.detail, "the document has no pages");
    EXPECT_TRUE(r.renderFailed);
}

TEST(SelectedPagesDeathTest, AnIndexOutsideTheDocumentStopsTheProgram) {
    auto inner = numberedBySize(2);
    EXPECT_DEATH(SelectedPages(inner, {0, 2}), "");
    EXPECT_DEATH(SelectedPages(inner, {-1}), "");
}
