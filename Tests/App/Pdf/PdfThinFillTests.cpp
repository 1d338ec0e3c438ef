// Filled shapes thinner than a printer pixel leave ink: a rule filled as a rectangle 0.02 to 0.3 pt
// thick, level, upright or slanted, touches a pixel at every step along it, whatever its position,
// and however the page is cut into bands. Shapes a pixel or more across keep their size.
#include "App/Pdf/PdfDocument.hpp"
#include "FilledRules.hpp"
#include "TinyPdf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace orlix {
namespace {

using test::FilledRule;
using test::tinyPdf;
using test::writeTempFile;

bool dark(const GrayImage& image, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height && image.row(y)[x] < 128;
}

std::string a4(const std::string& content) { return tinyPdf({{"0 0 595.28 841.89", {}, {}, content, {}}}); }

TEST(PdfThinFill, EveryThinFilledRuleLeavesInkAlongItsWholeLength) {
    const std::vector<FilledRule> rules = test::filledRules();
    PdfDocument doc(writeTempFile("filled-rules.pdf", a4(test::filledRuleContent(rules))));
    doc.setBanding({100000, false, false});
    const GrayImage whole = doc.renderGray(0, 600);
    ASSERT_EQ(whole.height, 7016);
    const auto ink = [&](int64_t x, int64_t y) { return dark(whole, x, y); };
    std::printf("%s", test::lostRulesText(test::lostRules(rules, ink)).c_str());
    for (const FilledRule& r : rules) EXPECT_EQ(test::ruleGaps(r, ink), 0) << r.what;
    // Cut into bands (every level rule lies on a band of its own, upright ones cross many band
    // edges), the drawing is the same.
    for (const PdfDocument::Banding banding :
         {PdfDocument::Banding{test::bandRows, true, false}, PdfDocument::Banding{}}) {
        doc.setBanding(banding);
        const GrayImage banded = doc.renderGray(0, 600);
        EXPECT_TRUE(banded.pixels == whole.pixels) << "rows " << banding.rows;
    }
}

TEST(PdfThinFill, TheThinnestFillsAtBandEdgesComeOutTheSameInBands) {
    // Rules 0.0005 pt (0.004 pixel) thick lying just above and just below the edges of 37-row bands,
    // and across them: each band draws what it would draw of the whole page.
    std::vector<FilledRule> rules;
    const double offsets[] = {-0.003, -0.0015, 0, 0.0015, 0.003};
    // The page source anchors the page at the bitmap's bottom row: the 841.89 pt sheet is 7015.75
    // pixels high on a bitmap of 7016 rows, so its rows lie a quarter of a pixel lower.
    const double sheetOnBitmap = 7016 - test::sheetHeightPt * test::pxPerPt;
    for (int k = 0; k < 5; ++k) {
        const double y = test::bandRows * (20 + 3 * k) + offsets[k] - sheetOnBitmap;
        rules.push_back({0.0005, 400, y, 1200, y, test::RuleForm::rect, "level at row " + std::to_string(y)});
        const double x = 1500 + 40 * k + offsets[k];
        rules.push_back({0.0005, x, 500, x, 1400, test::RuleForm::rect, "upright at column " + std::to_string(x)});
    }
    PdfDocument doc(writeTempFile("thinnest-fills.pdf", a4(test::filledRuleContent(rules))));
    doc.setBanding({100000, false, false});
    const GrayImage whole = doc.renderGray(0, 600);
    for (const FilledRule& r : rules)
        EXPECT_EQ(test::ruleGaps(r, [&](int64_t x, int64_t y) { return dark(whole, x, y); }), 0) << r.what;
    doc.setBanding({test::bandRows, false, false});
    const GrayImage banded = doc.renderGray(0, 600);
    EXPECT_TRUE(banded.pixels == whole.pixels);
}

TEST(PdfThinFill, OnlyTheThinSubpathsOfAPathChange) {
    // One path of a circle (curves), a wide rectangle, a triangle, a second triangle going on from
    // where the first was closed, and a thin rule: the same pixels as the path without the rule,
    // together with the rule filled alone.
    const std::string circle = "300 500 m 300 555 255 600 200 600 c 145 600 100 555 100 500 c "
                               "100 445 145 400 200 400 c 255 400 300 445 300 500 c h ";
    const std::string others = circle + "350 400 120 80.3 re 100 200 m 200 200.4 l 150 300 l h 130 150 l 90 170 l ";
    const std::string thin = "120 700.02 300 0.05 re ";
    for (const char* fill : {"f", "f*"}) {
        SCOPED_TRACE(fill);
        PdfDocument doc(writeTempFile("subpaths.pdf",
                                      tinyPdf({{"0 0 595.28 841.89", {}, {}, "0 g " + others + thin + fill, {}},
                                               {"0 0 595.28 841.89", {}, {}, "0 g " + others + fill, {}},
                                               {"0 0 595.28 841.89", {}, {}, "0 g " + thin + fill, {}}})));
        const GrayImage together = doc.renderGray(0, 600), without = doc.renderGray(1, 600),
                        alone = doc.renderGray(2, 600);
        ASSERT_EQ(together.pixels.size(), without.pixels.size());
        int64_t differ = 0, rule = 0;
        for (size_t i = 0; i < together.pixels.size(); ++i) {
            differ += together.pixels[i] != std::min(without.pixels[i], alone.pixels[i]);
            rule += alone.pixels[i] < 128;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GE(rule, 2500); // 300 pt is 2500 pixels
    }
}

// Ink pixels across a level rule at column x, or an upright rule at row y.
int64_t thickness(const GrayImage& image, bool level, int64_t along, int64_t around) {
    int64_t n = 0;
    for (int64_t a = around - 12; a <= around + 12; ++a) n += level ? dark(image, along, a) : dark(image, a, along);
    return n;
}

TEST(PdfThinFill, FillsKeepTheirLengthAndThoseWiderThanAPixelTheirWidth) {
    // 1 pt is 8.33 pixels and 0.2 pt 1.67: placed anywhere they cover 8 or 9, and 1 or 2, pixels;
    // 0.05 pt (0.42 pixel) is widened to just over a pixel: 1 or 2.
    struct Case {
        double widthPt;
        std::set<int64_t> allowed;
    };
    const Case cases[] = {{1.0, {8, 9}}, {0.2, {1, 2}}, {0.05, {1, 2}}};
    const double offsets[] = {0, 0.1, 0.25, 0.5, 0.75, 0.9};
    const auto at = [&](size_t c, int k) { return 100 + 150 * double(c) + 12 * k + offsets[k] / test::pxPerPt; };
    std::string content = "0 g";
    for (size_t c = 0; c < 3; ++c) {
        const std::string w = std::to_string(cases[c].widthPt);
        for (int k = 0; k < 6; ++k) {
            const std::string p = std::to_string(at(c, k));
            // Level from x = 50.3 to 250.6 pt, upright from y = 500.3 to 700.6 pt.
            content += " 50.3 " + p + " 200.3 " + w + " re f " + p + " 500.3 " + w + " 200.3 re f";
        }
    }
    PdfDocument doc(writeTempFile("fill-widths.pdf", a4(content)));
    const GrayImage image = doc.renderGray(0, 600);
    std::set<std::pair<int64_t, int64_t>> levelEnds, uprightEnds;
    for (size_t c = 0; c < 3; ++c) {
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(std::to_string(cases[c].widthPt) + " pt, offset " + std::to_string(offsets[k]));
            const double mid = at(c, k) + cases[c].widthPt / 2;
            const auto row = int64_t((test::sheetHeightPt - mid) * test::pxPerPt);
            const auto column = int64_t(mid * test::pxPerPt);
            const int64_t across = thickness(image, true, int64_t(150 * test::pxPerPt), row);
            const int64_t down = thickness(image, false, int64_t((841.89 - 600) * test::pxPerPt), column);
            EXPECT_TRUE(cases[c].allowed.count(across)) << "level: " << across;
            EXPECT_TRUE(cases[c].allowed.count(down)) << "upright: " << down;
            // The first and last pixel along each rule, the same for every width.
            int64_t first = -1, last = -1;
            for (int64_t x = 0; x < image.width; ++x) {
                if (thickness(image, true, x, row) > 0) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            levelEnds.insert({first, last});
            first = last = -1;
            for (int64_t y = 0; y < 3000; ++y) { // above the level rules
                if (thickness(image, false, y, column) > 0) {
                    if (first < 0) first = y;
                    last = y;
                }
            }
            uprightEnds.insert({first, last});
        }
    }
    // 50.3 pt is 419.2 pixels and 250.6 pt 2088.3: the pixels whose centres lie between.
    EXPECT_EQ(levelEnds, (std::set<std::pair<int64_t, int64_t>>{{419, 2087}}));
    EXPECT_EQ(uprightEnds.size(), 1u);
}

TEST(PdfThinFill, ASpeckAndAThinWhiteRuleShow) {
    // A speck 0.05 pt square, and a white rule 0.05 pt thick across a black box: the white rule
    // paints over the box as a black one paints over paper.
    PdfDocument doc(writeTempFile(
        "speck.pdf", a4("0 g 100.02 700.03 0.05 0.05 re f 200 300 100 100 re f 1 g 210 350.04 80 0.05 re f")));
    const GrayImage image = doc.renderGray(0, 600);
    int64_t speck = 0;
    for (int64_t y = 1170; y < 1195; ++y) // the speck is near column 833.7, row 1182
        for (int64_t x = 820; x < 845; ++x) speck += dark(image, x, y);
    EXPECT_GE(speck, 1);
    EXPECT_LE(speck, 4);
    const auto row = int64_t((test::sheetHeightPt - 350.065) * test::pxPerPt);
    for (int64_t x = int64_t(212 * test::pxPerPt); x < int64_t(288 * test::pxPerPt); ++x) {
        bool white = false;
        for (int64_t y = row - 2; y <= row + 2; ++y) white = white || !dark(image, x, y);
        ASSERT_TRUE(white) << "column " << x;
    }
}

} // namespace
} // namespace orlix
