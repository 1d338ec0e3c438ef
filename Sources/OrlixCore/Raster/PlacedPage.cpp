// Placement of a gray page on the printable raster: a plain row copy at scale 1,
// otherwise bilinear resampling with 8-bit weights. Every canvas byte is written
// exactly once (white where nothing of the page lands), so a reused canvas
// needs no separate clearing pass.
#include "OrlixCore/Raster/PlacedPage.hpp"

#include "OrlixCore/Raster/Rounding.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

// The 32-byte vectors below never cross a function boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace orlix {

namespace {

constexpr int64_t rowGrain = 16;

void fillWhite(uint8_t* p, int64_t n) {
    if (n > 0) std::memset(p, 255, static_cast<size_t>(n));
}

// Scale 1: each canvas row is white, a copied segment of one source row, white.
void placeCopy(const GrayImage& image, int64_t ox, int64_t oy, PlacedPage& out) {
    const int64_t width = out.width(), gw = image.width, gh = image.height;
    int64_t dst = 0, src = 0, count = 0;
    if (ox >= 0) {
        dst = ox;
        count = std::min(gw, width - ox);
    } else if (-ox < gw) {
        src = -ox;
        count = std::min(gw + ox, width);
    }
    if (count < 1) count = 0;
    uint8_t* canvas = out.gray.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, out.lines(), rowGrain), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t y = r.begin(); y < r.end(); ++y) {
            uint8_t* row = canvas + y * width;
            const int64_t sy = y - oy;
            if (sy < 0 || sy >= gh || count == 0) {
                fillWhite(row, width);
                continue;
            }
            fillWhite(row, dst);
            std::memcpy(row + dst, image.row(sy) + src, static_cast<size_t>(count));
            fillWhite(row + dst + count, width - dst - count);
        }
    });
}

// b[c] = s0[c] * w0 + s1[c] * w1 for c in [from, to): at most 255 x 256, so
// 16 bits hold it.
void blendRows(const uint8_t* s0, const uint8_t* s1, uint16_t w0, uint16_t w1, int64_t from, int64_t to, uint16_t* b) {
    using u8x16 = uint8_t __attribute__((vector_size(16)));
    using u16x16 = uint16_t __attribute__((vector_size(32)));
    const u16x16 v0 = u16x16{} + w0, v1 = u16x16{} + w1;
    int64_t c = from;
    for (; c + 16 <= to; c += 16) {
        u8x16 a, d;
        std::memcpy(&a, s0 + c, 16);
        std::memcpy(&d, s1 + c, 16);
        const u16x16 sum = __builtin_convertvector(a, u16x16) * v0 + __builtin_convertvector(d, u16x16) * v1;
        std::memcpy(b + c, &sum, sizeof sum);
    }
    for (; c < to; ++c) b[c] = static_cast<uint16_t>(s0[c] * w0 + s1[c] * w1);
}

// row[x] = (b[x0] (256 - wx) + b[x0 + 1] wx + 32768) >> 16 for x in [from, to),
// written as b[x0] 256 + (b[x0 + 1] - b[x0]) wx: one multiplication a pixel.
void resampleColumns(const uint16_t* b, const uint32_t* columns, int64_t from, int64_t to, uint8_t* row) {
    for (int64_t x = from; x < to; ++x) {
        const uint32_t col = columns[x];
        uint32_t pair; // b[x0] in the low half, b[x0 + 1] in the high half
        std::memcpy(&pair, b + (col >> 9), sizeof pair);
        const int32_t left = static_cast<int32_t>(pair & 0xFFFF), right = static_cast<int32_t>(pair >> 16);
        const int32_t wx = static_cast<int32_t>(col & 511);
        row[x] = static_cast<uint8_t>((left * 256 + (right - left) * wx + 32768) >> 16);
    }
}

using Geometry = PlacedPage::Placement;

// Scale and offsets of the image on the canvas (PlacedPage::placement).
Geometry geometryOf(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm) {
    const int64_t gw = image.width, gh = image.height;
    Geometry g;
    if (mode == PlaceMode::fit && gw > 0 && gh > 0) {
        const PlacedPage::FitMargins m = PlacedPage::fitMargins(page, fitMarginMm);
        g.scale = std::min({(static_cast<double>(page.paperWidthPx) - 2 * m.x) / static_cast<double>(gw),
                            (static_cast<double>(page.paperHeightPx) - 2 * m.y) / static_cast<double>(gh), 1.0});
    }
    g.empty = gw < 1 || gh < 1 || !(g.scale > 0.0);
    g.x = (static_cast<double>(page.paperWidthPx) - static_cast<double>(gw) * g.scale) * 0.5 -
        static_cast<double>(page.originXPx());
    g.y = (static_cast<double>(page.paperHeightPx) - static_cast<double>(gh) * g.scale) * 0.5 -
        static_cast<double>(page.originYPx());
    return g;
}

