// A page placed by plain copy, read as rows of the drawn image instead of a copied canvas:
// the rows must be the canvas's rows, the window must be refused wherever the copy would
// add white columns or resample, and the halftone of the rows must equal that of the canvas.
#include "OrlixCore/Raster/PageHalftone.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"

#include "RasterReference.hpp"
#include "TestImages.hpp"

#include <gtest/gtest.h>

#include <random>

namespace orlix {
namespace {

using test::noisy;

// A text-like image: paper with a few dark runs, so the halftone's paper rows are exercised.
GrayImage sparse(int64_t w, int64_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    GrayImage img = GrayImage::blank(w, h);
    for (int64_t y = 0; y < h; y += 3)
        for (int64_t x = static_cast<int64_t>(rng() % 40); x < w; x += 50 + static_cast<int64_t>(rng() % 40))
            img.pixels[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(rng() % 250);
    return img;
}

struct WindowCase {
    const char* name;
    GrayImage img;
    CaptPage paper;
    PlaceMode mode;
    double marginMm;
    bool window; // a plain copy covering the printable width
};

TEST(PlacerWindow, RowsAreTheCanvasRowsOrRefused) {
    const CaptPage small{PaperKind::A4, 96, 80, 130, 120, 0, 0}; // origin (17, 20)
    const WindowCase cases[] = {
        {"wider and taller, actual", noisy(150, 160, 157, 1), small, PlaceMode::actual, 0, true},
        {"exactly the sheet, actual", noisy(130, 120, 130, 2), small, PlaceMode::actual, 0, true},
        {"as wide as the raster, shorter", noisy(96, 30, 100, 3), small, PlaceMode::actual, 0, true},
        {"taller than the sheet, actual", noisy(110, 300, 110, 4), small, PlaceMode::actual, 0, true},
        // A fitted page keeps inside the printable area: at scale 1 it is at most as wide.
        {"fit that keeps scale 1", noisy(96, 50, 100, 5), small, PlaceMode::fit, 0, true},
        {"narrower: white columns", noisy(95, 120, 95, 6), small, PlaceMode::actual, 0, false},
        {"shrunk", noisy(400, 120, 401, 7), small, PlaceMode::fit, 0.5, false},
        {"empty", GrayImage(0, 0, 0, {}), small, PlaceMode::actual, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<const uint8_t*> rows;
        ASSERT_EQ(Placer::window(c.img, c.paper, c.mode, c.marginMm, rows), c.window) << c.name;
        if (!c.window) continue;
        const std::vector<uint8_t> canvas = reference::place(c.img, c.paper, c.mode, c.marginMm);
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.paper.lines)) << c.name;
        for (int64_t y = 0; y < c.paper.lines; ++y) {
            const uint8_t* want = canvas.data() + y * c.paper.widthPx;
            const uint8_t* row = rows[static_cast<size_t>(y)];
            for (int64_t x = 0; x < c.paper.widthPx; ++x)
                ASSERT_EQ(row ? row[x] : 255, want[x]) << c.name << " row " << y << " column " << x;
        }
    }
}

TEST(PlacerWindow, HalftoneOfTheRowsEqualsHalftoneOfTheCanvas) {
    const CaptPage paper{PaperKind::A4, 128, 90, 160, 120, 0, 0};
    const GrayImage images[] = {sparse(170, 100, 1), noisy(160, 130, 161, 2), GrayImage::blank(140, 95)};
    const Tone tones[] = {Tone(0, Tone::defaultWhitePoint), Tone(0, 200), Tone(0, 255)};
    for (const GrayImage& img : images) {
        std::vector<const uint8_t*> rows;
        ASSERT_TRUE(Placer::window(img, paper, PlaceMode::actual, 0, rows));
        const PlacedPage placed = PlacedPage::place(img, paper, PlaceMode::actual, 0);
        for (const Tone& tone : tones) {
            Halftoner halftoner;
            halftoner.load(rows, paper.widthPx, tone);
            for (const Coarseness step : Coarseness::ladder) {
                std::vector<uint8_t> out(static_cast<size_t>(paper.rasterBytes()), 0xA5);
                halftoner.bits(step, out);
                EXPECT_TRUE(out == PageHalftone::bits(placed, tone, step))
                    << "image " << &img - images << ", white point " << tone.whitePoint << ", cell " << step.cell;
            }
        }
    }
}

} // namespace
} // namespace orlix
