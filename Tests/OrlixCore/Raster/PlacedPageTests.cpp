// Placement: the A4 render cases, cutting and centring, fitting against the
// plain reference, and a canvas reused from page to page.
#include "OrlixCore/Raster/PlacedPage.hpp"

#include "RasterReference.hpp"
#include "TestImages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace orlix {
namespace {

// Each pixel tells where it came from.
GrayImage patterned(int64_t w, int64_t h, int64_t stride) {
    GrayImage img(w, h, stride, std::vector<uint8_t>(static_cast<size_t>(stride * h), 0));
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            img.pixels[static_cast<size_t>(y * stride + x)] = static_cast<uint8_t>((x * 7 + y * 13) % 251);
    return img;
}

using test::noisy;

uint8_t at(const PlacedPage& p, int64_t y, int64_t x) { return p.gray[static_cast<size_t>(y * p.width() + x)]; }

TEST(PlaceMode, RawTexts) {
    EXPECT_EQ(rawValue(PlaceMode::actual), "actual");
    EXPECT_EQ(rawValue(PlaceMode::fit), "fit");
    EXPECT_EQ(placeModeFromRaw("actual"), PlaceMode::actual);
    EXPECT_EQ(placeModeFromRaw("fit"), PlaceMode::fit);
    EXPECT_EQ(placeModeFromRaw("Fit"), std::nullopt);
    EXPECT_EQ(placeModeFromRaw(""), std::nullopt);
}

TEST(GrayImage, BlankIsWhiteWithTightStride) {
    const GrayImage img = GrayImage::blank(5, 3);
    EXPECT_EQ(img.width, 5);
    EXPECT_EQ(img.height, 3);
    EXPECT_EQ(img.stride, 5);
    EXPECT_FALSE(img.rotated);
    ASSERT_EQ(img.pixels.size(), 15u);
    for (uint8_t p : img.pixels) EXPECT_EQ(p, 255);
}

TEST(PlacedPage, A4RenderAtActualSizeIsCutAtTheOrigin) {
    const GrayImage img = patterned(4961, 7016, 4961);
    const PlacedPage placed = PlacedPage::place(img, CaptPage::A4, PlaceMode::actual, 5.0);
    ASSERT_EQ(placed.width(), 4736);
    ASSERT_EQ(placed.lines(), 6776);
    ASSERT_EQ(placed.gray.size(), 4736u * 6776u);
    // offX = -112.5 rounds to -113, offY = -120.
    for (auto [y, x] : {std::pair<int64_t, int64_t>{0, 0}, {0, 4735}, {6775, 0}, {6775, 4735}, {3000, 2000}})
        EXPECT_EQ(at(placed, y, x), img.pixels[static_cast<size_t>((y + 120) * 4961 + x + 113)]) << y << "," << x;
}

TEST(PlacedPage, A4RenderFittedMatchesTheReference) {
    const GrayImage img = noisy(4961, 7016, 4961, 7);
    const PlacedPage placed = PlacedPage::place(img, CaptPage::A4, PlaceMode::fit, 5.0);
    const auto expected = reference::place(img, CaptPage::A4, PlaceMode::fit, 5.0);
    ASSERT_EQ(placed.gray.size(), expected.size());
    EXPECT_TRUE(placed.gray == expected);
    // s = 0.95218: the page is smaller than the sheet, with white around it.
    EXPECT_EQ(at(placed, 3000, 0), 255);
    EXPECT_EQ(at(placed, 0, 2000), 255);
    EXPECT_NE(at(placed, 3000, 2000), 255);
}

// A fitted page lies wholly inside the printable area: its margin at each side is the margin asked
// for, or the paper's unprintable edge where that is wider (the sides of Letter and Legal, 182
// pixels against 118 for 5 mm; the top and bottom of every paper, 119).
TEST(PlacedPage, FitMarginsAreAtLeastThePapersUnprintableEdges) {
    struct Case {
        const char* name;
        CaptPage paper;
        double marginMm;
        double x, y; // pixels
    };
    const double fiveMm = 5.0 * 600 / 25.4, tenMm = 10.0 * 600 / 25.4;
    const Case cases[] = {
        {"A4, 5 mm", CaptPage::A4, 5.0, fiveMm, 119},
        {"A5, 5 mm", CaptPage::A5, 5.0, fiveMm, 119},
        {"B5, 5 mm", CaptPage::B5, 5.0, fiveMm, 119},
        {"Letter, 5 mm", CaptPage::Letter, 5.0, 182, 119},
        {"Legal, 5 mm", CaptPage::Legal, 5.0, 182, 119},
        {"Letter, 10 mm", CaptPage::Letter, 10.0, tenMm, tenMm},
        {"A4, no margin", CaptPage::A4, 0.0, 112, 119},
        {"B5, no margin", CaptPage::B5, 0.0, 118, 119},
        {"Legal, 7.7 mm", CaptPage::Legal, 7.7, 182, 7.7 * 600 / 25.4}, // 181.9 pixels
    };
    for (const Case& c : cases) {
        const PlacedPage::FitMargins m = PlacedPage::fitMargins(c.paper, c.marginMm);
        EXPECT_DOUBLE_EQ(m.x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(m.y, c.y) << c.name;
    }
}

TEST(PlacedPage, AFittedSheetWithInkAtItsEdgesKeepsItAllOnEveryPaper) {
    for (const CaptPage& paper : CaptPage::all()) {
        SCOPED_TRACE(std::string(rawValue(paper.paper)));
        // The whole sheet drawn at 600 dpi with a black border three pixels wide.
        const int64_t w = paper.paperWidthPx + 1, h = paper.paperHeightPx + 1;
        GrayImage sheet = GrayImage::blank(w, h);
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
                if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) sheet.row(y)[x] = 0;
        const PlacedPage placed = PlacedPage::place(sheet, paper, PlaceMode::fit, 5.0);
        const PlacedPage::FitMargins m = PlacedPage::fitMargins(paper, 5.0);
        // Across the middle row and down the middle column, the border shows at both ends, and
        // no nearer to the edges than the margins.
        const int64_t W = placed.width(), L = placed.lines();
        // The margins on the printable raster: columns [left, right) and rows [top, bottom) may show ink.
        const double left = m.x - static_cast<double>(paper.originXPx()),
                     top = m.y - static_cast<double>(paper.originYPx());
        const double right = static_cast<double>(paper.paperWidthPx - paper.originXPx()) - m.x;
        const double bottom = static_cast<double>(paper.paperHeightPx - paper.originYPx()) - m.y;
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        ASSERT_LE(right, W);
        ASSERT_LE(bottom, L);
        std::vector<int64_t> across, down;
        for (int64_t x = 0; x < W; ++x)
            if (at(placed, L / 2, x) < 128) across.push_back(x);
        for (int64_t y = 0; y < L; ++y)
            if (at(placed, y, W / 2) < 128) down.push_back(y);
        ASSERT_GE(across.size(), 2u) << "the left and right border are cut off";
        ASSERT_GE(down.size(), 2u) << "the top and bottom border are cut off";
        EXPECT_GE(across.front(), std::floor(left));
        EXPECT_LT(across.front(), W / 2);
        EXPECT_GT(across.back(), W / 2);
        EXPECT_LT(across.back(), std::ceil(right));
        EXPECT_GE(down.front(), std::floor(top));
        EXPECT_LT(down.front(), L / 2);
        EXPECT_GT(down.back(), L / 2);
        EXPECT_LT(down.back(), std::ceil(bottom));
    }
}

struct PlaceCase {
    const char* name;
    int64_t w, h, stride;
    CaptPage paper;
    PlaceMode mode;
    double marginMm;
};

// Small geometries keep the reference quick while covering the shapes that
// matter: wider and narrower than the raster, exact scale 1, shrinking, one
// pixel, padded strides, odd sheet sizes.
TEST(PlacedPage, MatchesTheReference) {
    const CaptPage small{PaperKind::A4, 96, 80, 130, 120, 0, 0};
    const CaptPage odd{PaperKind::B5, 64, 41, 99, 71, 0, 0};
    const PlaceCase cases[] = {
        {"wider than the raster, actual", 150, 60, 150, small, PlaceMode::actual, 0},
        {"narrower, actual", 40, 30, 48, small, PlaceMode::actual, 0},
        {"taller than the sheet, actual", 70, 300, 70, small, PlaceMode::actual, 0},
        {"odd sheet, actual", 81, 33, 81, odd, PlaceMode::actual, 0},
        {"one pixel, actual", 1, 1, 1, small, PlaceMode::actual, 0},
        {"fits inside the margin: scale 1", 40, 30, 40, small, PlaceMode::fit, 1.0},
        {"shrunk by width", 400, 120, 401, small, PlaceMode::fit, 0.5},
        {"shrunk by height", 100, 500, 100, small, PlaceMode::fit, 0.5},
        {"shrunk, no margin", 131, 121, 131, small, PlaceMode::fit, 0},
        {"shrunk a lot", 2000, 1900, 2003, small, PlaceMode::fit, 0.2},
        {"odd sheet, shrunk", 300, 200, 300, odd, PlaceMode::fit, 0.3},
        {"single row, shrunk", 500, 1, 500, small, PlaceMode::fit, 0},
        {"single column, shrunk", 1, 500, 1, small, PlaceMode::fit, 0},
    };
    uint32_t seed = 1;
    for (const auto& c : cases) {
        const GrayImage img = noisy(c.w, c.h, c.stride, seed++);
        const PlacedPage placed = PlacedPage::place(img, c.paper, c.mode, c.marginMm);
        EXPECT_EQ(placed.page, c.paper) << c.name;
        EXPECT_TRUE(placed.gray == reference::place(img, c.paper, c.mode, c.marginMm)) << c.name;
    }
}

TEST(PlacedPage, WideImageIsCutSymmetricallyAndNarrowOneLeavesWhite) {
    const CaptPage paper{PaperKind::A4, 96, 8, 100, 8, 0, 0}; // origin 2
    // 200 wide: offX = (100 - 200) / 2 - 2 = -52, so 52 columns go on the left and 52 on the right.
    const PlacedPage wide = PlacedPage::place(patterned(200, 8, 200), paper, PlaceMode::actual, 0);
    EXPECT_EQ(at(wide, 0, 0), (52 * 7) % 251);
    EXPECT_EQ(at(wide, 0, 95), (147 * 7) % 251);
    // 50 wide: offX = 25 - 2 = 23; white up to column 22 and from column 73.
    const PlacedPage narrow = PlacedPage::place(patterned(50, 8, 50), paper, PlaceMode::actual, 0);
    EXPECT_EQ(at(narrow, 3, 22), 255);
    EXPECT_EQ(at(narrow, 3, 23), (0 * 7 + 3 * 13) % 251);
    EXPECT_EQ(at(narrow, 3, 72), (49 * 7 + 3 * 13) % 251);
    EXPECT_EQ(at(narrow, 3, 73), 255);
}

TEST(PlacedPage, NothingToPlaceGivesAWhiteCanvas) {
    const CaptPage paper{PaperKind::A4, 64, 20, 80, 30, 0, 0};
    struct Case {
        const char* name;
        GrayImage img;
        PlaceMode mode;
        double marginMm;
    };
    const Case cases[] = {
        {"empty image", GrayImage(0, 0, 0, {}), PlaceMode::actual, 0},
        {"no rows, fit", GrayImage(10, 0, 10, {}), PlaceMode::fit, 1},
        {"no columns", GrayImage(0, 10, 0, {}), PlaceMode::actual, 0},
        {"margin wider than the sheet", noisy(50, 20, 50, 3), PlaceMode::fit, 100},
        {"margin not a number", noisy(50, 20, 50, 3), PlaceMode::fit, std::nan("")},
    };
    for (const auto& c : cases) {
        const PlacedPage placed = PlacedPage::place(c.img, paper, c.mode, c.marginMm);
        ASSERT_EQ(placed.gray.size(), 64u * 20u) << c.name;
        for (uint8_t p : placed.gray) ASSERT_EQ(p, 255) << c.name;
    }
}

TEST(Placer, ReusedCanvasIsRewrittenCompletely) {
    const CaptPage paper{PaperKind::A4, 96, 80, 130, 120, 0, 0};
    Placer placer;
    PlacedPage canvas;
    placer.place(GrayImage(200, 200, 200, std::vector<uint8_t>(40000, 0)), paper, PlaceMode::actual, 0, canvas);
    for (uint8_t p : canvas.gray) ASSERT_EQ(p, 0);
    const uint8_t* storage = canvas.gray.data();
    const GrayImage small = noisy(30, 20, 30, 9);
    placer.place(small, paper, PlaceMode::actual, 0, canvas);
    EXPECT_EQ(canvas.gray.data(), storage) << "the canvas is reused, not reallocated";
    EXPECT_TRUE(canvas.gray == reference::place(small, paper, PlaceMode::actual, 0));
    const GrayImage big = noisy(300, 250, 300, 10);
    placer.place(big, paper, PlaceMode::fit, 0.3, canvas);
    EXPECT_TRUE(canvas.gray == reference::place(big, paper, PlaceMode::fit, 0.3));
    const GrayImage other = noisy(170, 90, 175, 11);
    placer.place(other, paper, PlaceMode::fit, 0.1, canvas);
    EXPECT_TRUE(canvas.gray == reference::place(other, paper, PlaceMode::fit, 0.1));
}

} // namespace
} // namespace orlix
