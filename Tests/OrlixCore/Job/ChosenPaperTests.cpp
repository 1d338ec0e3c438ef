// A paper the person chose for the job: every page prints on it, a page of that paper just as without
// the choice, a larger one shrunk to fit inside the margin, a smaller one at actual size in the middle;
// and the scaling the person asked for: every page fitted, or none ever scaled.
#include <gtest/gtest.h>

#include "OrlixCore/Job/PageRenderer.hpp"
#include "OrlixCore/Raster/Rounding.hpp"
#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

const Box chosenBox{200, 300, 260, 380};

RenderOptions choosing(std::optional<PaperKind> paper, PageScaling scaling = PageScaling::automatic) {
    RenderOptions options;
    options.paper = paper;
    options.scaling = scaling;
    return options;
}

// Where a box of the page lands on the printable raster: the page scaled by `s` and centred on the sheet.
struct BoxSpot {
    double x0, y0, x1, y1;
};
BoxSpot placedBox(const BoxPage& page, const CaptPage& paper, const Box& box, double s) {
    const double gw = static_cast<double>(ptToPx(page.widthPt, 600)),
                 gh = static_cast<double>(ptToPx(page.heightPt, 600));
    const double offX =
        (static_cast<double>(paper.paperWidthPx) - gw * s) * 0.5 - static_cast<double>(paper.originXPx());
    const double offY =
        (static_cast<double>(paper.paperHeightPx) - gh * s) * 0.5 - static_cast<double>(paper.originYPx());
    const PxRect r = pxRect(box);
    return BoxSpot{offX + static_cast<double>(r.x0) * s, offY + static_cast<double>(r.y0) * s,
                   offX + static_cast<double>(r.x1) * s, offY + static_cast<double>(r.y1) * s};
}
// The scale that fits the page inside a margin of `marginMm` on every side of the sheet, never above 1.
double fitScale(const BoxPage& page, const CaptPage& paper, double marginMm) {
    const double m = marginMm * 600 / 25.4;
    return std::min(
        {(static_cast<double>(paper.paperWidthPx) - 2 * m) / static_cast<double>(ptToPx(page.widthPt, 600)),
         (static_cast<double>(paper.paperHeightPx) - 2 * m) / static_cast<double>(ptToPx(page.heightPt, 600)), 1.0});
}

// The box is solid well inside its edges and the page blank well outside them.
void expectBoxAt(const PrintedPage& out, const BoxSpot& spot) {
    const int64_t width = out.lineSize * 8;
    const auto in = [](double v) { return static_cast<int64_t>(std::ceil(v)) + 2; };
    const auto outside = [](double v) { return static_cast<int64_t>(std::floor(v)) - 2; };
    const int64_t x0 = in(spot.x0), y0 = in(spot.y0), x1 = outside(spot.x1), y1 = outside(spot.y1);
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    EXPECT_EQ(dotsIn(out, x0, y0, x1, y1), (x1 - x0) * (y1 - y0));
    const int64_t all = dotsIn(out, 0, 0, width, out.lines);
    EXPECT_EQ(all, dotsIn(out, outside(spot.x0), outside(spot.y0), in(spot.x1), in(spot.y1))) << "dots elsewhere";
}

} // namespace

