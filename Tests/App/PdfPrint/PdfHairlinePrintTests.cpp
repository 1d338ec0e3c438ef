// Strokes thinner than a printer pixel reach the paper: the sheet of hairlines printed into the test
// printer, whose decoded page must show a dot at every device-pixel step along every stroke.
#include <gtest/gtest.h>

#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "Tests/App/Pdf/Hairlines.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::Hairline;

TEST(PdfHairlinePrint, EveryThinStrokeLeavesDotsOnThePrintedPage) {
    const std::vector<Hairline> lines = test::hairlines();
    PdfDocument pdf(test::writeTempFile(
        "hairlines-print.pdf", test::tinyPdf({{"0 0 595.28 841.89", {}, {}, test::hairlineContent(lines), {}}})));
    TestPrinter printer;
    TestPrinterLink link(printer);
    std::vector<std::string> logs;
    PrintJob job(link, PageRenderer(), [&](const std::string& line) { logs.push_back(line); });
    CancelFlag cancel;
    const JobResult r = job.print(pdf, 0, {}, cancel);
    ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
    ASSERT_EQ(printer.printed().size(), 1u);
    const PrintedPage& out = printer.printed()[0];
    ASSERT_EQ(out.lines, CaptPage::A4.lines);
    // At actual size on A4, the sheet's drawing moves 113 columns left and 120 rows up.
    ASSERT_NE(std::find_if(logs.begin(), logs.end(),
                           [](const std::string& l) { return l.rfind("job: page 1/1 A4 actual ", 0) == 0; }),
              logs.end());
    const auto dot = [&](int64_t x, int64_t y) {
        x -= 113;
        y -= 120;
        if (x < 0 || y < 0 || x >= out.lineSize * 8 || y >= out.lines) return false;
        return (out.raster[static_cast<size_t>(y * out.lineSize + x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    for (const Hairline& l : lines) EXPECT_EQ(test::gapsAlong(l, dot), 0) << l.what;
}

} // namespace
} // namespace orlix
