// Drawing pages: exact bitmap sizes, orientation of turned pages, banding that changes no
// byte, CMYK images as light as their RGB twins, reused buffers, messages kept off stderr.
#include "App/Pdf/PdfDocument.hpp"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace orlix::test {
namespace {

struct Point {
    double x = -1, y = -1; // as fractions of the bitmap's width and height
};

// Where the ink of the image sits, on average.
Point inkCentre(const GrayImage& image) {
    double sx = 0, sy = 0, n = 0;
    for (int64_t y = 0; y < image.height; ++y) {
        for (int64_t x = 0; x < image.width; ++x) {
            if (image.row(y)[x] < 128) {
                sx += double(x) + 0.5;
                sy += double(y) + 0.5;
                n += 1;
            }
        }
    }
    if (n == 0) {
        return {};
    }
    return {sx / n / double(image.width), sy / n / double(image.height)};
}

double meanGray(const GrayImage& image) {
    double sum = 0;
    for (int64_t y = 0; y < image.height; ++y) {
        for (int64_t x = 0; x < image.width; ++x) {
            sum += image.row(y)[x];
        }
    }
    return sum / double(image.width * image.height);
}

// A black square 50 pt a side, 20 pt in from the top-left corner of a page of height h.
std::string topLeftSquare(double h) { return "0 g 20 " + std::to_string(h - 70) + " 50 50 re f"; }

TEST(PdfRender, A4At600DpiHasTheExactRoundedSize) {
    PdfDocument doc(writeTempFile("a4.pdf",
                                  tinyPdf({{"0 0 595.28 841.89", {}, {}, topLeftSquare(841.89), {}},
                                           {"0 0 595.28 841.89", {}, 90, "", {}},
                                           {"0 0 595.28 841.89", {}, -270, "", {}}})));
    const GrayImage portrait = doc.renderGray(0, 600);
    EXPECT_EQ(portrait.width, 4961);
    EXPECT_EQ(portrait.height, 7016);
    EXPECT_EQ(portrait.stride, 4961);
    EXPECT_GE(portrait.pixels.size(), size_t(4961 * 7016));
    EXPECT_FALSE(portrait.rotated);
    // The square spans 20 ... 70 pt from the top-left corner: pixels 167 ... 583.
    EXPECT_EQ(portrait.row(170)[170], 0);
    EXPECT_EQ(portrait.row(580)[580], 0);
    EXPECT_EQ(portrait.row(600)[600], 255);
    EXPECT_EQ(portrait.row(7015)[4960], 255);

    for (int64_t page : {1, 2}) {
        const GrayImage turned = doc.renderGray(page, 600);
        EXPECT_EQ(turned.width, 4961) << page;
        EXPECT_EQ(turned.height, 7016) << page;
        EXPECT_TRUE(turned.rotated) << page;
    }
}

TEST(PdfRender, HalvesRoundAwayFromZero) {
    // At 144 dpi a point is two pixels: 100.25 pt is 200.5 px, 50.75 pt is 101.5 px.
    PdfDocument doc(writeTempFile(
        "halves.pdf", tinyPdf({{"0 0 100.25 50.75", {}, {}, "", {}}, {"0 0 50.75 100.25", {}, {}, "", {}}})));
    const GrayImage landscape = doc.renderGray(0, 144);
    EXPECT_EQ(landscape.width, 102);
    EXPECT_EQ(landscape.height, 201);
    EXPECT_TRUE(landscape.rotated);
    const GrayImage portrait = doc.renderGray(1, 144);
    EXPECT_EQ(portrait.width, 102);
    EXPECT_EQ(portrait.height, 201);
    EXPECT_FALSE(portrait.rotated);
}

struct TurnCase {
    const char* name;
    TinyPage page;
    Point expected; // where the square drawn at the page's top-left corner ends up
    bool rotated;
};

TEST(PdfRender, LandscapePagesTurnAQuarterClockwise) {
    const double near = 45.0 / 595.28, farW = 45.0 / 841.89;
    const TurnCase cases[] = {
        {"portrait", {"0 0 595.28 841.89", {}, {}, topLeftSquare(841.89), {}}, {near, farW}, false},
        // Landscape: the top-left corner goes to the top-right.
        {"landscape", {"0 0 841.89 595.28", {}, {}, topLeftSquare(595.28), {}}, {1 - near, farW}, true},
        // Shown turned clockwise (square top-right), then turned again onto the portrait bitmap.
        {"rotate 90", {"0 0 595.28 841.89", {}, 90, topLeftSquare(841.89), {}}, {1 - near, 1 - farW}, true},
        {"rotate -270", {"0 0 595.28 841.89", {}, -270, topLeftSquare(841.89), {}}, {1 - near, 1 - farW}, true},
        {"rotate 180", {"0 0 595.28 841.89", {}, 180, topLeftSquare(841.89), {}}, {1 - near, 1 - farW}, false},
        {"rotate 270", {"0 0 595.28 841.89", {}, 270, topLeftSquare(841.89), {}}, {near, farW}, true},
        // Only the crop box shows: the square at its top-left corner, the rest cut away.
        {"crop box",
         {"0 0 1000 1000", "300 100 895.28 941.89", {}, "0 g 320 871.89 50 50 re f 0 0 300 1000 re f", {}},
         {near, farW},
         false},
    };
    std::vector<TinyPage> pages;
    for (const TurnCase& c : cases) {
        pages.push_back(c.page);
    }
    PdfDocument doc(writeTempFile("turns.pdf", tinyPdf(pages)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const GrayImage image = doc.renderGray(int64_t(i), 72);
        EXPECT_EQ(image.width, 595) << cases[i].name;
        EXPECT_EQ(image.height, 842) << cases[i].name;
        EXPECT_EQ(image.rotated, cases[i].rotated) << cases[i].name;
        const Point centre = inkCentre(image);
        EXPECT_NEAR(centre.x, cases[i].expected.x, 0.01) << cases[i].name;
        EXPECT_NEAR(centre.y, cases[i].expected.y, 0.01) << cases[i].name;
    }
}

TEST(PdfRender, RotationNinetyAndMinusTwoSeventyDrawAlike) {
    const std::string content = topLeftSquare(841.89) + " BT /F1 40 Tf 100 400 Td (Rotated) Tj ET";
    PdfDocument doc(writeTempFile(
        "ninety.pdf",
        tinyPdf({{"0 0 595.28 841.89", {}, 90, content, {}}, {"0 0 595.28 841.89", {}, -270, content, {}}})));
    const GrayImage a = doc.renderGray(0, 150);
    const GrayImage b = doc.renderGray(1, 150);
    EXPECT_LT(meanGray(a), 255.0);
    EXPECT_EQ(a.pixels, b.pixels);
}

TinyImage gradient(const std::string& colorSpace, int size) {
    TinyImage image{size, size, colorSpace, {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto u = char(x * 255 / (size - 1)), v = char(y * 255 / (size - 1));
            if (colorSpace == "/DeviceCMYK") {
                image.samples += {u, v, char(40), char(x * 60 / size)};
            } else if (colorSpace == "/DeviceRGB") {
                image.samples += {u, v, char(255 - x * 200 / size)};
            } else {
                image.samples += char((x + y) * 255 / (2 * size - 2));
            }
        }
    }
    return image;
}

std::string firstDifference(const GrayImage& a, const GrayImage& b) {
    if (a.width != b.width || a.height != b.height) {
        return "size";
    }
    size_t count = 0;
    std::string first = "none";
    for (int64_t y = 0; y < a.height; ++y) {
        for (int64_t x = 0; x < a.width; ++x) {
            if (a.row(y)[x] != b.row(y)[x]) {
                if (count++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(a.row(y)[x]) +
                        " vs " + std::to_string(b.row(y)[x]);
                }
            }
        }
    }
    return count == 0 ? first : first + ", " + std::to_string(count) + " pixels in all";
}

// A page with something of every kind: text, hairlines, curves, scaled images.
TinyPage busyPage(const std::string& imageSpace) {
    std::string content = "q 0.1 w 0 G";
    for (int i = 0; i < 40; ++i) {
        content += " 20 " + std::to_string(30 + i * 19.7) + " m 575 " + std::to_string(40 + i * 19.3) + " l";
    }
    content += " S Q BT /F1 9 Tf 30 800 Td";
    for (int i = 0; i < 30; ++i) {
        content += " (The quick brown fox jumps over the lazy dog, line " + std::to_string(i) + ".) Tj 0 -11.3 Td";
    }
    content += " ET q 1 0 0 RG 2.3 w 300 300 m 350 500 450 100 560 320 c S Q";
    content += " q 0.5 0.2 0.8 rg 60 60 150 130 re f Q";
    content += " q 263.7 0 0 197.3 290.2 480.6 cm /Im0 Do Q q 101 0 0 77 40 420 cm /Im1 Do Q";
    return {"0 0 595.28 841.89", {}, {}, content, {gradient(imageSpace, 48), gradient("/DeviceGray", 33)}};
}

TEST(PdfRender, BandsGiveTheOnePieceDrawingByteForByte) {
    PdfDocument doc(writeTempFile("busy.pdf", tinyPdf({busyPage("/DeviceRGB"), busyPage("/DeviceCMYK")})));
    for (int64_t page : {0, 1}) {
        doc.setBanding({100000, false, false});
        const GrayImage whole = doc.renderGray(page, 300);
        ASSERT_EQ(whole.height, 3508);
        EXPECT_LT(meanGray(whole), 250.0);
        for (const PdfDocument::Banding banding :
             {PdfDocument::Banding{}, PdfDocument::Banding{37, true, false}, PdfDocument::Banding{37, false, false},
              PdfDocument::Banding{100000, false, false}, PdfDocument::Banding{1, true, false},
              PdfDocument::Banding{3507, true, false}}) {
            doc.setBanding(banding);
            const GrayImage banded = doc.renderGray(page, 300);
            EXPECT_EQ(firstDifference(banded, whole), "none")
                << "page " << page << " rows " << banding.rows << " parallel " << banding.parallel;
        }
    }
}

// Gathers a page handed over band by band onto a canvas; rows no band reaches stay paper.
struct Gathered final : GrayBandSink {
    GrayImage image;
    bool begin(int64_t width, int64_t height, bool rotated) override {
        image = GrayImage::blank(width, height);
        image.rotated = rotated;
        return true;
    }
    bool band(const GrayImage& band, int64_t top) override {
        EXPECT_EQ(band.width, image.width);
        for (int64_t y = 0; y < band.height; ++y) std::copy_n(band.row(y), band.width, image.row(top + y));
        return true;
    }
};

TEST(PdfRender, APlacedPageIsTheSameDrawnWholeOrInBands) {
    // Shrunk onto a canvas at a fraction of a pixel: drawn whole on every core, or band after band by
    // a copy or by a document told to, the same bytes.
    PdfDocument doc(writeTempFile("busy-placed.pdf", tinyPdf({busyPage("/DeviceRGB"), busyPage("/DeviceCMYK")})));
    const CanvasPlacement at{2400, 3400, 0.913, 37.3, 51.7};
    for (int64_t page : {0, 1}) {
        doc.setBanding({});
        Gathered whole;
        ASSERT_TRUE(doc.renderPlacedBands(page, 300, at, whole));
        ASSERT_EQ(whole.image.width, 2400);
        ASSERT_EQ(whole.image.height, 3400);
        EXPECT_LT(meanGray(whole.image), 250.0);
        for (const PdfDocument::Banding banding :
             {PdfDocument::Banding{37, false, false}, PdfDocument::Banding{100000, false, false}}) {
            doc.setBanding(banding);
            Gathered banded;
            ASSERT_TRUE(doc.renderPlacedBands(page, 300, at, banded));
            EXPECT_EQ(firstDifference(banded.image, whole.image), "none")
                << "page " << page << " rows " << banding.rows;
        }
        doc.setBanding({});
        Gathered byCopy;
        ASSERT_TRUE(doc.openCopy()->renderPlacedBands(page, 300, at, byCopy));
        EXPECT_EQ(firstDifference(byCopy.image, whole.image), "none") << "page " << page << " by a copy";
    }
}

TEST(PdfRender, APlacedPageCoversThePixelsWhoseCentresItHolds) {
    // A page black all over, 2480 x 3508 pixels at 300 dpi, placed at 0.913 with its corner at
    // (37.3, 51.7): it ends at (2301.54, 3254.50), so columns 37 to 2301 and rows 52 to 3254 are the
    // page's, black, and the rest of the canvas is paper, in RGB as in gray, in bands as whole.
    PdfDocument doc(
        writeTempFile("black-placed.pdf", tinyPdf({{"0 0 595.28 841.89", {}, {}, "0 g 0 0 595.28 841.89 re f", {}}})));
    for (const PdfDocument::Banding banding :
         {PdfDocument::Banding{}, PdfDocument::Banding{37, false, false}, PdfDocument::Banding{0, true, true},
          PdfDocument::Banding{53, false, true}}) {
        doc.setBanding(banding);
        Gathered placed;
        ASSERT_TRUE(doc.renderPlacedBands(0, 300, {2400, 3400, 0.913, 37.3, 51.7}, placed));
        int64_t wrong = 0;
        for (int64_t y = 0; y < placed.image.height; ++y) {
            for (int64_t x = 0; x < placed.image.width; ++x) {
                const bool page = x >= 37 && x < 2302 && y >= 52 && y < 3255;
                wrong += placed.image.row(y)[x] != (page ? 0 : 255);
            }
        }
        EXPECT_EQ(wrong, 0) << "rows " << banding.rows << " rgb " << banding.alwaysRgb;
    }
}

TEST(PdfRender, SlantedEdgesAndLargeGlyphsAreNotShiftedByACut) {
    // Edges that are neither upright nor level, round joins and dashes, a clipped fan, and
    // glyphs from body text up to sizes filled as outlines rather than cached bitmaps.
    std::string content = "q 0 G 3 w 1 j 1 J [7 5] 0 d 40 100 m 300 700 l 560 120 l S Q";
    content += " q 0.6 g 100 300 m 250 820 400 100 520 640 c h f Q";
    content += " q 300 420 m 520 420 520 780 300 780 c h W n 0.2 G 0.8 w";
    for (int i = 0; i < 24; ++i) {
        content += " 300 420 m " + std::to_string(300 + 220 * std::cos(i * 0.13)) + " " +
            std::to_string(420 + 360 * std::sin(i * 0.13)) + " l";
    }
    content += " S Q";
    // Many small curved blobs: a shifted edge shows on only a few pixels of the many.
    for (int i = 0; i < 400; ++i) {
        const double x = 20 + (i * 37) % 550, yy = 20 + (i * 53) % 800;
        content += " " + std::to_string(x) + " " + std::to_string(yy) + " m " + std::to_string(x + 7.3) + " " +
            std::to_string(yy + 19.1) + " " + std::to_string(x + 17.7) + " " + std::to_string(yy - 3.9) + " " +
            std::to_string(x + 11.1) + " " + std::to_string(yy + 13.3) + " c h f";
    }
    content += " BT 0 g";
    double y = 60;
    for (const int size : {9, 14, 20, 28, 40, 60, 90}) {
        content += " /F1 " + std::to_string(size) + " Tf 1 0 0 1 30 " + std::to_string(y) + " Tm (Wavy sloped) Tj";
        y += size * 1.3;
    }
    // Glyphs above about 250 px at 600 dpi are filled as outlines; enough of them to show.
    for (int line = 0; line < 20; ++line) {
        content += " /F1 36 Tf 1 0 0 1 " + std::to_string(5 + line % 3) + " " + std::to_string(20 + line * 40.7) +
            " Tm (QUICK BROWN FOX JUMPS OVER) Tj";
    }
    content += " ET";
    PdfDocument doc(writeTempFile(
        "slanted.pdf",
        tinyPdf({{"0 0 595.28 841.89", {}, {}, content, {}}, {"0 0 841.89 595.28", {}, {}, content, {}}})));
    for (int64_t page : {0, 1}) {
        doc.setBanding({100000, false, false});
        const GrayImage whole = doc.renderGray(page, 600);
        EXPECT_LT(meanGray(whole), 250.0);
        for (const int rows : {1, 37, 128, 0}) {
            doc.setBanding({rows, true, false});
            EXPECT_EQ(firstDifference(doc.renderGray(page, 600), whole), "none") << "page " << page << " rows " << rows;
        }
    }
}

TEST(PdfRender, CmykImagesComeOutAsLightAsTheirRgbTwins) {
    // The same photo-like gradient, once as CMYK samples and once as the RGB they stand for
    // without colour management (R = 1 - min(1, C + K) and so on), over the whole page.
    const int n = 64;
    TinyImage cmyk = gradient("/DeviceCMYK", n), rgb{n, n, "/DeviceRGB", {}};
    for (size_t i = 0; i < cmyk.samples.size(); i += 4) {
        const int k = uint8_t(cmyk.samples[i + 3]);
        for (int c = 0; c < 3; ++c) {
            rgb.samples += char(255 - std::min(255, uint8_t(cmyk.samples[i + c]) + k));
        }
    }
    const std::string cover = "q 595.28 0 0 841.89 0 0 cm /Im0 Do Q";
    PdfDocument doc(writeTempFile(
        "cmyk.pdf",
        tinyPdf({{"0 0 595.28 841.89", {}, {}, cover, {cmyk}}, {"0 0 595.28 841.89", {}, {}, cover, {rgb}}})));
    const double fromCmyk = meanGray(doc.renderGray(0, 100));
    const double fromRgb = meanGray(doc.renderGray(1, 100));
    EXPECT_GT(fromRgb, 100.0);
    EXPECT_NEAR(fromCmyk, fromRgb, 3.0);
}

TEST(PdfRender, StraightGrayMatchesTheRgbPathForGrayAndRgbContent) {
    // Pages without CMYK images are drawn straight to gray, which must give what the RGB
    // path gives: exactly for flat colour and text, within rounding for scaled RGB images.
    PdfDocument doc(writeTempFile("paths.pdf", tinyPdf({busyPage("/DeviceRGB")})));
    const GrayImage gray = doc.renderGray(0, 150);
    doc.setBanding({0, true, true});
    const GrayImage viaRgb = doc.renderGray(0, 150);
    ASSERT_EQ(gray.pixels.size(), viaRgb.pixels.size());
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < gray.pixels.size(); ++i) {
        const int d = std::abs(int(gray.pixels[i]) - int(viaRgb.pixels[i]));
        differing += d != 0;
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, 2);
    EXPECT_LT(double(differing) / double(gray.pixels.size()), 0.05);
}

TEST(PdfRender, RenderingIntoAReusedImageKeepsItsStorage) {
    PdfDocument doc(writeTempFile("reuse.pdf",
                                  tinyPdf({busyPage("/DeviceRGB"),
                                           {"0 0 841.89 595.28", {}, {}, topLeftSquare(595.28), {}},
                                           {"0 0 300 400", {}, {}, "0 g 0 0 300 400 re f", {}}})));
    GrayImage page;
    doc.renderGrayInto(0, 200, page);
    const uint8_t* storage = page.pixels.data();
    for (int64_t index : {1, 2, 0}) {
        doc.renderGrayInto(index, 200, page);
        EXPECT_EQ(page.pixels.data(), storage) << index;
        const GrayImage fresh = doc.renderGray(index, 200);
        EXPECT_EQ(page.width, fresh.width);
        EXPECT_EQ(page.height, fresh.height);
        EXPECT_EQ(page.rotated, fresh.rotated);
        EXPECT_TRUE(std::equal(fresh.pixels.begin(), fresh.pixels.end(), page.pixels.begin())) << index;
    }
}

TEST(PdfRender, RendererMessagesGoToTheLogNotStderr) {
    std::vector<std::string> lines;
    testing::internal::CaptureStderr();
    {
        PdfDocument doc(
            writeTempFile("broken.pdf", tinyPdf({{"0 0 200 200", {}, {}, "0 g 10 10 50 50 re f /NoSuchImage Do", {}}})),
            [&](const std::string& line) { lines.push_back(line); });
        const GrayImage image = doc.renderGray(0, 72);
        EXPECT_EQ(image.row(170)[20], 0); // what could be drawn was drawn
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("pdf: ", 0), 0u) << line;
    }
}

} // namespace
} // namespace orlix::test
