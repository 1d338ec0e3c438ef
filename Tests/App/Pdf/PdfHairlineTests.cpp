// Strokes thinner than a printer pixel leave ink: a width of 0 is the thinnest line the device
// can draw, and 0.05, 0.1 or 0.2 pt lines must not vanish either, whatever their angle and position
// and however the page is cut into bands. Lines already wider than a pixel keep their width.
#include "App/Pdf/PdfDocument.hpp"
#include "Hairlines.hpp"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orlix {
namespace {

using test::Hairline;
using test::tinyPdf;
using test::writeTempFile;

bool dark(const GrayImage& image, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height && image.row(y)[x] < 128;
}

TEST(PdfHairline, EveryThinStrokeLeavesInkAtEveryPixelStep) {
    const std::vector<Hairline> lines = test::hairlines();
    PdfDocument doc(
        writeTempFile("hairlines.pdf", tinyPdf({{"0 0 595.28 841.89", {}, {}, test::hairlineContent(lines), {}}})));
    doc.setBanding({100000, false, false});
    const GrayImage whole = doc.renderGray(0, 600);
    ASSERT_EQ(whole.height, 7016);
    for (const Hairline& l : lines) {
        EXPECT_EQ(test::gapsAlong(l, [&](int64_t x, int64_t y) { return dark(whole, x, y); }), 0) << l.what;
    }
    // Cut into bands (upright strokes cross many band edges), the drawing is the same.
    for (const PdfDocument::Banding banding :
         {PdfDocument::Banding{test::bandRows, true, false}, PdfDocument::Banding{}}) {
        doc.setBanding(banding);
        const GrayImage banded = doc.renderGray(0, 600);
        EXPECT_TRUE(banded.pixels == whole.pixels) << "rows " << banding.rows;
    }
}

// Ink pixels across a level line at column x, or an upright line at row y.
int64_t thickness(const GrayImage& image, bool level, int64_t along, int64_t around) {
    int64_t n = 0;
    for (int64_t a = around - 12; a <= around + 12; ++a) n += level ? dark(image, along, a) : dark(image, a, along);
    return n;
}

TEST(PdfHairline, StrokesWiderThanAPixelAreNotMadeWider) {
    // 1 pt is 8.33 pixels and 0.2 pt 1.67: centred anywhere they cover 8 or 9, and 1 or 2, pixels.
    struct Case {
        double widthPt;
        std::set<int64_t> allowed;
    };
    const Case cases[] = {{1.0, {8, 9}}, {0.2, {1, 2}}};
    const double offsets[] = {0, 0.1, 0.25, 0.5, 0.75, 0.9};
    std::string content = "0 G";
    for (const Case& c : cases) {
        for (int k = 0; k < 6; ++k) {
            const double at = (c.widthPt == 1.0 ? 100 : 400) + 12 * k + offsets[k] / test::pxPerPt; // points
            content += " " + std::to_string(c.widthPt) + " w 50 " + std::to_string(at) + " m 250 " +
                std::to_string(at) + " l S " + std::to_string(at + 100) + " 500 m " + std::to_string(at + 100) +
                " 700 l S";
        }
    }
    PdfDocument doc(writeTempFile("widths.pdf", tinyPdf({{"0 0 595.28 841.89", {}, {}, content, {}}})));
    const GrayImage image = doc.renderGray(0, 600);
    for (const Case& c : cases) {
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(std::to_string(c.widthPt) + " pt, offset " + std::to_string(offsets[k]));
            const double at = (c.widthPt == 1.0 ? 100 : 400) + 12 * k + offsets[k] / test::pxPerPt;
            const auto row = int64_t((test::sheetHeightPt - at) * test::pxPerPt);
            const auto column = int64_t((at + 100) * test::pxPerPt);
            EXPECT_TRUE(c.allowed.count(thickness(image, true, int64_t(150 * test::pxPerPt), row)))
                << "level: " << thickness(image, true, int64_t(150 * test::pxPerPt), row);
            EXPECT_TRUE(c.allowed.count(thickness(image, false, int64_t((841.89 - 600) * test::pxPerPt), column)))
                << "upright: " << thickness(image, false, int64_t((841.89 - 600) * test::pxPerPt), column);
        }
    }
}

} // namespace
} // namespace orlix
