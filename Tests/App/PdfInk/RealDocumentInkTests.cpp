// Every page of a few real multi-page documents printed into the test printer, and each printed
// page compared with poppler's drawing of the same page at 600 dpi: what the drawing inks, the
// printed page must show (hairlines, rules, text near the edges). The documents come from
// Debian's documentation packages (scripts/install-deps); a missing one or a missing pdftoppm
// skips the test.
#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "Tests/Support/InkComparison.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orlix {
namespace {

struct RealDocument {
    const char* name;
    const char* path;
};

void PrintTo(const RealDocument& d, std::ostream* os) { *os << d.path; }

// A text manual, and a guide with boxed diagrams, tables, photographs and ink near its edges.
const RealDocument documents[] = {
    {"manual", "/usr/share/doc/libtasn1-doc/libtasn1.pdf"},
    {"guide", "/usr/share/doc/ghostscript/GS9_Color_Management.pdf"},
};

bool havePdftoppm() { return std::system("pdftoppm -v >/dev/null 2>&1") == 0; }

// Poppler's drawing of page `page` (from 1) at 600 dpi, 8-bit gray, read from its standard output.
// Annotations stay hidden: the borders poppler draws around links are for the screen and are not
// printed.
GrayImage popplerPage(const std::string& pdf, int page) {
    const std::string command = "pdftoppm -r 600 -gray -hide-annotations -singlefile -f " + std::to_string(page) +
        " -l " + std::to_string(page) + " '" + pdf + "' 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    GrayImage image = readPgm(pipe);
    const int status = ::pclose(pipe);
    return status == 0 ? image : GrayImage{};
}

class RealDocumentInk : public testing::TestWithParam<RealDocument> {};

TEST_P(RealDocumentInk, EveryPageShowsTheInkOfAnIndependentDrawing) {
    const RealDocument& d = GetParam();
    if (::access(d.path, R_OK) != 0) GTEST_SKIP() << d.path << " is not installed";
    if (!havePdftoppm()) GTEST_SKIP() << "pdftoppm is not installed";

    auto pdf = std::make_shared<PdfDocument>(d.path);
    TestPrinter printer;
    TestPrinterLink link(printer);
    std::vector<std::string> logs;
    const RenderOptions options; // as a job prints by default: fullBleedFit on, 5 mm margin
    PrintJob job(link, PageRenderer(options), [&](const std::string& line) { logs.push_back(line); });
    CancelFlag cancel;
    const JobResult r = job.print(*pdf, 0, {}, cancel);
    ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
    ASSERT_EQ(static_cast<int64_t>(printer.printed().size()), pdf->pageCount());

    int64_t missing = 0, inkBlocks = 0, lost = 0;
    for (int64_t i = 0; i < pdf->pageCount(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const PageSizePt size = pdf->pageSizePt(i);
        const std::optional<CaptPage> paper = CaptPage::match(size.width, size.height);
        ASSERT_TRUE(paper.has_value());
        // The mode the renderer chose, from its log line for the page.
        const std::string start = "job: page " + std::to_string(i + 1) + "/" + std::to_string(pdf->pageCount()) + " ";
        PlaceMode mode = PlaceMode::actual;
        for (const std::string& line : logs)
            if (line.rfind(start, 0) == 0 && line.find(" fit ") != std::string::npos) mode = PlaceMode::fit;

        const GrayImage reference = popplerPage(d.path, static_cast<int>(i + 1));
        ASSERT_GT(reference.width, 0) << "pdftoppm drew nothing";
        const InkLoss loss =
            inkLost(reference, printer.printed()[static_cast<size_t>(i)], *paper, mode, options.fullBleedMarginMm);
        if (loss.missingBlocks > 0)
            std::printf("%s page %lld (%s): %s\n", d.name, static_cast<long long>(i + 1),
                        std::string(rawValue(mode)).c_str(), loss.text().c_str());
        missing += loss.missingBlocks;
        inkBlocks += loss.inkBlocks;
        lost += loss.lostPixels;
    }
    std::printf("%s: %lld pages, %lld of %lld ink blocks missing, %lld ink pixels lost\n", d.name,
                static_cast<long long>(pdf->pageCount()), static_cast<long long>(missing),
                static_cast<long long>(inkBlocks), static_cast<long long>(lost));
    RecordProperty("missing_blocks", std::to_string(missing));
    EXPECT_EQ(missing, 0);
}

INSTANTIATE_TEST_SUITE_P(Documents, RealDocumentInk, testing::ValuesIn(documents),
                         [](const testing::TestParamInfo<RealDocument>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orlix
