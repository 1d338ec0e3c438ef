// Pages handed to the renderer band by band come out bit for bit as the same pages drawn whole: the
// common page is halftoned as its bands arrive and never drawn whole; a page that needs fitting,
// another placement, stroke weighting or a coarser step is drawn again whole, whichever band shows it.
#include <gtest/gtest.h>

#include "OrlixCore/Job/PageRenderer.hpp"
#include "Tests/OrlixCore/Job/JobBench.hpp"

using namespace orlix;
using namespace orlix::test;

namespace {

// The box pages, also handed over in bands of uneven heights (1 row, then 7, 64 and 300 in turn),
// each band a slice of the page renderGray draws.
class BandedBoxDocument : public BoxDocument {
public:
    using BoxDocument::BoxDocument;

    int bandedPages = 0;   // pages begun band by band
    int refusedAtBand = 0; // pages the sink stopped after their first band

    bool renderGrayBands(int64_t index, double dpi, GrayBandSink& sink) override {
        GrayImage whole;
        BoxDocument::renderGrayInto(index, dpi, whole);
        drawn.pop_back(); // counted apart: `drawn` lists the pages drawn whole
        handedIn.pop_back();
        if (!sink.begin(whole.width, whole.height, whole.rotated)) return false;
        ++bandedPages;
        static constexpr int64_t heights[] = {1, 7, 64, 300};
        GrayImage band;
        for (int64_t top = 0, i = 0; top < whole.height; ++i) {
            const int64_t rows = std::min(heights[i % 4], whole.height - top);
            band.width = whole.width;
            band.height = rows;
            band.stride = whole.width + 5; // rows apart by more than their width
            band.pixels.assign(static_cast<size_t>(band.stride * rows), 0);
            for (int64_t y = 0; y < rows; ++y) std::copy_n(whole.row(top + y), whole.width, band.row(y));
            if (!sink.band(band, top)) {
                refusedAtBand += top > 0;
                return false;
            }
            top += rows;
        }
        return true;
    }
};

const Box plainBox{200, 300, 260, 380};

} // namespace

TEST(BandedPage, PagesTakenBandByBandEqualThePagesDrawnWhole) {
    const Box gray{100, 400, 400, 700, 128}; // halftoned: each line's dots depend on the line's place
    struct Case {
        const char* name;
        BoxPage page;
        RenderOptions options;
        bool banded;  // made from the bands alone, never drawn whole
        bool refused; // refused at a band after the first
    };
    RenderOptions noFit;
    noFit.fullBleedFit = false;
    RenderOptions tiny; // no page fits: down the ladder
    tiny.pageBudget = 1;
    const RenderOptions darker(2, true, 5.0), lighter(-2, true, 5.0);
    RenderOptions onA4; // a paper chosen for the job
    onA4.paper = PaperKind::A4;
    RenderOptions fitEvery, scaleNone;
    fitEvery.scaling = PageScaling::fit;
    scaleNone.scaling = PageScaling::none;
    const Case cases[] = {
        {"A4", {595.28, 841.89, {plainBox, gray}}, {}, true, false},
        {"Letter", {612, 792, {{72, 72, 144, 144}, gray}}, {}, true, false},
        {"A5", {419.53, 595.28, {{30, 30, 60, 560}, {100, 300, 300, 500, 128}}}, {}, true, false},
        {"blank A4", {595.28, 841.89, {}}, {}, true, false},
        // Matches no paper but fits A4 as it is: placed with paper above and below, but it does not
        // cover A4's printable width, so not by plain copy.
        {"360x504", {360, 504, {{36, 36, 72, 72}, gray}}, {}, false, false},
        {"larger than A4", {700, 1000, {plainBox}}, {}, false, false},
        {"ink at the top edge", {595.28, 841.89, {{100, 0, 200, 5}, gray}}, {}, false, false},
        {"ink at the bottom edge", {595.28, 841.89, {gray, {100, 838, 200, 841.89}}}, {}, false, true},
        {"ink at the right edge", {595.28, 841.89, {{593, 600, 595.28, 610}}}, {}, false, true},
        {"ink the margin cuts", {595.28, 841.89, {gray, {100, 830, 200, 832}}}, {}, false, true},
        {"ink at the edge, no fitting", {595.28, 841.89, {{0, 0, 595.28, 7}, gray}}, noFit, true, false},
        {"over the budget", {595.28, 841.89, {plainBox, gray}}, tiny, false, false},
        {"darker", {595.28, 841.89, {plainBox, gray}}, darker, false, false},
        {"lighter", {595.28, 841.89, {plainBox, gray}}, lighter, false, false},
        {"A4 on the A4 chosen", {595.28, 841.89, {plainBox, gray}}, onA4, true, false},
        {"Letter on the A4 chosen", {612, 792, {{72, 72, 144, 144}, gray}}, onA4, false, false},
        {"A5 on the A4 chosen", {419.53, 595.28, {{30, 30, 60, 560}, gray}}, onA4, false, false},
        {"every page fitted", {595.28, 841.89, {plainBox, gray}}, fitEvery, false, false},
        {"ink at the edge, never scaled", {595.28, 841.89, {{0, 0, 595.28, 7}, gray}}, scaleNone, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxDocument whole({c.page});
        BandedBoxDocument banded({c.page});
        const RenderedPage expected = PageRenderer(c.options).render(whole, 0);
        const RenderedPage got = PageRenderer(c.options).render(banded, 0);
        EXPECT_TRUE(got == expected) << "step " << got.step << " against " << expected.step;
        EXPECT_EQ(banded.drawn.size(), c.banded ? 0u : 1u) << "pages drawn whole";
        EXPECT_EQ(banded.refusedAtBand, c.refused ? 1 : 0);
    }
}

TEST(BandedPage, ARendererTakesPageAfterPageInBandsWithBuffersReused) {
    // A page refused midway, then pages of another paper, leave nothing behind in the buffers.
    const std::vector<BoxPage> pages{
        {595.28, 841.89, {plainBox, {100, 838, 200, 841.89}}},
        {612, 792, {{72, 72, 144, 144}, {100, 400, 400, 700, 90}}},
        {595.28, 841.89, {{50, 50, 60, 800, 200}}},
        {612, 792, {}},
    };
    BoxDocument whole(pages);
    BandedBoxDocument banded(pages);
    PageRenderer fromWhole, fromBands;
    for (int64_t p = 0; p < static_cast<int64_t>(pages.size()); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(fromBands.render(banded, p) == fromWhole.render(whole, p));
    }
    EXPECT_EQ(banded.drawn, std::vector<int64_t>{0});
    EXPECT_EQ(banded.bandedPages, 4);
}
