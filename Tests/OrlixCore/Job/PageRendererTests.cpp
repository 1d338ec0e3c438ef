// Pages through the renderer and into the test printer: the paper each page size gets, actual size
// or fitted, full-bleed pages with fitting on and off, the budget that sends a page down the
// coarseness ladder, copies, and buffers reused from page to page. The decoded pages are checked
// against where the document's boxes must land on the printable raster.
#include <gtest/gtest.h>

#include <limits>

#include "OrlixCore/Job/CopiesDocument.hpp"
#include "OrlixCore/Raster/Coarseness.hpp"
#include "OrlixCore/Raster/PageHalftone.hpp"
#include "OrlixCore/Raster/Rounding.hpp"
#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// The 1-bit raster of black boxes placed at actual size: each box moves by the placement's
// rounded offsets and is cut at the printable raster's edges.
Bytes actualRaster(const BoxPage& page, const CaptPage& paper) {
    const int64_t gw = ptToPx(page.widthPt, 600), gh = ptToPx(page.heightPt, 600);
    const int64_t ox =
        roundHalfAway(static_cast<double>(paper.paperWidthPx - gw) * 0.5 - static_cast<double>(paper.originXPx()));
    const int64_t oy =
        roundHalfAway(static_cast<double>(paper.paperHeightPx - gh) * 0.5 - static_cast<double>(paper.originYPx()));
    Bytes raster(static_cast<size_t>(paper.rasterBytes()), 0);
    for (const Box& b : page.boxes) {
        const PxRect r = pxRect(b);
        for (int64_t y = std::max<int64_t>({r.y0, 0}) + oy; y < std::min(r.y1, gh) + oy; ++y) {
            if (y < 0 || y >= paper.lines) continue;
            for (int64_t x = std::max<int64_t>(r.x0, 0) + ox; x < std::min(r.x1, gw) + ox; ++x) {
                if (x < 0 || x >= paper.widthPx) continue;
                raster[static_cast<size_t>(y * paper.lineSize() + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return raster;
}

// Where a fitted page's box lands on the printable raster (edges not rounded).
struct Spot {
    double x0, y0, x1, y1;
};

// A fitted page keeps the margin from every edge of the sheet, or the paper's unprintable edge
// where that is wider: in pixels, 112 at the sides of A4, 116 of A5, 117 and 118 of B5, 182 (7.7 mm)
// of Letter and Legal, and 119 at the top and bottom of every paper.
double unprintableSidePx(PaperKind paper) {
    switch (paper) {
    case PaperKind::A4: return 112;
    case PaperKind::A5: return 116;
    case PaperKind::B5: return 118;
    case PaperKind::Letter:
    case PaperKind::Legal: return 182;
    }
    return 0;
}

Spot fittedBox(const BoxPage& page, const CaptPage& paper, const Box& box, double marginMm) {
    const double gw = static_cast<double>(ptToPx(page.widthPt, 600)),
                 gh = static_cast<double>(ptToPx(page.heightPt, 600));
    const double m = marginMm * 600 / 25.4;
    const double mx = std::max(m, unprintableSidePx(paper.paper)), my = std::max(m, 119.0);
    const double s = std::min({(static_cast<double>(paper.paperWidthPx) - 2 * mx) / gw,
                               (static_cast<double>(paper.paperHeightPx) - 2 * my) / gh, 1.0});
    const double offX =
        (static_cast<double>(paper.paperWidthPx) - gw * s) * 0.5 - static_cast<double>(paper.originXPx());
    const double offY =
        (static_cast<double>(paper.paperHeightPx) - gh * s) * 0.5 - static_cast<double>(paper.originYPx());
    const PxRect r = pxRect(box);
    return Spot{offX + static_cast<double>(r.x0) * s, offY + static_cast<double>(r.y0) * s,
                offX + static_cast<double>(r.x1) * s, offY + static_cast<double>(r.y1) * s};
}

// The fitted box is solid well inside its edges (as far as it lies on the printable raster) and
// the page is blank well outside them.
void expectFitted(const PrintedPage& out, const Spot& spot) {
    const int64_t width = out.lineSize * 8;
    const int64_t x0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(spot.x0)) + 2, 0);
    const int64_t y0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(spot.y0)) + 2, 0);
    const int64_t x1 = std::min(static_cast<int64_t>(std::floor(spot.x1)) - 2, width);
    const int64_t y1 = std::min(static_cast<int64_t>(std::floor(spot.y1)) - 2, out.lines);
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    EXPECT_EQ(dotsIn(out, x0, y0, x1, y1), (x1 - x0) * (y1 - y0));
    const int64_t ox0 = std::max<int64_t>(static_cast<int64_t>(std::floor(spot.x0)) - 2, 0);
    const int64_t oy0 = std::max<int64_t>(static_cast<int64_t>(std::floor(spot.y0)) - 2, 0);
    const int64_t ox1 = std::min(static_cast<int64_t>(std::ceil(spot.x1)) + 2, width);
    const int64_t oy1 = std::min(static_cast<int64_t>(std::ceil(spot.y1)) + 2, out.lines);
    const int64_t all = dotsIn(out, 0, 0, width, out.lines);
    EXPECT_EQ(all, dotsIn(out, ox0, oy0, ox1, oy1)) << "dots outside the fitted box";
}

const Box middleBox{200, 300, 260, 380};

// Prints `page` alone on `b`: it comes out as one page, of another size or not as `otherSize` says.
void expectPrintedAlone(JobBench& b, const BoxPage& page, bool otherSize) {
    BoxDocument doc({page});
    const JobResult r = b.print(doc);
    ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
    EXPECT_EQ(r.otherSize, otherSize);
    ASSERT_EQ(b.printer.printed().size(), 1u);
}

} // namespace

