// Strokes thinner than a printer pixel reach the paper: the sheet of hairlines printed into the test
// printer, whose decoded page must show a dot at every device-pixel step along every stroke.
#include <gtest/gtest.h>

#include "App/Pdf/PdfDocument.hpp"
#include "Tests/App/Pdf/Hairlines.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/App/PdfPrint/OnePagePrint.hpp"

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Hairline;

TEST(PdfHairlinePrint, EveryThinStrokeLeavesDotsOnThePrintedPage) {
    const std::vector<Hairline> lines = test::hairlines();
    PdfDocument pdf(test::writeTempFile(
        "hairlines-print.pdf", test::tinyPdf({{"0 0 595.28 841.89", {}, {}, test::hairlineContent(lines), {}}})));
    test::OnePagePrint run;
    ASSERT_TRUE(run.print(pdf));
    ASSERT_EQ(run.page().lines, CaptPage::A4.lines);
    // At actual size on A4, the sheet's drawing moves 113 columns left and 120 rows up.
    ASSERT_TRUE(run.logged("job: page 1/1 A4 actual "));
    const auto dot = [&](int64_t x, int64_t y) { return run.dot(x - 113, y - 120); };
    for (const Hairline& l : lines) EXPECT_EQ(test::gapsAlong(l, dot), 0) << l.what;
}

} // namespace
} // namespace orlix
