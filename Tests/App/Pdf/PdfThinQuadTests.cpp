// The rule that keeps thin filled quadrilaterals on the page, on corners in device pixels: a rule
// thinner than a pixel becomes just over a pixel thick about its middle, keeping its length and
// slant; a speck becomes just over a pixel each way; anything a pixel or more across, or no convex
// quadrilateral, is left as it is.
#include "App/Pdf/PdfThinFills.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace orlix::test {
namespace {

using Quad = std::array<fz_point, 4>;

// The quadrilateral's extent across the direction of the side q0 q1, and along it.
double across(const Quad& q) {
    const double ux = q[1].x - q[0].x, uy = q[1].y - q[0].y, len = std::hypot(ux, uy);
    double lo = 1e30, hi = -1e30;
    for (const fz_point& p : q) {
        const double t = ((p.x - q[0].x) * -uy + (p.y - q[0].y) * ux) / len;
        lo = std::min(lo, t), hi = std::max(hi, t);
    }
    return hi - lo;
}

double along(const Quad& q) {
    const double ux = q[1].x - q[0].x, uy = q[1].y - q[0].y, len = std::hypot(ux, uy);
    double lo = 1e30, hi = -1e30;
    for (const fz_point& p : q) {
        const double t = ((p.x - q[0].x) * ux + (p.y - q[0].y) * uy) / len;
        lo = std::min(lo, t), hi = std::max(hi, t);
    }
    return hi - lo;
}

fz_point centre(const Quad& q) {
    return {(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
}

// A rectangle of `length` by `thickness` pixels centred on (cx, cy), its long sides at `degrees`.
Quad rule(double cx, double cy, double length, double thickness, double degrees) {
    const double a = degrees * M_PI / 180, ux = std::cos(a), uy = std::sin(a), nx = -uy, ny = ux;
    const double l = length / 2, t = thickness / 2;
    const auto at = [&](double s, double n) {
        return fz_point{float(cx + s * ux + n * nx), float(cy + s * uy + n * ny)};
    };
    return {at(-l, -t), at(l, -t), at(l, t), at(-l, t)};
}

TEST(PdfThinQuad, ThinRulesBecomeJustOverAPixelThickAboutTheirMiddle) {
    struct Case {
        std::string name;
        Quad q;
        double across, along; // after the rule
    };
    const double w = ORLIX_PDF_MIN_LINE_PX;
    const Case cases[] = {
        {"level 0.1 px", rule(100.3, 40.25, 800, 0.1, 0), w, 800},
        {"upright 0.42 px", rule(100.3, 40.25, 400, 0.42, 90), w, 400},
        {"slanted 30 degrees, 0.05 px", rule(500, 500, 300, 0.05, 30), w, 300},
        {"slanted 88 degrees, 0.99 px", rule(500, 500, 300, 0.99, 88), w, 300},
        {"no thickness at all", rule(500, 500, 300, 0, 45), w, 300},
        {"speck 0.3 by 0.2 px", rule(10.1, 10.7, 0.3, 0.2, 0), w, w},
        {"short dash 0.5 px long", rule(10.1, 10.7, 0.5, 3, 0), 3, w},
        {"1.02 px: as it is", rule(100, 100, 50, 1.02, 0), 1.02, 50},
        {"1.67 px: as it is", rule(100, 100, 50, 1.67, 0), 1.67, 50},
        {"8.3 px: as it is", rule(100, 100, 50, 8.3, 120), 8.3, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quad q = c.q;
        const bool thin = across(c.q) < w - 1e-4 || along(c.q) < w - 1e-4;
        EXPECT_EQ(glue_widen_thin_quad(q.data()), thin ? 1 : 0);
        EXPECT_NEAR(across(q), c.across, 1e-3);
        EXPECT_NEAR(along(q), c.along, 1e-3);
        EXPECT_NEAR(centre(q).x, centre(c.q).x, 1e-3);
        EXPECT_NEAR(centre(q).y, centre(c.q).y, 1e-3);
        if (!thin) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(q[i].x, c.q[i].x);
                EXPECT_EQ(q[i].y, c.q[i].y);
            }
        }
    }
}

TEST(PdfThinQuad, ALevelRuleHoldsOneOrTwoRowsOfCentresWhereverItLies) {
    // A 0.1 px level rule at every hundredth of a pixel: the rows whose centres it holds.
    for (int i = 0; i < 100; ++i) {
        const double y = 40 + i / 100.0;
        Quad q = rule(100, y, 800, 0.1, 0);
        ASSERT_EQ(glue_widen_thin_quad(q.data()), 1);
        const double top = std::min(q[0].y, q[3].y), bottom = std::max(q[0].y, q[3].y);
        int rows = 0;
        for (int r = 35; r < 45; ++r) rows += top < r + 0.5 && r + 0.5 < bottom;
        EXPECT_GE(rows, 1) << y;
        EXPECT_LE(rows, 2) << y;
        // Level edges stay level: a fast path may fill it as an upright rectangle.
        EXPECT_EQ(q[0].y, q[1].y);
        EXPECT_EQ(q[2].y, q[3].y);
        EXPECT_EQ(q[0].x, q[3].x);
        EXPECT_EQ(q[1].x, q[2].x);
    }
}

TEST(PdfThinQuad, WhatIsNoConvexQuadrilateralIsLeftAlone) {
    const Quad cases[] = {
        {fz_point{0, 0}, fz_point{10, 0.1f}, fz_point{0, 0.2f}, fz_point{10, 0}}, // crossed, a bow tie
        {fz_point{0, 0}, fz_point{10, 0}, fz_point{5, 0.05f}, fz_point{5, 0.5f}}, // a dart: one corner turned in
        {fz_point{5, 5}, fz_point{5, 5}, fz_point{5, 5}, fz_point{5, 5}},         // a point
        {fz_point{NAN, 0}, fz_point{10, 0}, fz_point{10, 0.1f}, fz_point{0, 0.1f}},
        {fz_point{0, 0}, fz_point{INFINITY, 0}, fz_point{10, 0.1f}, fz_point{0, 0.1f}},
    };
    for (const Quad& c : cases) {
        Quad q = c;
        EXPECT_EQ(glue_widen_thin_quad(q.data()), 0) << c[0].x << " " << c[1].x << " " << c[2].y << " " << c[3].y;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isnan(c[i].x) || q[i].x == c[i].x);
            EXPECT_EQ(q[i].y, c[i].y);
        }
    }
}

} // namespace
} // namespace orlix::test
