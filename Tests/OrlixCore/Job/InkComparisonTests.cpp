// The test helper that compares a printed page with an independent drawing of it: it must find a
// lost line block by block, count ink cut off at the sheet's unprintable edge, and forgive a
// pixel's shift between two drawings of the same mark.
#include <gtest/gtest.h>

#include "OrlixCore/Raster/Coarseness.hpp"
#include "OrlixCore/Raster/PageHalftone.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "Tests/Support/InkComparison.hpp"

namespace orlix {
namespace {

struct Mark {
    int64_t x0, y0, x1, y1; // sheet pixels, [x0, x1) x [y0, y1)
};

GrayImage sheetWith(const std::vector<Mark>& marks) {
    GrayImage image = GrayImage::blank(CaptPage::A4.paperWidthPx, CaptPage::A4.paperHeightPx);
    for (const Mark& m : marks)
        for (int64_t y = m.y0; y < m.y1; ++y)
            for (int64_t x = m.x0; x < m.x1; ++x) image.row(y)[x] = 0;
    return image;
}

// The sheet printed as the renderer prints a page at actual size, decoded.
PrintedPage printed(const GrayImage& sheet) {
    const PlacedPage placed = PlacedPage::place(sheet, CaptPage::A4, PlaceMode::actual, 5.0);
    const Tone tone(0, Tone::defaultWhitePoint);
    return PrintedPage{1,
                       CaptPage::A4.lineSize(),
                       CaptPage::A4.lines,
                       CaptPage::A4.paperWidthPx,
                       CaptPage::A4.paperHeightPx,
                       PageHalftone::bits(placed, tone, Coarseness::ladder[0])};
}

TEST(InkComparison, CountsTheBlocksWhoseInkThePrintLacks) {
    const Mark box{3008, 5056, 3108, 5156};      // 100 x 100 pixels over four blocks
    const Mark hairline{1024, 3000, 2048, 3001}; // one pixel high, across 16 blocks
    const Mark shifted{1025, 3001, 2049, 3002};  // the same line a pixel further on
    const Mark inMargin{40, 2048, 41, 2176};     // left of the printable area (112 columns), two blocks
    struct Case {
        const char* name;
        std::vector<Mark> drawn, printed;
        int64_t inkBlocks, missingBlocks;
    };
    const Case cases[] = {
        {"all printed", {box, hairline}, {box, hairline}, 20, 0},
        {"hairline lost", {box, hairline}, {box}, 20, 16},
        {"hairline a pixel off", {box, hairline}, {box, shifted}, 20, 0},
        {"ink outside the printable area", {box, inMargin}, {box, inMargin}, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InkLoss loss =
            inkLost(sheetWith(c.drawn), printed(sheetWith(c.printed)), CaptPage::A4, PlaceMode::actual, 5.0);
        EXPECT_EQ(loss.inkBlocks, c.inkBlocks) << loss.text();
        EXPECT_EQ(loss.missingBlocks, c.missingBlocks) << loss.text();
    }
}

} // namespace
} // namespace orlix
