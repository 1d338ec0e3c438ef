// Ink near the edges of the sheet reaches the paper on every paper size, portrait and landscape: a
// frame 2 pt from the edges of the page is fitted wholly inside the printable area (Letter and Legal
// leave 7.7 mm unprintable at the sides, wider than the 5 mm margin), and a frame just inside the
// printable area prints at actual size. Each printed page is compared with the frame drawn here,
// pixel by pixel, placed as the renderer placed the page.
#include <gtest/gtest.h>

#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Job/PrintJob.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/Support/InkComparison.hpp"
#include "Tests/Support/TestPrinter.hpp"
#include "Tests/Support/TestPrinterLink.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace orlix {
namespace {

constexpr double pxPerPt = 600.0 / 72.0;
constexpr double frameLinePt = 1.0; // how thick the frame is

// One page: a paper, turned or not, and a frame `insetXPt` from its left and right edges and
// `insetYPt` from its top and bottom, as the portrait sheet sees them.
struct FramePage {
    const CaptPage* paper;
    bool landscape;
    bool nearEdge; // 2 pt from the edges, else just inside the printable area
    double insetXPt, insetYPt;

    std::string name() const {
        return std::string(rawValue(paper->paper)) + (landscape ? " landscape" : " portrait") +
            (nearEdge ? ", frame 2 pt from the edges" : ", frame inside the printable area");
    }
};

// Points from the sheet's edge to just inside its printable area at both sides of each axis.
double printableInsetPt(int64_t sheetPx, int64_t printablePx, int64_t originPx) {
    const int64_t widest = std::max(originPx, sheetPx - printablePx - originPx);
    return static_cast<double>(widest) / pxPerPt + 1.0 * 72.0 / 25.4; // one millimetre in
}

std::vector<FramePage> framePages() {
    std::vector<FramePage> pages;
    for (const CaptPage* paper : {&CaptPage::A4, &CaptPage::A5, &CaptPage::B5, &CaptPage::Letter, &CaptPage::Legal}) {
        for (const bool landscape : {false, true}) {
            pages.push_back({paper, landscape, true, 2.0, 2.0});
            pages.push_back({paper, landscape, false,
                             printableInsetPt(paper->paperWidthPx, paper->widthPx, paper->originXPx()),
                             printableInsetPt(paper->paperHeightPx, paper->lines, paper->originYPx())});
        }
    }
    return pages;
}

// The page's PDF: a filled ring (even-odd) `frameLinePt` thick. A landscape page is drawn turned onto
// the portrait sheet, so its own x runs down the sheet.
test::TinyPage pdfPage(const FramePage& f) {
    const double sw = f.paper->paperWidthPt, sh = f.paper->paperHeightPt;
    const double w = f.landscape ? sh : sw, h = f.landscape ? sw : sh;
    const double ix = f.landscape ? f.insetYPt : f.insetXPt, iy = f.landscape ? f.insetXPt : f.insetYPt;
    const auto rect = [](double x, double y, double rw, double rh) {
        return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(rw) + " " + std::to_string(rh) +
            " re ";
    };
    const double t = frameLinePt;
    return {"0 0 " + std::to_string(w) + " " + std::to_string(h),
            {},
            {},
            "0 g " + rect(ix, iy, w - 2 * ix, h - 2 * iy) +
                rect(ix + t, iy + t, w - 2 * ix - 2 * t, h - 2 * iy - 2 * t) + "f*",
            {}};
}

// The same frame drawn here at 600 dpi on the portrait sheet the page source draws.
GrayImage frameDrawing(const FramePage& f) {
    const auto px = [](double pt) { return static_cast<int64_t>(std::llround(pt * pxPerPt)); };
    const int64_t w = px(f.paper->paperWidthPt), h = px(f.paper->paperHeightPt);
    GrayImage image = GrayImage::blank(w, h);
    const int64_t x0 = px(f.insetXPt), y0 = px(f.insetYPt), x1 = px(f.insetXPt + frameLinePt),
                  y1 = px(f.insetYPt + frameLinePt);
    for (int64_t y = y0; y < h - y0; ++y) {
        for (int64_t x = x0; x < w - x0; ++x) {
            const bool ring = y < y1 || y >= h - y1 || x < x1 || x >= w - x1;
            if (ring) image.row(y)[x] = 0;
        }
    }
    return image;
}

TEST(PdfEdgeFramePrint, AFrameNearTheEdgesOfEveryPaperLosesNoInk) {
    const std::vector<FramePage> frames = framePages();
    std::vector<test::TinyPage> pages;
    for (const FramePage& f : frames) pages.push_back(pdfPage(f));
    PdfDocument pdf(test::writeTempFile("edge-frames.pdf", test::tinyPdf(pages)));
    TestPrinter printer;
    TestPrinterLink link(printer);
    std::vector<std::string> logs;
    const RenderOptions options; // as a job prints by default: fitting on, 5 mm margin
    PrintJob job(link, PageRenderer(options), [&](const std::string& line) { logs.push_back(line); });
    CancelFlag cancel;
    const JobResult r = job.print(pdf, 0, {}, cancel);
    ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
    ASSERT_EQ(printer.printed().size(), frames.size());

    for (size_t i = 0; i < frames.size(); ++i) {
        const FramePage& f = frames[i];
        SCOPED_TRACE(f.name());
        const PlaceMode mode = f.nearEdge ? PlaceMode::fit : PlaceMode::actual;
        const std::string line = "job: page " + std::to_string(i + 1) + "/" + std::to_string(frames.size()) + " " +
            std::string(rawValue(f.paper->paper)) + " " + std::string(rawValue(mode)) + " ";
        EXPECT_NE(std::find_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }),
                  logs.end())
            << line;
        const InkLoss loss = inkLost(frameDrawing(f), printer.printed()[i], *f.paper, mode, options.fullBleedMarginMm);
        std::printf("%s: %s\n", f.name().c_str(), loss.text().c_str());
        EXPECT_GT(loss.inkBlocks, 0);
        EXPECT_EQ(loss.lostPixels, 0) << loss.text();
    }
}

} // namespace
} // namespace orlix