TEST(ChosenPaper, EveryPagePrintsOnThePaperChosen) {
    struct Case {
        const char* name;
        BoxPage page;
        PaperKind chosen;
        PlaceMode mode;
        double scale; // of the page on the paper; 0: as without a choice
    };
    const Case cases[] = {
        {"A4 on A4", {595.28, 841.89, {chosenBox}}, PaperKind::A4, PlaceMode::actual, 0},
        {"A4 landscape on A4", {841.89, 595.28, {chosenBox}}, PaperKind::A4, PlaceMode::actual, 0},
        {"Letter on Letter", {612, 792, {chosenBox}}, PaperKind::Letter, PlaceMode::actual, 0},
        // Wider than A4's printable raster: shrunk into the margin.
        {"Letter on A4", {612, 792, {chosenBox}}, PaperKind::A4, PlaceMode::fit, -1},
        {"Legal on A4", {612, 1008, {chosenBox}}, PaperKind::A4, PlaceMode::fit, -1},
        {"A4 on A5", {595.28, 841.89, {chosenBox}}, PaperKind::A5, PlaceMode::fit, -1},
        // Smaller than the paper: actual size, in the middle of the sheet.
        {"A5 on A4", {419.53, 595.28, {chosenBox}}, PaperKind::A4, PlaceMode::actual, 1},
        {"B5 on A4", {515.91, 728.5, {chosenBox}}, PaperKind::A4, PlaceMode::actual, 1},
        {"360x504 on Letter", {360, 504, {chosenBox}}, PaperKind::Letter, PlaceMode::actual, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptPage& paper = CaptPage::of(c.chosen);
        BoxDocument doc({c.page});
        if (c.scale == 0) {
            // Just as without a choice.
            EXPECT_TRUE(PageRenderer(choosing(c.chosen)).render(doc, 0) == PageRenderer().render(doc, 0));
            continue;
        }
        JobBench b(choosing(c.chosen));
        const JobResult r = b.print(doc);
        ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
        EXPECT_FALSE(r.otherSize) << "a page on the paper chosen is not another size";
        ASSERT_EQ(b.printer.printed().size(), 1u);
        const PrintedPage& out = b.printer.printed()[0];
        EXPECT_EQ(out.lineSize, paper.lineSize());
        EXPECT_EQ(out.lines, paper.lines);
        EXPECT_EQ(out.paperWidthPx, paper.paperWidthPx);
        ASSERT_EQ(b.jobLines().size(), 1u);
        EXPECT_EQ(b.jobLines()[0].rfind("job: page 1/1 " + std::string(rawValue(c.chosen)) + " " +
                                            std::string(rawValue(c.mode)) + " step 0 ",
                                        0),
                  0u)
            << b.jobLines()[0];
        const double s = c.scale < 0 ? fitScale(c.page, paper, RenderOptions().fullBleedMarginMm) : c.scale;
        EXPECT_LT(s, c.scale < 0 ? 1.0 : 1.01);
        expectBoxAt(out, placedBox(c.page, paper, chosenBox, s));
    }
}

TEST(ChosenPaper, TheScalingAskedForOverridesThePrintersRule) {
    const BoxPage plain{595.28, 841.89, {chosenBox}};
    const BoxPage bleed{595.28, 841.89, {{0, 0, 595.28, 7}, chosenBox}};
    const BoxPage legal{612, 1008, {chosenBox}};
    struct Case {
        const char* name;
        BoxPage page;
        RenderOptions options;
        PaperKind paper;
        PlaceMode mode;
    };
    const Case cases[] = {
        {"fit: a page with room to spare is fitted too", plain, choosing(std::nullopt, PageScaling::fit), PaperKind::A4,
         PlaceMode::fit},
        {"fit on a chosen paper", plain, choosing(PaperKind::A4, PageScaling::fit), PaperKind::A4, PlaceMode::fit},
        {"none: ink at the edge stays at actual size", bleed, choosing(std::nullopt, PageScaling::none), PaperKind::A4,
         PlaceMode::actual},
        {"none: a page larger than the paper chosen is cut, not shrunk", legal,
         choosing(PaperKind::A4, PageScaling::none), PaperKind::A4, PlaceMode::actual},
        {"automatic: ink at the edge is fitted", bleed, choosing(std::nullopt), PaperKind::A4, PlaceMode::fit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxDocument doc({c.page});
        JobBench b(c.options);
        const JobResult r = b.print(doc);
        ASSERT_EQ(r.outcome, CaptOutcome::printed) << r.detail;
        ASSERT_EQ(b.jobLines().size(), 1u);
        EXPECT_EQ(b.jobLines()[0].rfind("job: page 1/1 " + std::string(rawValue(c.paper)) + " " +
                                            std::string(rawValue(c.mode)) + " step 0 ",
                                        0),
                  0u)
            << b.jobLines()[0];
        const CaptPage& paper = CaptPage::of(c.paper);
        const double s = c.mode == PlaceMode::fit ? fitScale(c.page, paper, c.options.fullBleedMarginMm) : 1.0;
        if (c.page.boxes.size() == 1) expectBoxAt(b.printer.printed()[0], placedBox(c.page, paper, chosenBox, s));
    }
}