// The columns of a fitted page that take a resampled value, [from, to) (the rest are white), and the
// source columns their row blend needs, [span0, span1).
struct ColumnPlan {
    int64_t from = 0, to = 0;
    int64_t span0 = 0, span1 = 0;
    bool padded = false; // the span reaches the last source column: the blend carries one more entry
};

// Columns: the same source columns and weights serve every row. Writes each resampled column's left
// source column (shifted up by 9 bits) and right-hand weight into `columns`.
ColumnPlan planColumns(int64_t gw, int64_t width, const Geometry& g, std::vector<uint32_t>& columns) {
    assert(gw < (int64_t{1} << 23));
    const double s = g.scale, offX = g.x;
    const double inv = 1.0 / s;
    const int64_t xs = static_cast<int64_t>(std::max(std::floor(offX), 0.0));
    const int64_t xe =
        static_cast<int64_t>(std::min(static_cast<double>(width), std::ceil(s * static_cast<double>(gw) + offX)));
    columns.resize(static_cast<size_t>(width));
    int64_t xa = xe, xb = xe; // the columns that take a resampled value: sx runs upwards with x
    for (int64_t x = xs; x < xe; ++x) {
        const double sx = (static_cast<double>(x) + 0.5 - offX) * inv - 0.5;
        if (sx <= -1.0 || sx >= static_cast<double>(gw)) {
            if (xa < xe) {
                xb = x;
                break;
            }
            continue;
        }
        if (xa == xe) xa = x;
        int64_t c0 = static_cast<int64_t>(std::floor(sx));
        int64_t wx = roundHalfAway((sx - static_cast<double>(c0)) * 256.0);
        if (c0 < 0) {
            c0 = 0;
            wx = 0;
        }
        columns[static_cast<size_t>(x)] = static_cast<uint32_t>(c0 << 9 | wx);
    }
    ColumnPlan plan;
    plan.from = xa;
    plan.to = xb;
    // The right-hand column of the last source column is itself: the blended
    // row carries one more entry, a copy of its last, so x0 + 1 is always readable.
    plan.span0 = xa < xb ? columns[static_cast<size_t>(xa)] >> 9 : 0;
    plan.span1 = xa < xb ? std::min<int64_t>((columns[static_cast<size_t>(xb - 1)] >> 9) + 2, gw) : 0;
    plan.padded = plan.span1 == gw;
    return plan;
}

// Canvas row y of a fitted page, through the blend buffer `b` (at least gw + 16 entries).
void resampleRow(const GrayImage& image, const Geometry& g, const ColumnPlan& plan, const uint32_t* columns, int64_t y,
                 uint16_t* b, uint8_t* row, int64_t width) {
    const int64_t gw = image.width, gh = image.height;
    const double sy = (static_cast<double>(y) + 0.5 - g.y) / g.scale - 0.5;
    if (sy <= -1.0 || sy >= static_cast<double>(gh) || plan.from >= plan.to) {
        fillWhite(row, width);
        return;
    }
    int64_t y0 = static_cast<int64_t>(std::floor(sy));
    int64_t y1 = y0 + 1;
    double fy = sy - static_cast<double>(y0);
    if (y0 < 0) {
        y0 = 0;
        fy = 0.0;
    }
    if (y1 >= gh) y1 = gh - 1;
    const auto wy = static_cast<uint16_t>(roundHalfAway(fy * 256.0));
    // Rows first, then columns: the sum of the four weighted pixels is the
    // same integer either way, and the row blend runs over whole vectors.
    blendRows(image.row(y0), image.row(y1), static_cast<uint16_t>(256 - wy), wy, plan.span0, plan.span1, b);
    if (plan.padded) b[gw] = b[gw - 1];
    fillWhite(row, plan.from);
    resampleColumns(b, columns, plan.from, plan.to, row);
    fillWhite(row + plan.to, width - plan.to);
}

} // namespace

PlacedPage::Window PlacedPage::actualWindow(const GrayImage& image, const CaptPage& page) {
    const Geometry g = geometryOf(image, page, PlaceMode::actual, 0.0);
    // The offsets placeCopy uses: canvas column x shows image column x - ox, canvas row y image row y - oy.
    const int64_t ox = roundHalfAway(g.x), oy = roundHalfAway(g.y);
    return Window{std::max<int64_t>(0, -ox), std::max<int64_t>(0, -oy), std::min(image.width, page.widthPx - ox),
                  std::min(image.height, page.lines - oy)};
}

