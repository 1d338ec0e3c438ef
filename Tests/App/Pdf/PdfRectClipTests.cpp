// Clips to upright rectangles are drawn as windows onto the band instead of MuPDF's masks: the
// pixels a rectangle covers, and whole pages drawn both ways, pixel for pixel.
#include "App/Pdf/PdfGlue.h"
#include "App/Pdf/PdfRectClip.h"
#include "DrawnPage.hpp"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace orlix::test {
namespace {

// A pixel is inside when its centre is, strictly.
bool centreInside(int x, float from, float to) { return from < x + 0.5f && x + 0.5f < to; }

TEST(PdfRectClip, PixelsAreThoseWhoseCentresLieInside) {
    struct Case {
        fz_rect r;
        bool decided;
        fz_irect pixels;
    };
    const Case cases[] = {
        {{10.2f, 3.0f, 20.2f, 7.9f}, true, {10, 3, 20, 8}},
        {{10.8f, 3.6f, 20.8f, 4.4f}, true, {11, 4, 21, 4}}, // no row centre between 3.6 and 4.4
        {{-3.7f, -0.2f, 2.2f, 0.7f}, true, {-4, 0, 2, 1}},  // left of and above the page
        {{10.5f, 3.0f, 20.2f, 7.9f}, false, {}},            // an edge on a column of centres
        {{10.2f, 3.0f, 20.2f, 7.505f}, false, {}},          // too near to call
        {{10.2f, 3.0f, 10.2f, 7.9f}, false, {}},            // no width
        {{0, 0, 1e30f, 10}, false, {}},                     // far beyond any band
        {{NAN, 0, 10, 10}, false, {}},
    };
    for (const Case& c : cases) {
        fz_irect got{};
        const bool decided = glue_rect_pixels(c.r, &got) != 0;
        EXPECT_EQ(decided, c.decided) << c.r.x0 << " " << c.r.y0 << " " << c.r.x1 << " " << c.r.y1;
        if (decided && c.decided) {
            EXPECT_EQ(got.x0, c.pixels.x0);
            EXPECT_EQ(got.y0, c.pixels.y0);
            EXPECT_EQ(got.x1, c.pixels.x1);
            EXPECT_EQ(got.y1, c.pixels.y1);
        }
    }
    // Rectangles anywhere: every pixel around one is inside the answer exactly when its centre is.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-50, 50), size(0.01f, 30);
    int decided = 0;
    for (int i = 0; i < 2000; ++i) {
        const float x0 = at(rng), y0 = at(rng);
        const fz_rect r{x0, y0, x0 + size(rng), y0 + size(rng)};
        fz_irect got{};
        if (!glue_rect_pixels(r, &got)) continue;
        ++decided;
        for (int x = int(std::floor(r.x0)) - 2; x <= int(std::ceil(r.x1)) + 2; ++x)
            ASSERT_EQ(got.x0 <= x && x < got.x1, centreInside(x, r.x0, r.x1)) << x << " in " << r.x0 << ".." << r.x1;
        for (int y = int(std::floor(r.y0)) - 2; y <= int(std::ceil(r.y1)) + 2; ++y)
            ASSERT_EQ(got.y0 <= y && y < got.y1, centreInside(y, r.y0, r.y1)) << y << " in " << r.y0 << ".." << r.y1;
    }
    EXPECT_GT(decided, 1800); // only edges within 1/128 of a centre are left undecided (about one in sixteen)
}

TinyImage picture(const char* space, int components) {
    TinyImage image{5, 4, space, {}};
    for (int i = 0; i < 5 * 4 * components; ++i) image.samples += char((i * 53) % 256);
    return image;
}

// A plot's worth of small shapes over the page at odd fractions of a point: triangles filled both
// ways, short strokes with round and mitred joins, dashes, thin rules, curves and shapes of up to
// 15 points, many of them across a multiple of 64 rows.
std::string smallShapes() {
    std::string content;
    const auto num = [](double v) { return " " + std::to_string(v); };
    for (int i = 0; i < 400; ++i) {
        const double x = 3 + (i * 37 % 190) + (i % 7) * 0.137, y = 3 + (i * 53 % 190) + (i % 11) * 0.093;
        const double size = 0.6 + (i % 13) * 1.1;
        const std::string gray = num((i % 5) * 0.2) + " g";
        switch (i % 6) {
        case 0:
            content += gray + num(x) + num(y) + " m" + num(x + size) + num(y + 0.3) + " l" + num(x + 0.4) +
                num(y + size) + " l f";
            break;
        case 1:
            content += gray + num(x) + num(y) + " m" + num(x + size) + num(y + size) + " l" + num(x) + num(y + size) +
                " l" + num(x + size) + num(y) + " l h f*";
            break;
        case 2:
            content += num((i % 3) * 0.4) + " w " + num(i % 3) + " j" + num(x) + num(y) + " m" + num(x + size) +
                num(y + size / 3) + " l" + num(x + size / 2) + num(y + size) + " l S";
            break;
        case 3:
            content +=
                " 0.7 w [2 1] 0 d 1 J" + num(x) + num(y) + " m" + num(x + size) + num(y + size) + " l S [] 0 d 0 J";
            break;
        case 4: content += gray + num(x) + num(y) + num(size) + " 0.02 re f"; break;
        default:
            content += gray + num(x) + num(y) + " m" + num(x + size) + num(y) + num(x + size) + num(y + size) + num(x) +
                num(y + size) + " c f";
            break;
        }
    }
    return content;
}

TEST(PdfRectClip, PagesComeOutAsWithMuPdfsMasks) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<TinyImage> images = {};
        bool ink = true;
    };
    const std::string cover = " 0 g 0 0 200 200 re f ";
    const Case cases[] = {
        {"a picture cut by a rectangle",
         "q 20.3 20.7 100 80 re W n 150 0 0 150 10 10 cm /Im0 Do Q",
         {picture("/DeviceRGB", 3)}},
        {"a CMYK picture drawn through RGB",
         "q 20.3 20.7 100 80 re W n 150 0 0 150 10 10 cm /Im0 Do Q",
         {picture("/DeviceCMYK", 4)}},
        {"a gray picture inside a larger rectangle",
         "q 5 5 190 190 re W n 100 0 0 70 30 40 cm /Im0 Do Q",
         {picture("/DeviceGray", 1)}},
        {"fills and text in nested rectangles",
         "q 10 10 180 180 re W n 0.5 g 0 0 200 200 re f q 30.3 40.7 90.1 50.2 re W n 0 g 0 0 200 100 re f "
         "1 g BT /F1 24 Tf 20 50 Td (Clip) Tj ET Q 0.2 g 5 150 100 10 re f Q"},
        {"a rectangle given as four lines", "q 20 20 m 120 20 l 120 90 l 20 90 l h W n" + cover + "Q"},
        {"a rectangle given as five points, upright first",
         "q 20 20 m 20 90 l 120 90 l 120 20 l 20 20 l W n" + cover + "Q"},
        {"a rectangle turned a quarter", "q 0 1 -1 0 200 0 cm 20 20 100 60 re W n" + cover + "Q"},
        {"a slanted rectangle", "q 0.7071 0.7071 -0.7071 0.7071 100 0 cm 20 20 100 60 re W n" + cover + "Q"},
        {"two rectangles in one path", "q 20 20 50 50 re 100 100 50 50 re W n" + cover + "Q"},
        {"a rectangle inside a curved clip",
         "q 100 20 m 180 20 180 180 100 180 c 20 180 20 20 100 20 c W n q 30 30 120 120 re W n" + cover + "Q Q"},
        {"a curved clip inside a rectangle",
         "q 30 30 120 120 re W n q 100 20 m 180 20 180 180 100 180 c 20 180 20 20 100 20 c W n" + cover + "Q Q"},
        {"text as a clip inside a rectangle",
         "q 10 10 150 150 re W n BT /F1 40 Tf 7 Tr 20 80 Td (Mask) Tj ET" + cover + "Q"},
        {"rectangles one after another, then a stroke",
         "q 10 10 60 60 re W n" + cover + "Q q 80 10 60 60 re W n 0.3 g 0 0 200 200 re f Q 4 w 10 150 m 190 190 l S"},
        {"edges on rows and columns of pixel centres", "q 6.06 6.06 60.06 60.06 re W n" + cover + "Q"},
        // Every edge 1/100 pixel beyond or before a column or row of centres: MuPDF's grid of 1/256
        // pixel puts the edges just beyond or before the centres, as the windows do.
        {"edges a hundredth of a pixel beyond centres", "q 6.0612 6.0188 60 60 re W n" + cover + "Q"},
        {"edges a hundredth of a pixel before centres", "q 6.0588 6.0212 60 60 re W n" + cover + "Q"},
        // ... and 1/500 pixel beyond: on MuPDF's grid that may be on the centre, so not a window.
        {"edges a five-hundredth of a pixel beyond centres", "q 6.06024 6.01976 60 60 re W n" + cover + "Q"},
        {"rectangles nested deeper than the windows go",
         "q 1 1 198 198 re W n q 2 2 196 196 re W n q 3 3 194 194 re W n q 4 4 192 192 re W n q 5 5 190 190 re W n "
         "q 6 6 188 188 re W n q 7 7 186 186 re W n q 8 8 184 184 re W n q 9 9 182 182 re W n q 10 10 180 180 re W n" +
             cover + "Q Q Q Q Q Q Q Q Q Q"},
        {"a rectangle with a hole", "q 20 20 160 160 re 60.3 70.7 50 30 re W* n" + cover + "Q"},
        {"a rectangle with three holes, the outline last",
         "q 30 30 20 20 re 60 30 20 20 re 30.5 100.5 100 10 re 20 20 160 160 re W* n" + cover + "Q"},
        {"plots cut around their labels, one hole a level",
         "q 0 0 200 200 re W n q 10 10 180 180 re 20 20 30 10 re W* n q 10 10 180 180 re 120 40 30 10 re W* n "
         "q 10 10 180 180 re 60.2 150.9 40 12.3 re W* n 0.4 g 0 0 200 200 re f 0 G 3 w [6 4] 0 d "
         "10 10 m 190 190 l 10 190 m 190 10 l S Q Q Q Q"},
        {"holes that overlap: their overlap is inside again",
         "q 20 20 160 160 re 40 40 60 60 re 70 70 60 60 re W* n" + cover + "Q"},
        {"a hole touching the outline", "q 20 20 160 160 re 20 40 60 60 re W* n" + cover + "Q"},
        {"a hole with edges on pixel centres", "q 20 20 160 160 re 6.06 6.06 60.06 60.06 re W* n" + cover + "Q"},
        {"a rectangle with a hole, nonzero", "q 20 20 160 160 re 60 70 50 30 re W n" + cover + "Q"},
        {"an outline on pixel centres outside the window it lies in",
         "q 10 10 180 180 re W n q 6.06 6.06 190.06 190.06 re 50 50 20 20 re W* n" + cover + "Q Q"},
        // Small shapes in a tall window, and on the page itself, are drawn through strips of its rows.
        {"small shapes in a tall window", "q 2.3 1.7 195.1 196.4 re W n" + smallShapes() + " Q"},
        {"small shapes on the page, then in a window with a hole",
         smallShapes() + " q 10 10 180 180 re 50 60 40 30 re W* n" + smallShapes() + " Q"},
        {"small shapes under a curved clip", "q 100 0 m 200 100 l 100 200 l 0 100 l h W n" + smallShapes() + " Q"},
        // Clips that end just above a band of 500 rows (row 1500 is 20 points up): the band runs over
        // them, as it runs over what lies within a pixel of it, but they must not reach it.
        {"a triangle clip ending on a band's first row", "q 20 20 m 120 20 l 70 90 l h W n" + cover + "Q"},
        {"a rectangle in a clip of slanted edges, ending just above a band",
         "q 100 0 m 200 100 l 100 200 l 0 100 l h W n q 30 20.05 100 50 re W n" + cover + "Q Q"},
        {"an empty rectangle", "q 50 50 0 40 re W n" + cover + "Q", {}, false},
        {"a rectangle off the page", "q 300 300 50 50 re W n" + cover + "Q", {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawnPage drawn(squarePage(c.content, c.images), "clip" + std::to_string(n++) + ".pdf");
        ASSERT_TRUE(drawn.ready());
        for (const int rows : {100000, 500, 97}) {
            const std::vector<unsigned char> masks = drawn.draw(false, rows);
            const std::vector<unsigned char> windows = drawn.draw(true, rows);
            EXPECT_EQ(inked(masks) > 0, c.ink);
            EXPECT_TRUE(windows == masks) << "bands of " << rows << " rows";
        }
    }
}

TEST(PdfRectClip, RandomHolesComeOutAsWithMuPdfsMasks) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 24; ++round) {
        // An outline and up to three holes in columns of their own, so that they never overlap.
        const float x0 = 5 + 30 * unit(rng), y0 = 5 + 30 * unit(rng);
        const float x1 = 165 + 30 * unit(rng), y1 = 165 + 30 * unit(rng);
        std::string path = std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1 - x0) + " " +
            std::to_string(y1 - y0) + " re ";
        const int holes = 1 + int(rng() % 3);
        for (int h = 0; h < holes; ++h) {
            const float left = 45 + 40 * float(h) + 30 * unit(rng), bottom = 45 + 80 * unit(rng);
            path += std::to_string(left) + " " + std::to_string(bottom) + " " + std::to_string(1 + 8 * unit(rng)) +
                " " + std::to_string(1 + 30 * unit(rng)) + " re ";
        }
        SCOPED_TRACE(path);
        DrawnPage drawn(squarePage("q " + path + "W* n 0.3 g 0 0 200 200 re f 0 g 2 w 0 0 m 200 200 l S Q"),
                        "holes" + std::to_string(round) + ".pdf");
        ASSERT_TRUE(drawn.ready());
        EXPECT_TRUE(drawn.draw(true, 100000) == drawn.draw(false, 100000));
    }
}

