// A test sheet of filled rules thinner than a printer pixel, the way table rules and \hrule are
// drawn: rectangles 0.02 to 0.3 pt thick, level, upright and slanted, each thickness at twelve
// sub-pixel offsets, and a count of the rules a drawing of it loses somewhere along their length.
#pragma once

#include "Hairlines.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orlix::test {

// How the file draws a rule.
enum class RuleForm {
    rect,      // x y w h re f
    polygon,   // m l l l h f
    turnedRect // q cm ... re f Q: a rectangle in a turned coordinate system
};

struct FilledRule {
    double thicknessPt;
    double x0, y0, x1, y1; // its centre line, device pixels at 600 dpi on the A4 sheet, y downwards
    RuleForm form;
    std::string what;
    bool level() const { return y0 == y1; }
    bool upright() const { return x0 == x1; }
};

inline constexpr double ruleThicknessesPt[] = {0.02, 0.05, 0.08, 0.1, 0.12, 0.2, 0.3};

// Each thickness in its own eighth of the sheet: twelve level rules 800 pixels long, each on its
// own 37-row band at a twelfth of a pixel further down than the last; twelve upright rules 400
// pixels long at twelfths of a pixel across; fourteen slanted rules 300 pixels long, from nearly
// level to nearly upright, half of them polygons and half turned rectangles.
inline std::vector<FilledRule> filledRules() {
    std::vector<FilledRule> rules;
    int region = 0;
    for (const double t : ruleThicknessesPt) {
        const std::string name = std::to_string(t).substr(0, 4) + " pt ";
        const double left = 300 + (region % 2) * 2150, top = 250 + (region / 2) * 1650;
        ++region;
        const double band = bandRows * std::ceil(top / bandRows);
        for (int k = 0; k < 12; ++k) {
            const double y = band + bandRows * k + k / 12.0;
            rules.push_back({t, left, y, left + 800, y, RuleForm::rect, name + "level at row " + std::to_string(y)});
        }
        for (int k = 0; k < 12; ++k) {
            const double x = left + 900 + 100 * k + k / 12.0;
            rules.push_back({t, x, top, x, top + 400, RuleForm::rect, name + "upright at column " + std::to_string(x)});
        }
        const double degrees[] = {2, 30, 45, 60, 88, 120, 150};
        for (int k = 0; k < 14; ++k) {
            const double a = degrees[k % 7] * M_PI / 180;
            const double cx = left + 160 + 300 * (k % 7) + 0.37 * k, cy = top + 650 + 350 * (k / 7) + 0.61 * k;
            const RuleForm form = k < 7 ? RuleForm::polygon : RuleForm::turnedRect;
            rules.push_back({t, cx - 150 * std::cos(a), cy - 150 * std::sin(a), cx + 150 * std::cos(a),
                             cy + 150 * std::sin(a), form,
                             name + "slanted " + std::to_string(int(degrees[k % 7])) + " degrees" +
                                 (form == RuleForm::polygon ? ", polygon" : ", turned rectangle")});
        }
    }
    return rules;
}

// The content stream filling `rules` in black on an A4 page.
inline std::string filledRuleContent(const std::vector<FilledRule>& rules) {
    std::string content = "0 g";
    const auto num = [](double v) { return " " + std::to_string(v); };
    for (const FilledRule& r : rules) {
        // The centre line in points, y upwards, and a unit vector along it and across it.
        const double ax = r.x0 / pxPerPt, ay = sheetHeightPt - r.y0 / pxPerPt;
        const double bx = r.x1 / pxPerPt, by = sheetHeightPt - r.y1 / pxPerPt;
        const double length = std::hypot(bx - ax, by - ay);
        const double ux = (bx - ax) / length, uy = (by - ay) / length;
        const double nx = -uy * r.thicknessPt / 2, ny = ux * r.thicknessPt / 2;
        switch (r.form) {
        case RuleForm::rect:
            content += num(std::min(ax, bx) - std::fabs(nx)) + num(std::min(ay, by) - std::fabs(ny)) +
                num(std::fabs(bx - ax) + 2 * std::fabs(nx)) + num(std::fabs(by - ay) + 2 * std::fabs(ny)) + " re f";
            break;
        case RuleForm::polygon:
            content += num(ax + nx) + num(ay + ny) + " m" + num(bx + nx) + num(by + ny) + " l" + num(bx - nx) +
                num(by - ny) + " l" + num(ax - nx) + num(ay - ny) + " l h f";
            break;
        case RuleForm::turnedRect:
            content += " q" + num(ux) + num(uy) + num(-uy) + num(ux) + num(ax) + num(ay) + " cm 0" +
                num(-r.thicknessPt / 2) + num(length) + num(r.thicknessPt) + " re f Q";
            break;
        }
    }
    return content;
}

// Steps along the rule pixel by pixel and counts the steps with no ink near its centre line.
inline int64_t ruleGaps(const FilledRule& r, const std::function<bool(int64_t x, int64_t y)>& ink) {
    return gapsAlong(Hairline{r.thicknessPt, r.x0, r.y0, r.x1, r.y1, r.what}, ink);
}

// Rules that leave a gap somewhere, per thickness and kind ("level", "upright", "slanted").
using LostRules = std::map<std::string, int>;

inline LostRules lostRules(const std::vector<FilledRule>& rules, const std::function<bool(int64_t x, int64_t y)>& ink) {
    LostRules lost;
    for (const FilledRule& r : rules) {
        const std::string key = std::to_string(r.thicknessPt).substr(0, 4) + " pt " +
            (r.level()         ? "level"
                 : r.upright() ? "upright"
                               : "slanted");
        lost[key] += ruleGaps(r, ink) > 0 ? 1 : 0;
    }
    return lost;
}

inline std::string lostRulesText(const LostRules& lost) {
    std::string text;
    for (const auto& [key, n] : lost) text += key + ": " + std::to_string(n) + " lost\n";
    return text;
}

} // namespace orlix::test