std::optional<Placer::Offsets> Placer::windowOffsets(const GrayImage& shape, const CaptPage& page, PlaceMode mode,
                                                     double fitMarginMm) {
    const Geometry g = geometryOf(shape, page, mode, fitMarginMm);
    if (g.empty || g.scale != 1.0) return std::nullopt;
    const int64_t ox = roundHalfAway(g.x), oy = roundHalfAway(g.y);
    // The copy of placeCopy with no white columns: from source column -ox, the whole width.
    if (ox > 0 || shape.width + ox < page.widthPx) return std::nullopt;
    return Offsets{ox, oy};
}

bool Placer::window(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm,
                    std::vector<const uint8_t*>& rows) {
    const std::optional<Offsets> o = windowOffsets(image, page, mode, fitMarginMm);
    if (!o) return false;
    rows.resize(static_cast<size_t>(page.lines));
    for (int64_t y = 0; y < page.lines; ++y) {
        const int64_t sy = y - o->y;
        rows[static_cast<size_t>(y)] = sy < 0 || sy >= image.height ? nullptr : image.row(sy) - o->x;
    }
    return true;
}

struct Placer::Blends {
    tbb::enumerable_thread_specific<std::vector<uint16_t>> each;
};

Placer::Placer() : blend_(std::make_unique<Blends>()) {}
Placer::~Placer() = default;
Placer::Placer(Placer&&) noexcept = default;
Placer& Placer::operator=(Placer&&) noexcept = default;

void Placer::place(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm, PlacedPage& out) {
    place(image, page, geometryOf(image, page, mode, fitMarginMm), out);
}

void Placer::place(const GrayImage& image, const CaptPage& page, const PlacedPage::Placement& g, PlacedPage& out) {
    out.page = page;
    const int64_t width = page.widthPx, lines = page.lines;
    out.gray.resize(static_cast<size_t>(width * lines));
    assert(image.stride >= image.width && static_cast<int64_t>(image.pixels.size()) >= image.stride * image.height);

    if (g.empty || image.width < 1 || image.height < 1 || !(g.scale > 0.0)) {
        fillWhite(out.gray.data(), width * lines);
        return;
    }
    if (g.scale == 1.0) {
        placeCopy(image, roundHalfAway(g.x), roundHalfAway(g.y), out);
        return;
    }
    const ColumnPlan plan = planColumns(image.width, width, g, columns_);
    uint8_t* canvas = out.gray.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, lines, rowGrain), [&](const tbb::blocked_range<int64_t>& r) {
        std::vector<uint16_t>& blend = blend_->each.local();
        if (static_cast<int64_t>(blend.size()) < image.width + 16) blend.resize(static_cast<size_t>(image.width + 16));
        for (int64_t y = r.begin(); y < r.end(); ++y)
            resampleRow(image, g, plan, columns_.data(), y, blend.data(), canvas + y * width, width);
    });
}

PlacedPage PlacedPage::place(const GrayImage& image, const CaptPage& page, PlaceMode mode, double fitMarginMm) {
    return place(image, page, geometryOf(image, page, mode, fitMarginMm));
}

PlacedPage PlacedPage::place(const GrayImage& image, const CaptPage& page, const Placement& placement) {
    Placer placer;
    PlacedPage out;
    placer.place(image, page, placement, out);
    return out;
}

PlacedPage::Placement PlacedPage::placement(const GrayImage& image, const CaptPage& page, PlaceMode mode,
                                            double fitMarginMm) {
    return geometryOf(image, page, mode, fitMarginMm);
}

PlacedPage::FitMargins PlacedPage::fitMargins(const CaptPage& page, double fitMarginMm) {
    const double asked = fitMarginMm * 600.0 / 25.4;
    // The printable raster need not sit in the middle of the sheet (B5 leaves 117 pixels on the left
    // and 118 on the right); a page centred on the sheet keeps clear of the wider side.
    const int64_t sides = std::max(page.originXPx(), page.paperWidthPx - page.widthPx - page.originXPx());
    const int64_t ends = std::max(page.originYPx(), page.paperHeightPx - page.lines - page.originYPx());
    // std::max keeps a margin that is not a number, which leaves nothing to place.
    return FitMargins{std::max(asked, static_cast<double>(sides)), std::max(asked, static_cast<double>(ends))};
}

} // namespace orlix
