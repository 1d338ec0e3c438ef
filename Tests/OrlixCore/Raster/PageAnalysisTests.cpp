// The edge test that decides whether a matched page is fitted.
#include "OrlixCore/Raster/PageAnalysis.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orlix {
namespace {

// These cases pin down two pixel tests on gray images: whether ink touches the band along a page's
// edges, and whether ink would be lost when the page is placed at actual size. Each case puts at
// most one dark pixel on a white image, so the answer depends on that pixel's place and value
// alone. Cases come in neighbouring pairs, such as rows 70 and 71, so a limit that moves by one
// pixel fails a named case.
struct EdgeCase {
    const char* name;
    int64_t w, h, stride;
    int64_t inkY, inkX; // -1: no ink
    uint8_t ink;
    double edgeMm;
    bool full;
};

TEST(PageAnalysis, IsFullBleed) {
    // Ink means strictly darker than this value, which is why 239 counts and 240 does not in the
    // cases of both tests.
    EXPECT_EQ(PageAnalysis::inkThreshold, 240);
    // An edge of 3 mm is 3 x 600 / 25.4 = 70.87 pixels, taken as 71: rows and columns 0 to 70 on
    // one side, and 1000 - 71 = 929 onwards on the other. The two bands must leave something
    // between them: 142 pixels are used up by 2 x 71 and give false even with ink, while 143 leave
    // one. Zero, negative and not-a-number edges must not make the band vanish, so the smallest is
    // one pixel.
    const EdgeCase cases[] = {
        {"all white", 1000, 1000, 1000, -1, -1, 0, 3.0, false},
        {"row 70 is inside the top edge", 1000, 1000, 1000, 70, 500, 0, 3.0, true},
        {"row 71 is not", 1000, 1000, 1000, 71, 500, 0, 3.0, false},
        {"column 0 of a middle row", 1000, 1000, 1000, 500, 0, 0, 3.0, true},
        {"column 70", 1000, 1000, 1000, 500, 70, 0, 3.0, true},
        {"column 71", 1000, 1000, 1000, 500, 71, 0, 3.0, false},
        {"last row", 1000, 1000, 1000, 999, 3, 0, 3.0, true},
        {"row 929 is in the bottom edge", 1000, 1000, 1000, 929, 500, 0, 3.0, true},
        {"row 928 is not", 1000, 1000, 1000, 928, 500, 0, 3.0, false},
        {"column 929 is in the right edge", 1000, 1000, 1000, 500, 929, 0, 3.0, true},
        {"column 928 is not", 1000, 1000, 1000, 500, 928, 0, 3.0, false},
        {"239 is ink", 1000, 1000, 1000, 0, 0, 239, 3.0, true},
        {"240 is not", 1000, 1000, 1000, 0, 0, 240, 3.0, false},
        {"142 wide", 142, 1000, 142, 0, 0, 0, 3.0, false},
        {"142 high", 1000, 142, 1000, 0, 0, 0, 3.0, false},
        {"143 square", 143, 143, 143, 0, 0, 0, 3.0, true},
        {"tiny edge is one pixel: column 0", 10, 10, 10, 5, 0, 0, 0.01, true},
        {"tiny edge is one pixel: column 1", 10, 10, 10, 5, 1, 0, 0.01, false},
        {"negative edge is one pixel", 10, 10, 10, 0, 5, 0, -4, true},
        {"two-pixel image has no inside", 2, 2, 2, 0, 0, 0, 0.01, false},
        {"ink beyond the width in the stride is not looked at", 300, 300, 320, 150, 310, 0, 3.0, false},
        {"huge edge", 1000, 1000, 1000, 0, 0, 0, 1e300, false},
        {"not-a-number edge is one pixel", 10, 10, 10, 0, 5, 0, std::nan(""), true},
    };
    for (const auto& c : cases) {
        // The buffer is sized by stride, not width, so a case with a stride of 320 and a width of
        // 300 has 20 padding bytes after each row.
        GrayImage img(c.w, c.h, c.stride, std::vector<uint8_t>(static_cast<size_t>(c.stride * c.h), 255));
        // With stride 320, ink at row 150 and column 310 goes to byte 48310, which is padding
        // rather than a pixel of the image. The check on inkY keeps the -1 of an inkless case from
        // becoming an index.
        if (c.inkY >= 0) img.pixels[static_cast<size_t>(c.inkY * c.stride + c.inkX)] = c.ink;
        EXPECT_EQ(PageAnalysis::isFullBleed(img, c.edgeMm), c.full) << c.name;
    }
}

// An A4 page drawn at 600 dpi (4961 x 7016) placed at actual size keeps columns 113 to 4848 and
// rows 120 to 6895; a Letter page (5100 x 6600) keeps columns 182 to 4917 and rows 119 to 6480.
TEST(PageAnalysis, CutsInkOutsideThePrintableArea) {
    struct Case {
        const char* name;
        const CaptPage* paper;
        int64_t w, h, inkX, inkY; // inkX -1: no ink
        uint8_t ink;
        bool cut;
    };
    // The limits follow from centring the image on the sheet and cutting it to the printable
    // raster. For A4 the raster is 4736 x 6776 and starts at image column 113 and row 120, so the
    // last kept column is 113 + 4736 - 1 = 4848 and the last kept row 120 + 6776 - 1 = 6895. A
    // 3000 x 4200 image is smaller than the raster both ways, so even its corner survives.
    const Case cases[] = {
        {"A4 white", &CaptPage::A4, 4961, 7016, -1, -1, 0, false},
        {"A4 column 112", &CaptPage::A4, 4961, 7016, 112, 3000, 0, true},
        {"A4 column 113", &CaptPage::A4, 4961, 7016, 113, 3000, 0, false},
        {"A4 column 4848", &CaptPage::A4, 4961, 7016, 4848, 3000, 0, false},
        {"A4 column 4849", &CaptPage::A4, 4961, 7016, 4849, 3000, 0, true},
        {"A4 row 119", &CaptPage::A4, 4961, 7016, 2000, 119, 0, true},
        {"A4 row 120", &CaptPage::A4, 4961, 7016, 2000, 120, 0, false},
        {"A4 row 6895", &CaptPage::A4, 4961, 7016, 2000, 6895, 0, false},
        {"A4 row 6896", &CaptPage::A4, 4961, 7016, 2000, 6896, 0, true},
        {"A4 corner, 239 is ink", &CaptPage::A4, 4961, 7016, 0, 0, 239, true},
        {"A4 corner, 240 is not", &CaptPage::A4, 4961, 7016, 0, 0, 240, false},
        {"Letter column 181", &CaptPage::Letter, 5100, 6600, 181, 3000, 0, true},
        {"Letter column 182", &CaptPage::Letter, 5100, 6600, 182, 3000, 0, false},
        {"Letter column 4917", &CaptPage::Letter, 5100, 6600, 4917, 3000, 0, false},
        {"Letter column 4918", &CaptPage::Letter, 5100, 6600, 4918, 3000, 0, true},
        {"Letter row 118", &CaptPage::Letter, 5100, 6600, 2000, 118, 0, true},
        {"Letter row 6481", &CaptPage::Letter, 5100, 6600, 2000, 6481, 0, true},
        {"smaller than the printable area: its corner", &CaptPage::A4, 3000, 4200, 0, 0, 0, false},
        {"larger than the sheet: far corner", &CaptPage::A4, 7016, 9921, 7015, 9920, 0, true},
    };
    for (const Case& c : cases) {
        GrayImage img = GrayImage::blank(c.w, c.h);
        // The blank image is white throughout, so this pixel is the only thing that can be cut. In
        // the inkless case the index is -1 and must not be used.
        if (c.inkX >= 0) img.row(c.inkY)[c.inkX] = c.ink;
        EXPECT_EQ(PageAnalysis::cutsInk(img, *c.paper), c.cut) << c.name;
    }
}

} // namespace
} // namespace orlix
