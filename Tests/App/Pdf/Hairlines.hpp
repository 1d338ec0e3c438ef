// A test sheet of strokes thinner than a printer pixel (widths 0, 0.05, 0.1 and 0.2 pt) at several
// angles and positions, some on the edges of 37-row drawing bands, and a check that a drawing of it
// leaves ink at every device-pixel step along each stroke.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orlix::test {

struct Hairline {
    double widthPt;
    double x0, y0, x1, y1; // device pixels at 600 dpi on the A4 sheet, y downwards
    std::string what;
};

inline constexpr double sheetHeightPt = 841.89;
inline constexpr double pxPerPt = 600.0 / 72.0;
inline constexpr int bandRows = 37; // the band height the tests cut the sheet into

// Four widths, each in its own quarter of the sheet: level lines at fractions of a pixel and on
// band edges, upright lines at fractions of a pixel, slanted lines from nearly level to nearly upright.
inline std::vector<Hairline> hairlines() {
    std::vector<Hairline> lines;
    const double widths[] = {0, 0.05, 0.1, 0.2};
    for (int i = 0; i < 4; ++i) {
        const double w = widths[i];
        const std::string name = std::to_string(w).substr(0, 4) + " pt ";
        const double left = 500 + (i % 2) * 2000, top = 600 + (i / 2) * 3000; // pixels
        // Level: on a band edge, half a pixel either side of one, and at other fractions.
        const double band = bandRows * std::floor((top + 40) / bandRows);
        const double levels[] = {band,
                                 band + 0.5 + 3 * bandRows,
                                 band - 0.5 + 6 * bandRows,
                                 band + 0.25 + 9 * bandRows,
                                 band + 0.75 + 12 * bandRows,
                                 band + 0.1 + 15 * bandRows};
        for (const double y : levels)
            lines.push_back({w, left, y, left + 800, y, name + "level at row " + std::to_string(y)});
        const double uprights[] = {0, 0.1, 0.25, 0.5, 0.75, 0.9};
        for (int k = 0; k < 6; ++k) {
            const double x = left + 900 + 60 * k + uprights[k];
            lines.push_back({w, x, top, x, top + 800, name + "upright at column " + std::to_string(x)});
        }
        const double degrees[] = {2, 30, 45, 60, 88, 120, 150};
        for (int k = 0; k < 7; ++k) {
            const double a = degrees[k] * M_PI / 180, cx = left + 700 + 0.37 * k, cy = top + 1500 + 0.61 * k;
            lines.push_back({w, cx - 500 * std::cos(a), cy - 500 * std::sin(a), cx + 500 * std::cos(a),
                             cy + 500 * std::sin(a), name + "slanted " + std::to_string(int(degrees[k])) + " degrees"});
        }
    }
    return lines;
}

// The content stream drawing `lines` in black on an A4 page.
inline std::string hairlineContent(const std::vector<Hairline>& lines) {
    std::string content = "0 G 0 J";
    const auto pt = [](double v) { return std::to_string(v / pxPerPt); };
    const auto ptY = [](double v) { return std::to_string(sheetHeightPt - v / pxPerPt); };
    for (const Hairline& l : lines)
        content += " " + std::to_string(l.widthPt) + " w " + pt(l.x0) + " " + ptY(l.y0) + " m " + pt(l.x1) + " " +
            ptY(l.y1) + " l S";
    return content;
}

// Steps one device pixel at a time along the line's longer axis (its last few pixels at each end
// left out) and counts the steps with no ink within two pixels of the line's centre across it.
inline int64_t gapsAlong(const Hairline& l, const std::function<bool(int64_t x, int64_t y)>& ink) {
    const double dx = l.x1 - l.x0, dy = l.y1 - l.y0;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const double from = alongX ? std::min(l.x0, l.x1) : std::min(l.y0, l.y1);
    const double to = alongX ? std::max(l.x0, l.x1) : std::max(l.y0, l.y1);
    int64_t gaps = 0;
    for (int64_t t = int64_t(std::ceil(from)) + 3; t < int64_t(std::floor(to)) - 3; ++t) {
        const double centre = double(t) + 0.5;
        const double across = alongX ? l.y0 + (centre - l.x0) * dy / dx : l.x0 + (centre - l.y0) * dx / dy;
        bool found = false;
        for (int64_t a = int64_t(std::floor(across)) - 2; a <= int64_t(std::floor(across)) + 2 && !found; ++a)
            found = alongX ? ink(t, a) : ink(a, t);
        gaps += !found;
    }
    return gaps;
}

} // namespace orlix::test
