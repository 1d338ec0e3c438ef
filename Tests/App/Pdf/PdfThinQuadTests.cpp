// The rule that keeps thin filled quadrilaterals on the page, on corners in device pixels: a rule
// thinner than a pixel becomes just over a pixel thick about its middle, keeping its length and
// slant; a speck becomes just over a pixel each way; anything a pixel or more across, or no convex
// quadrilateral, is left as it is.
#include "App/Pdf/PdfThinFills.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
        EXPECT_EQ(glue_thin_widen_quad(q.data()), thin ? 1 : 0);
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
        ASSERT_EQ(glue_thin_widen_quad(q.data()), 1);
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
        EXPECT_EQ(glue_thin_widen_quad(q.data()), 0) << c[0].x << " " << c[1].x << " " << c[2].y << " " << c[3].y;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::isnan(c[i].x) || q[i].x == c[i].x);
            EXPECT_EQ(q[i].y, c[i].y);
        }
    }
}

// ---- the device ----

// A device that writes down each filled path it is handed, command by command, and the path itself.
struct Recorder {
    fz_device super;
    std::vector<std::string>* commands;
    const fz_path** last;
};

std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", double(v));
    return text;
}

void recordFill(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix, fz_colorspace*, const float*,
                float, fz_color_params) {
    auto* r = reinterpret_cast<Recorder*>(dev);
    *r->last = path;
    static const fz_path_walker walker = {
        [](fz_context*, void* arg, float x, float y) {
            static_cast<std::vector<std::string>*>(arg)->push_back("m " + num(x) + " " + num(y));
        },
        [](fz_context*, void* arg, float x, float y) {
            static_cast<std::vector<std::string>*>(arg)->push_back("l " + num(x) + " " + num(y));
        },
        [](fz_context*, void* arg, float, float, float, float, float x, float y) {
            static_cast<std::vector<std::string>*>(arg)->push_back("c " + num(x) + " " + num(y));
        },
        [](fz_context*, void* arg) { static_cast<std::vector<std::string>*>(arg)->push_back("h"); },
        nullptr,
        nullptr,
        nullptr,
        [](fz_context*, void* arg, float x0, float y0, float x1, float y1) {
            static_cast<std::vector<std::string>*>(arg)->push_back("re " + num(x0) + " " + num(y0) + " " + num(x1) +
                                                                   " " + num(y1));
        },
    };
    fz_walk_path(ctx, path, &walker, r->commands);
}

struct DeviceRun {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    std::vector<std::string> commands;
    const fz_path* handedOn = nullptr;

    ~DeviceRun() { fz_drop_context(ctx); }

    // Fills `path` through the thin-fills device under `ctm`.
    void fill(fz_path* path, fz_matrix ctm) {
        auto* recorder = reinterpret_cast<Recorder*>(fz_new_device_of_size(ctx, sizeof(Recorder)));
        recorder->super.fill_path = recordFill;
        recorder->commands = &commands;
        recorder->last = &handedOn;
        fz_device* thin = glue_thin_new_device(ctx, &recorder->super);
        const float black = 0;
        fz_fill_path(ctx, thin, path, 0, ctm, fz_device_gray(ctx), &black, 1, fz_default_color_params);
        fz_close_device(ctx, thin);
        fz_drop_device(ctx, thin);
        fz_close_device(ctx, &recorder->super);
        fz_drop_device(ctx, &recorder->super);
    }
};

TEST(PdfThinFillsDevice, AThinRectangleDrawnUprightStaysARectangle) {
    // 600 dpi, y downwards on an A4 page, and the same turned a quarter for a landscape page: 0.01 pt
    // (0.083 px) becomes 1.01 px, 0.1212 pt, about the same middle.
    const float s = 600.0f / 72.0f;
    for (const fz_matrix ctm : {fz_make_matrix(s, 0, 0, -s, 0, 7016), fz_make_matrix(0, s, s, 0, 0, 0)}) {
        DeviceRun run;
        fz_path* path = fz_new_path(run.ctx);
        fz_rectto(run.ctx, path, 100, 200, 300, 200.01f);
        run.fill(path, ctm);
        ASSERT_EQ(run.commands.size(), 1u);
        float x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(run.commands[0].c_str(), "re %f %f %f %f", &x0, &y0, &x1, &y1), 4) << run.commands[0];
        EXPECT_NEAR(std::min(x0, x1), 100, 1e-3);
        EXPECT_NEAR(std::max(x0, x1), 300, 1e-3);
        EXPECT_NEAR(std::fabs(y1 - y0), ORLIX_PDF_MIN_LINE_PX / s, 1e-4);
        EXPECT_NEAR((y0 + y1) / 2, 200.005, 1e-4);
        fz_drop_path(run.ctx, path);
    }
}

TEST(PdfThinFillsDevice, OnlyThinQuadrilateralsAreRedrawn) {
    const float s = 600.0f / 72.0f;
    DeviceRun run;
    // A wide rectangle and a curve: the very path is handed on.
    fz_path* wide = fz_new_path(run.ctx);
    fz_rectto(run.ctx, wide, 100, 200, 300, 201);
    fz_moveto(run.ctx, wide, 10, 10);
    fz_curveto(run.ctx, wide, 20, 30, 40, 30, 50, 10);
    fz_closepath(run.ctx, wide);
    run.fill(wide, fz_make_matrix(s, 0, 0, -s, 0, 7016));
    EXPECT_EQ(run.handedOn, wide);
    // Turned 30 degrees: a thin rectangle becomes four corners, and the curve, a wide rectangle and
    // a second subpath that goes on from the closed curve's start are handed on as they were.
    fz_path* mixed = fz_new_path(run.ctx);
    fz_moveto(run.ctx, mixed, 10, 10);
    fz_curveto(run.ctx, mixed, 20, 30, 40, 30, 50, 10);
    fz_closepath(run.ctx, mixed);
    fz_lineto(run.ctx, mixed, 10, 60);
    fz_lineto(run.ctx, mixed, 30, 70);
    fz_rectto(run.ctx, mixed, 100, 200, 300, 200.01f);
    fz_rectto(run.ctx, mixed, 100, 300, 300, 310);
    run.commands.clear();
    run.fill(mixed, fz_concat(fz_rotate(30), fz_scale(s, s)));
    EXPECT_NE(run.handedOn, mixed);
    const std::vector<std::string> head = {"m 10.0000 10.0000", "c 50.0000 10.0000", "h",
                                           "m 10.0000 10.0000", "l 10.0000 60.0000", "l 30.0000 70.0000"};
    ASSERT_EQ(run.commands.size(), head.size() + 6);
    EXPECT_EQ(std::vector<std::string>(run.commands.begin(), run.commands.begin() + 6), head);
    EXPECT_EQ(run.commands[6].substr(0, 2), "m ");
    EXPECT_EQ(run.commands[7].substr(0, 2), "l ");
    EXPECT_EQ(run.commands[10], "h");
    EXPECT_EQ(run.commands[11], "re 100.0000 300.0000 300.0000 310.0000");
    fz_drop_path(run.ctx, wide);
    fz_drop_path(run.ctx, mixed);
}

} // namespace
} // namespace orlix::test
