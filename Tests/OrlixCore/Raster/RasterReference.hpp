// Plain, pixel-by-pixel forms of placement, stroke weighting and halftoning,
// written straight from the rules with no attention to speed. The fast engine
// must agree with them byte for byte.
#pragma once

#include "OrlixCore/Raster/BlueNoise.hpp"
#include "OrlixCore/Raster/Coarseness.hpp"
#include "OrlixCore/Raster/GrayImage.hpp"
#include "OrlixCore/Raster/PlaceMode.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "OrlixCore/Raster/Tone.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

namespace orlix::reference {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Offsets can be negative,
// when the image is wider or taller than the raster, so a plain floor(v + 0.5) would round those
// halves the other way.
inline int64_t roundAway(double v) { return static_cast<int64_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Returns W * L bytes, row after row, starting all white, so whatever the image does not reach
// needs no further work. Scale and offsets are worked out on the whole sheet and then moved into
// raster coordinates.
inline std::vector<uint8_t> place(const GrayImage& img, const CaptPage& page, PlaceMode mode, double marginMm) {
    const int64_t W = page.widthPx, L = page.lines, gw = img.width, gh = img.height;
    std::vector<uint8_t> canvas(static_cast<size_t>(W * L), 255);
    double s = 1;
    if (mode == PlaceMode::fit) {
        // The margin at each side is at least the paper's unprintable edge there.
        const double m = marginMm * 600 / 25.4;
        // What is left of the sheet beyond the raster. With a sheet 130 wide, a raster of 96 and
        // an origin of 17, the right edge is 130 - 96 - 17 = 17.
        const double left = page.originXPx(), right = page.paperWidthPx - page.widthPx - page.originXPx();
        const double top = page.originYPx(), bottom = page.paperHeightPx - page.lines - page.originYPx();
        const double mx = std::max({m, left, right}), my = std::max({m, top, bottom});
        // The larger edge is taken off both sides, so the image stays centred, and the 1.0 keeps
        // small images from being enlarged. An image 400 x 120 on a sheet of 130 x 120 with edges
        // 17 and 20 gets min(96 / 400, 80 / 120, 1) = 0.24.
        s = std::min({(page.paperWidthPx - 2 * mx) / gw, (page.paperHeightPx - 2 * my) / gh, 1.0});
    }
    // Centred on the sheet, then counted from the raster's first column. An image 150 wide at
    // scale 1 on a sheet of 130 with origin 17 gives -10 - 17 = -27, so raster column 0 shows
    // image column 27.
    const double offX = (page.paperWidthPx - gw * s) * 0.5 - page.originXPx();
    const double offY = (page.paperHeightPx - gh * s) * 0.5 - page.originYPx();
    auto src = [&](int64_t r, int64_t c) -> int64_t { return img.pixels[static_cast<size_t>(r * img.stride + c)]; };
    for (int64_t y = 0; y < L; ++y) {
        // At scale 1 pixels are copied whole. An image 95 wide on the 130 sheet has offX 0.5,
        // which rounds to 1 and leaves column 0 white; interpolating there would blend
        // neighbouring pixels instead.
        if (s == 1) {
            const int64_t ox = roundAway(offX), oy = roundAway(offY), sr = y - oy;
            if (sr < 0 || sr >= gh) continue;
            for (int64_t x = 0; x < W; ++x) {
                const int64_t sc = x - ox;
                if (sc >= 0 && sc < gw) canvas[y * W + x] = static_cast<uint8_t>(src(sr, sc));
            }
            continue;
        }
        // Maps the centre of the raster row to a source row; the halves turn pixel indexes into
        // centres and back. Positions less than one row outside the image are still drawn, from
        // its edge row.
        const double sy = (y + 0.5 - offY) / s - 0.5;
        if (sy <= -1 || sy >= gh) continue;
        int64_t y0 = static_cast<int64_t>(std::floor(sy)), y1 = y0 + 1;
        double fy = sy - y0;
        // Above the first row all weight goes to row 0. The weight has to be cleared along with
        // the index, or the old fraction would blend in the second row of the pair.
        if (y0 < 0) y0 = 0, fy = 0;
        if (y1 >= gh) y1 = gh - 1;
        // Weights are in 256ths and may reach 256 itself, which hands the whole value to the lower
        // row.
        const int64_t wy = roundAway(fy * 256);
        const int64_t xFrom = std::max<int64_t>(static_cast<int64_t>(std::floor(offX)), 0);
        const int64_t xTo = std::min<int64_t>(W, static_cast<int64_t>(std::ceil(s * gw + offX)));
        for (int64_t x = xFrom; x < xTo; ++x) {
            // Columns multiply by 1 / s where rows divide by s. The two can differ in the last bit
            // of a double, enough to tip a rounded weight, so they are not interchangeable in a
            // byte-for-byte comparison.
            const double sx = (x + 0.5 - offX) * (1 / s) - 0.5;
            if (sx <= -1 || sx >= gw) continue;
            int64_t x0 = static_cast<int64_t>(std::floor(sx));
            int64_t wx = roundAway((sx - x0) * 256);
            if (x0 < 0) x0 = 0, wx = 0;
            const int64_t x1 = x0 + 1 > gw - 1 ? gw - 1 : x0 + 1;
            const int64_t top = src(y0, x0) * (256 - wx) + src(y0, x1) * wx;
            const int64_t bottom = src(y1, x0) * (256 - wx) + src(y1, x1) * wx;
            // The two weightings together scale by 256 * 256 = 65536, so adding 32768 before the
            // shift rounds to nearest. Four white pixels give 255 * 65536 + 32768, which shifts
            // back to 255.
            canvas[y * W + x] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }
    return canvas;
}

// Weighs one row. Neighbours are read from the untouched page and results go to a copy, so a
// changed pixel never influences the next one and rows can be asked for in any order.
inline std::vector<uint8_t> weighRow(const std::vector<uint8_t>& gray, int64_t W, int64_t L, const Tone& tone,
                                     int64_t y) {
    std::vector<uint8_t> out(gray.begin() + y * W, gray.begin() + (y + 1) * W);
    const int64_t d = tone.darkness;
    if (d == 0) return out;
    // The share of pixels that may change: darkness 1 lets through table entries below 51,
    // darkness 5 those below 255. The sign only chooses between thickening and thinning.
    const int64_t w = std::llabs(d) * 51;
    // A neighbour off the page is absent rather than white: it is never ink, yet it counts as
    // paper when thinning.
    auto px = [&](int64_t yy, int64_t xx) -> std::optional<int64_t> {
        if (yy < 0 || yy >= L || xx < 0 || xx >= W) return std::nullopt;
        return gray[static_cast<size_t>(yy * W + xx)];
    };
    auto ink = [](std::optional<int64_t> v) { return v && *v <= 32; };
    auto paperOrAbsent = [&](std::optional<int64_t> v) { return !v || *v >= tone.whitePoint; };
    for (int64_t x = 0; x < W; ++x) {
        const int64_t v = gray[static_cast<size_t>(y * W + x)];
        const bool passes = BlueNoise::table[static_cast<size_t>((y % 32) * 32 + x % 32)] < w;
        if (!passes) continue;
        if (d > 0) {
            // Thickening blackens paper that has ink directly beside, above or below it; diagonal
            // neighbours do not count.
            if (v >= tone.whitePoint &&
                (ink(px(y, x - 1)) || ink(px(y, x + 1)) || ink(px(y - 1, x)) || ink(px(y + 1, x))))
                out[x] = 0;
        } else if (v <= 32) {
            const auto l = px(y, x - 1), r = px(y, x + 1), u = px(y - 1, x), b = px(y + 1, x);
            // The left or top end of a run needs one ink pixel behind it, the right or bottom end
            // two. So in a run of two the left pixel goes and the right one stays, and an isolated
            // pixel is kept.
            if ((paperOrAbsent(l) && ink(r)) || (paperOrAbsent(r) && ink(l) && ink(px(y, x - 2))) ||
                (paperOrAbsent(u) && ink(b)) || (paperOrAbsent(b) && ink(u) && ink(px(y - 2, x))))
                out[x] = 255;
        }
    }
    return out;
}

// Packs the page eight pixels to a byte, leftmost in the high bit, with a set bit for a dark
// pixel. The width must be a multiple of 8 and of the cell size, or bits and cells would run past
// the row.
inline std::vector<uint8_t> bits(const PlacedPage& page, const Tone& tone, Coarseness step) {
    const int64_t W = page.width(), L = page.lines(), k = step.cell, lineSize = W / 8;
    std::vector<uint8_t> out(static_cast<size_t>(L * lineSize), 0);
    auto set = [&](int64_t y, int64_t x) {
        out[static_cast<size_t>(y * lineSize + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    for (int64_t r = 0; r * k < L; ++r) {
        // The last band has fewer than k rows when the line count is not a multiple of k; the mean
        // below divides by k * n for that reason.
        const int64_t first = r * k, n = std::min(L, first + k) - first;
        std::vector<std::vector<uint8_t>> rows;
        for (int64_t i = 0; i < n; ++i) rows.push_back(weighRow(page.gray, W, L, tone, first + i));
        if (k == 1) {
            for (int64_t x = 0; x < W; ++x)
                if (BlueNoise::table[static_cast<size_t>((first % 32) * 32 + x % 32)] >= tone.curve[rows[0][x]])
                    set(first, x);
            continue;
        }
        for (int64_t c = 0; c * k < W; ++c) {
            int64_t sum = 0;
            for (int64_t i = 0; i < n; ++i)
                for (int64_t x = c * k; x < c * k + k; ++x) sum += tone.curve[rows[i][x]];
            const int64_t mean = sum / (k * n);
            // The threshold is looked up by cell number, not pixel position, so the pattern grows
            // with the cell. At cell size 4, pixels 8 to 11 all use table column 2.
            const bool cellBit = BlueNoise::table[static_cast<size_t>((r % 32) * 32 + c % 32)] >= mean;
            for (int64_t i = 0; i < n; ++i)
                for (int64_t x = c * k; x < c * k + k; ++x) {
                    const int64_t t = tone.curve[rows[i][x]];
                    bool b = cellBit;
                    // Unless the step takes cells whole, pure white and pure black pixels ignore
                    // the cell's decision, which keeps the edges of text from being smeared into
                    // blocks.
                    if (!step.whole && t == 255) b = false;
                    if (!step.whole && t == 0) b = true;
                    if (b) set(first + i, x);
                }
        }
    }
    return out;
}

// A page with text-like strokes and blocks, photo-like noise and the values at
// the edges of the ink and paper ranges, so every rule of the stroke weighting
// meets cases that fire and cases that just miss.
inline PlacedPage randomPage(int64_t width, int64_t lines, uint32_t seed) {
    std::mt19937 rng(seed);
    PlacedPage page;
    page.page = CaptPage{PaperKind::A4, width, lines, width + 100, lines + 100, 0, 0};
    page.gray.assign(static_cast<size_t>(width * lines), 255);
    // Both ends are included. The draws share one generator, so adding or reordering calls changes
    // every page made after them.
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    static constexpr uint8_t edges[] = {0, 31, 32, 33, 128, 245, 246, 247, 248, 254, 255};
    for (auto& v : page.gray) {
        // About seven pixels in ten stay paper; the rest are random, boundary or near-white
        // values.
        const int64_t kind = pick(0, 9);
        if (kind == 0) v = static_cast<uint8_t>(pick(0, 255));
        else if (kind == 1) v = edges[pick(0, 10)];
        else if (kind == 2) v = static_cast<uint8_t>(pick(247, 255));
    }
    // Roughly one stroke per 40 pixels, and at least one on the smallest page: 200 x 40 gets 201.
    const int64_t strokes = width * lines / 40 + 1;
    for (int64_t i = 0; i < strokes; ++i) {
        const int64_t x = pick(0, width - 1), y = pick(0, lines - 1);
        const int64_t w = pick(1, 6), h = pick(1, 6);
        // Runs past the ink limit of 32, so some strokes are just too light to count as ink.
        const uint8_t ink = static_cast<uint8_t>(pick(0, 40));
        for (int64_t yy = y; yy < std::min(lines, y + h); ++yy)
            for (int64_t xx = x; xx < std::min(width, x + w); ++xx)
                page.gray[static_cast<size_t>(yy * width + xx)] = ink;
    }
    return page;
}

} // namespace orlix::reference
