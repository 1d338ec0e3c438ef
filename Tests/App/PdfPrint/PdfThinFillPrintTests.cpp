// Filled shapes thinner than a printer pixel reach the paper: the sheet of thin filled rules printed
// into the test printer, at actual size and fitted inside the margin, whose decoded page must show a
// dot at every device-pixel step along every rule.
#include <gtest/gtest.h>

#include "App/Pdf/PdfDocument.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "Tests/App/Pdf/FilledRules.hpp"
#include "Tests/App/Pdf/TinyPdf.hpp"
#include "Tests/App/PdfPrint/OnePagePrint.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::FilledRule;

TEST(PdfThinFillPrint, EveryThinFilledRuleLeavesDotsAlongItsWholeLength) {
    const std::vector<FilledRule> rules = test::filledRules();
    PdfDocument pdf(test::writeTempFile(
        "filled-rules-print.pdf", test::tinyPdf({{"0 0 595.28 841.89", {}, {}, test::filledRuleContent(rules), {}}})));
    test::OnePagePrint run;
    ASSERT_TRUE(run.print(pdf));
    ASSERT_EQ(run.page().lines, CaptPage::A4.lines);
    // At actual size on A4, the sheet's drawing moves 113 columns left and 120 rows up.
    ASSERT_TRUE(run.logged("job: page 1/1 A4 actual "));
    const auto dot = [&](int64_t x, int64_t y) { return run.dot(x - 113, y - 120); };
    std::printf("%s", test::lostRulesText(test::lostRules(rules, dot)).c_str());
    for (const FilledRule& rule : rules) EXPECT_EQ(test::ruleGaps(rule, dot), 0) << rule.what;
}

TEST(PdfThinFillPrint, ThinFilledRulesStayUnbrokenOnAFittedPage) {
    // A bar along the top edge makes the sheet a page to fit: it is drawn at its fitted size, where
    // each rule is widened to just over a printer pixel, not drawn at its own size and resampled,
    // which broke a pixel-wide rule into dots where it fell between two rows or columns of the paper.
    std::vector<FilledRule> rules = test::filledRules();
    PdfDocument pdf(test::writeTempFile(
        "filled-rules-fitted.pdf",
        test::tinyPdf(
            {{"0 0 595.28 841.89", {}, {}, test::filledRuleContent(rules) + " 0 831.89 595.28 10 re f", {}}})));
    test::OnePagePrint run;
    ASSERT_TRUE(run.print(pdf));
    ASSERT_TRUE(run.logged("job: page 1/1 A4 fit "));
    // Where the sheet lands: shrunk into the 5 mm margin and centred on A4.
    GrayImage drawn; // the sheet's size as drawn at 600 dpi
    drawn.width = drawn.stride = 4961;
    drawn.height = 7016;
    const PlacedPage::Placement at = PlacedPage::placement(drawn, CaptPage::A4, PlaceMode::fit, 5.0);
    ASSERT_LT(at.scale, 0.96);
    for (FilledRule& rule : rules) {
        rule.x0 = at.x + at.scale * rule.x0;
        rule.y0 = at.y + at.scale * rule.y0;
        rule.x1 = at.x + at.scale * rule.x1;
        rule.y1 = at.y + at.scale * rule.y1;
    }
    const auto dot = [&](int64_t x, int64_t y) { return run.dot(x, y); };
    std::printf("%s", test::lostRulesText(test::lostRules(rules, dot)).c_str());
    for (const FilledRule& rule : rules) EXPECT_EQ(test::ruleGaps(rule, dot), 0) << rule.what;
}

} // namespace
} // namespace orlix