TEST(PageRenderer, EachPageSizeGetsItsPaperAndMode) {
    struct Case {
        const char* name;
        BoxPage page;
        bool fullBleedFit;
        const CaptPage* paper;
        PlaceMode mode;
        bool otherSize;
    };
    const Case cases[] = {
        {"A4", {595.28, 841.89, {middleBox}}, true, &CaptPage::A4, PlaceMode::actual, false},
        {"Letter", {612, 792, {{72, 72, 144, 144}, middleBox}}, true, &CaptPage::Letter, PlaceMode::actual, false},
        {"Legal", {612, 1008, {{72, 900, 540, 930}}}, true, &CaptPage::Legal, PlaceMode::actual, false},
        {"A5", {419.53, 595.28, {{30, 30, 60, 560}}}, true, &CaptPage::A5, PlaceMode::actual, false},
        {"B5", {515.91, 728.5, {middleBox}}, true, &CaptPage::B5, PlaceMode::actual, false},
        // Fits the A4 printable area as it is: centred at actual size.
        {"360x504", {360, 504, {{36, 36, 72, 72}, {300, 450, 330, 480}}}, true, &CaptPage::A4, PlaceMode::actual, true},
        // Ink at its edge makes it full-bleed, but a fit inside the margin needs no shrinking.
        {"360x504 bleed", {360, 504, {{0, 0, 20, 20}}}, true, &CaptPage::A4, PlaceMode::fit, true},
        // A full-bleed page printed as it is, its edges cut off.
        {"A4 bleed, no fit",
         {595.28, 841.89, {{0, 0, 595.28, 7}, middleBox}},
         false,
         &CaptPage::A4,
         PlaceMode::actual,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderOptions options;
        options.fullBleedFit = c.fullBleedFit;
        JobBench b(options);
        ASSERT_NO_FATAL_FAILURE(expectPrintedAlone(b, c.page, c.otherSize));
        const PrintedPage& out = b.printer.printed()[0];
        EXPECT_EQ(out.lineSize, c.paper->lineSize());
        EXPECT_EQ(out.lines, c.paper->lines);
        EXPECT_EQ(out.paperWidthPx, c.paper->paperWidthPx);
        EXPECT_EQ(out.paperHeightPx, c.paper->paperHeightPx);
        // Black boxes on white print exactly, at every step that keeps pure black and white.
        EXPECT_TRUE(out.raster == actualRaster(c.page, *c.paper)) << "the decoded page differs from the placed boxes";
        EXPECT_EQ(b.jobLines(),
                  std::vector<std::string>{"job: page 1/1 " + std::string(rawValue(c.paper->paper)) + " " +
                                           std::string(rawValue(c.mode)) + " step 0 " +
                                           std::to_string(b.printer.received()[0].size()) + " B"});
    }
}

TEST(PageRenderer, LargeAndFullBleedPagesAreFittedInsideTheMargin) {
    struct Case {
        const char* name;
        BoxPage page;
        Box box; // the box whose fitted place is checked; the page's other boxes lie outside it
        bool otherSize;
        double marginMm;
    };
    const Case cases[] = {
        {"A3", {841.89, 1190.55, {{370, 545, 470, 645}}}, {370, 545, 470, 645}, true, 5.0},
        {"A4 bleed", {595.28, 841.89, {{0, 0, 595.28, 7}}}, {0, 0, 595.28, 7}, false, 5.0},
        {"Letter bleed", {612, 792, {{600, 300, 612, 500}}}, {600, 300, 612, 500}, false, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderOptions options;
        options.fullBleedMarginMm = c.marginMm;
        JobBench b(options);
        ASSERT_NO_FATAL_FAILURE(expectPrintedAlone(b, c.page, c.otherSize));
        const CaptPage& paper = c.otherSize ? CaptPage::A4 : *CaptPage::match(c.page.widthPt, c.page.heightPt);
        EXPECT_EQ(b.printer.printed()[0].lines, paper.lines);
        expectFitted(b.printer.printed()[0], fittedBox(c.page, paper, c.box, c.marginMm));
        ASSERT_EQ(b.jobLines().size(), 1u);
        EXPECT_EQ(b.jobLines()[0].rfind("job: page 1/1 " + std::string(rawValue(paper.paper)) + " fit step ", 0), 0u)
            << b.jobLines()[0];
    }
}

// Ink at 2, 4, 6 and 8 mm from each edge. The printable raster leaves 4.7 mm at the sides of A4
// and 5.0 mm at its top and bottom, 7.7 mm at the sides of Letter and Legal and 5.0 mm at their
// top and bottom: ink outside that is fitted (as is any ink within 3 mm of an edge), ink inside it
// prints at actual size, whole. With fitting off, such ink is cut.
namespace {

enum Edge { left, right, top, bottom };

struct EdgeInk {
    Edge edge;
    double mm;      // from the page's edge to the ink
    PlaceMode mode; // with fullBleedFit on
};

void expectEdgeInkPrinted(const CaptPage& paper, const std::vector<EdgeInk>& cases) {
    const char* edgeNames[] = {"left", "right", "top", "bottom"};
    for (const EdgeInk& c : cases) {
        SCOPED_TRACE(std::string(edgeNames[c.edge]) + " " + std::to_string(c.mm) + " mm");
        const double w = paper.paperWidthPt, h = paper.paperHeightPt, d = c.mm * 72 / 25.4;
        // A mark 10 pt deep and 100 pt long, its outer side d from the edge, halfway along it.
        const Box mark = c.edge == left ? Box{d, h / 2 - 50, d + 10, h / 2 + 50}
            : c.edge == right           ? Box{w - d - 10, h / 2 - 50, w - d, h / 2 + 50}
            : c.edge == top             ? Box{w / 2 - 50, d, w / 2 + 50, d + 10}
                                        : Box{w / 2 - 50, h - d - 10, w / 2 + 50, h - d};
        const BoxPage page{w, h, {mark}};
        for (const bool fullBleedFit : {true, false}) {
            if (!fullBleedFit && c.mm != 4) continue; // fitting off: once an edge
            SCOPED_TRACE(fullBleedFit ? "fullBleedFit on" : "fullBleedFit off");
            RenderOptions options;
            options.fullBleedFit = fullBleedFit;
            JobBench b(options);
            BoxDocument doc({page});
            const JobResult r = b.print(doc);
            ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
            ASSERT_EQ(b.printer.printed().size(), 1u);
            const PrintedPage& out = b.printer.printed()[0];
            ASSERT_EQ(out.lines, paper.lines);
            const PlaceMode mode = fullBleedFit ? c.mode : PlaceMode::actual;
            ASSERT_EQ(b.jobLines().size(), 1u);
            EXPECT_EQ(b.jobLines()[0].rfind("job: page 1/1 " + std::string(rawValue(paper.paper)) + " " +
                                                std::string(rawValue(mode)) + " step ",
                                            0),
                      0u)
                << b.jobLines()[0];
            if (mode == PlaceMode::fit) {
                expectFitted(out, fittedBox(page, paper, mark, options.fullBleedMarginMm));
            } else {
                EXPECT_TRUE(out.raster == actualRaster(page, paper));
                if (c.mode == PlaceMode::actual) { // the whole mark fits the printable area
                    const PxRect px = pxRect(mark);
                    EXPECT_EQ(dotsIn(out, 0, 0, out.lineSize * 8, out.lines), (px.x1 - px.x0) * (px.y1 - px.y0));
                }
            }
        }
    }
}

// Ink at 2, 4, 6 and 8 mm from every edge: fitted where the printable raster's margin at that edge
// (`sidesMm` at the left and right, `endsMm` at the top and bottom) would cut it, at actual size beyond.
std::vector<EdgeInk> inkAtEveryEdge(double sidesMm, double endsMm) {
    std::vector<EdgeInk> cases;
    for (const Edge edge : {left, right, top, bottom}) {
        const double margin = edge == left || edge == right ? sidesMm : endsMm;
        for (const double mm : {2.0, 4.0, 6.0, 8.0})
            cases.push_back({edge, mm, mm < margin ? PlaceMode::fit : PlaceMode::actual});
    }
    return cases;
}

} // namespace

TEST(PageRenderer, InkThatActualSizeWouldCutIsFittedOnA4) {
    expectEdgeInkPrinted(CaptPage::A4, inkAtEveryEdge(4.7, 5.0));
}

TEST(PageRenderer, InkThatActualSizeWouldCutIsFittedOnLetter) {
    expectEdgeInkPrinted(CaptPage::Letter, inkAtEveryEdge(7.7, 5.0));
}

TEST(PageRenderer, InkThatActualSizeWouldCutIsFittedOnLegal) {
    expectEdgeInkPrinted(CaptPage::Legal, inkAtEveryEdge(7.7, 5.0));
}

// A page of gray stripes, one point wide and each of another gray: its fine halftone compresses
// far worse than the coarser steps, whose cells repeat lines.
BoxPage grayPage() {
    BoxPage page{419.53, 595.28, {}};
    for (int i = 0; i < 380; ++i)
        page.boxes.push_back(Box{20.0 + i, 20, 21.0 + i, 250, static_cast<uint8_t>(30 + (i * 37) % 200)});
    page.boxes.push_back(Box{60, 60, 200, 200, 0});
    return page;
}

TEST(PageRenderer, APageOverTheBudgetByOneByteIsHalftonedAgainWithCell2) {
    BoxDocument doc({grayPage()});
    const GrayImage gray = doc.renderGray(0, 600);
    const PlacedPage placed = PlacedPage::place(gray, CaptPage::A5, PlaceMode::actual, 5.0);
    const Tone tone(0, Tone::defaultWhitePoint);
    const auto steps = [&](Coarseness c) {
        return HiScoa::encode(PageHalftone::bits(placed, tone, c), placed.lines(), CaptPage::A5.hiScoa());
    };
    const Bytes step0 = steps(Coarseness::ladder[0]), step1 = steps(Coarseness::ladder[1]);
    const int64_t s0 = static_cast<int64_t>(step0.size());
    ASSERT_LT(static_cast<int64_t>(step1.size()), s0 - 1) << "the test page must shrink at cell 2";
    ASSERT_LT(s0, RenderOptions::defaultPageBudget) << "the test page must fit the printer at step 0";

    // Exactly the budget fits; one byte over goes one step down and no further.
    const PageRenderer::Compressed fits = PageRenderer::compress(placed, tone, s0);
    EXPECT_EQ(fits.step, 0);
    EXPECT_EQ(fits.data, CaptPageData(CaptPage::A5, step0));
    const PageRenderer::Compressed over = PageRenderer::compress(placed, tone, s0 - 1);
    EXPECT_EQ(over.step, 1);
    EXPECT_EQ(over.data, CaptPageData(CaptPage::A5, step1));
    // Nothing fits: the last step, whatever its size.
    const PageRenderer::Compressed none = PageRenderer::compress(placed, tone, 0);
    EXPECT_EQ(none.step, 3);
    EXPECT_EQ(none.data.compressed, steps(Coarseness::ladder[3]));

    // Through the job and the printer: the page printed is the cell-2 halftone.
    for (const int64_t budget : {s0, s0 - 1}) {
        RenderOptions options;
        options.pageBudget = budget;
        JobBench b(options);
        const JobResult r = b.print(doc);
        ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
        ASSERT_EQ(b.printer.printed().size(), 1u);
        const int step = budget == s0 ? 0 : 1;
        EXPECT_TRUE(b.printer.printed()[0].raster ==
                    PageHalftone::bits(placed, tone, Coarseness::ladder[static_cast<size_t>(step)]));
        EXPECT_EQ(b.jobLines()[0],
                  "job: page 1/1 A5 actual step " + std::to_string(step) + " " +
                      std::to_string(step == 0 ? step0.size() : step1.size()) + " B");
    }
}

TEST(PageRenderer, APageStillTooLargeAtTheLastStepIsRefusedByTheSession) {
    RenderOptions options;
    options.pageBudget = 10; // every step misses: the last one is sent as it is
    JobBench b(options);
    b.job.sessionFactory = [](CaptLink& l, const PrintJob::LogFn& log) {
        auto s = std::make_unique<CaptSession>(l, log);
        s->ringBudget = 1000; // a printer with room for far less than this page
        return s;
    };
    BoxDocument doc({grayPage()});
    const JobResult r = b.print(doc);
    EXPECT_EQ(r.outcome, CaptOutcome::failed);
    EXPECT_EQ(r.failure, CaptFailure::pageTooLarge);
    EXPECT_FALSE(r.renderFailed);
    EXPECT_EQ(r.pagesDone, 0);
    EXPECT_TRUE(b.printer.printed().empty());
    EXPECT_EQ(b.jobLines()[0].find("job: page 1/1 A5 actual step 3 "), 0u);
}

TEST(PageRenderer, ThreeCopiesOfTwoPagesPrintCollatedInOnePrinterJob) {
    auto inner = std::make_shared<BoxDocument>(
        std::vector<BoxPage>{{419.53, 595.28, {{40, 40, 100, 100}}}, {419.53, 595.28, {{200, 300, 380, 320}}}});
    CopiesDocument copies(inner, 3);
    JobBench b;
    const JobResult r = b.print(copies);
    EXPECT_EQ(r, (JobResult{CaptOutcome::printed, CaptFailure::none, 6, 6, 0xFF, false, "6 page(s) printed", false}));
    EXPECT_EQ(b.sessionPages, std::vector<int>{6});
    EXPECT_EQ(inner->drawn, (std::vector<int64_t>{0, 1, 0, 1, 0, 1}));
    ASSERT_EQ(b.printer.printed().size(), 6u);
    const Bytes first = actualRaster({419.53, 595.28, {{40, 40, 100, 100}}}, CaptPage::A5);
    const Bytes second = actualRaster({419.53, 595.28, {{200, 300, 380, 320}}}, CaptPage::A5);
    ASSERT_NE(first, second);
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(b.printer.printed()[i].raster == (i % 2 ? second : first)) << i;
}

TEST(PageRenderer, BuffersReusedAcrossPagesGiveWhatAFreshRendererGives) {
    // Papers of every size in turn, so buffers shrink and grow, with and without stroke weighting.
    BoxDocument doc({{612, 1008, {{0, 0, 300, 30}, middleBox}},
                     grayPage(),
                     {360, 504, {{36, 36, 72, 72, 90}}},
                     {841.89, 1190.55, {{370, 545, 470, 645}}},
                     {595.28, 841.89, {middleBox, {300, 600, 320, 820, 200}}}});
    for (const int64_t darkness : {0, 3, -4}) {
        SCOPED_TRACE(darkness);
        RenderOptions options(darkness, true, 5.0);
        options.pageBudget = 300'000; // the gray page steps down the ladder
        PageRenderer reused(options);
        for (int64_t p : {0, 1, 2, 3, 4, 1, 0}) {
            PageRenderer fresh(options);
            EXPECT_EQ(reused.render(doc, p), fresh.render(doc, p)) << "page " << p;
        }
    }
}

TEST(PageRenderer, AJobDrawsEveryPageIntoTheSameGrayBuffer) {
    BoxDocument doc({BoxPage{}, {612, 792, {middleBox}}, {419.53, 595.28, {}}, BoxPage{}});
    CopiesDocument copies(std::shared_ptr<BoxDocument>(&doc, [](BoxDocument*) {}), 2);
    JobBench b;
    ASSERT_EQ(b.print(copies).outcome, CaptOutcome::printed);
    ASSERT_EQ(doc.handedIn.size(), 8u);
    EXPECT_EQ(doc.handedIn[0], nullptr); // the first page finds an empty image
    for (size_t i = 1; i < doc.handedIn.size(); ++i) {
        EXPECT_NE(doc.handedIn[i], nullptr);
        EXPECT_EQ(doc.handedIn[i], doc.handedIn[1]) << "page " << i + 1 << " was drawn into fresh memory";
    }
}

TEST(PageRenderer, APageThatCannotBeDrawnFailsWithTheDocumentsError) {
    BoxDocument doc({BoxPage{}, BoxPage{}});
    doc.failing = {1};
    PageRenderer renderer;
    EXPECT_NO_THROW(renderer.render(doc, 0));
    try {
        renderer.render(doc, 1);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the page's content stream is damaged");
    }
    JobBench b;
    const JobResult r = b.print(doc);
    EXPECT_EQ(r.failure, CaptFailure::pageUnavailable);
    EXPECT_EQ(r.detail, "page 2 cannot be rendered: the page's content stream is damaged");
    EXPECT_TRUE(r.renderFailed);
    EXPECT_EQ(b.jobLines().size(), 1u);
}