TEST(PdfRectClip, APlotCutAroundItsLabelsTakesNoMasks) {
    TinyPage page;
    page.mediaBox = "0 0 595.28 841.89";
    std::string content = "q 40 40 500 700 re W n ";
    for (int label = 0; label < 12; ++label) {
        content += "q 40 40 500 700 re " + std::to_string(60 + 35 * label) + " " + std::to_string(100 + 50 * label) +
            " 30 12 re W* n ";
    }
    content += "0.5 g 0 0 595.28 841.89 re f";
    for (int label = 0; label < 12; ++label) content += " Q";
    page.content = content + " Q";
    DrawnPage drawn(page, "labels.pdf");
    ASSERT_TRUE(drawn.ready());
    size_t peak[2];
    std::vector<unsigned char> gray[2];
    for (const bool windows : {false, true}) {
        orlix_pdf_reset_peak(drawn.pdf());
        gray[windows] = drawn.draw(windows, 100000);
        peak[windows] = orlix_pdf_reset_peak(drawn.pdf());
    }
    EXPECT_TRUE(gray[true] == gray[false]);
    // Twelve masks deep, MuPDF holds a mask and a copy of the band for each; the windows hold the
    // labels' pixels only.
    EXPECT_GT(peak[false], peak[true] + (size_t(200) << 20)) << peak[false] << " vs " << peak[true];
}

TEST(PdfRectClip, ARectangleTakesNoMemoryTheSizeOfWhatItEncloses) {
    TinyPage page;
    page.mediaBox = "0 0 595.28 841.89";
    page.content = "q 40 40 500 700 re W n 0.5 g 0 0 595.28 841.89 re f Q";
    DrawnPage drawn(page, "big-clip.pdf");
    ASSERT_TRUE(drawn.ready());
    size_t peak[2];
    for (const bool windows : {false, true}) {
        orlix_pdf_reset_peak(drawn.pdf());
        const std::vector<unsigned char> gray = drawn.draw(windows, 100000);
        EXPECT_GT(inked(gray), size_t(20) << 20);
        peak[windows] = orlix_pdf_reset_peak(drawn.pdf());
    }
    // As a mask, a clip takes a mask and a copy of the band under it: two bytes for each of its
    // 24 million pixels. As a window it takes nothing of that size.
    EXPECT_GT(peak[false], peak[true] + (size_t(40) << 20)) << peak[false] << " vs " << peak[true];
}

} // namespace
} // namespace orlix::test
