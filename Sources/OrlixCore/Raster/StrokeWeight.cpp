// Stroke weighting in blocks of 32 pixels (one period of the matrix). The
// rows and columns next to the page's edges, where neighbours are absent, go
// through a per-pixel form that checks bounds; everything else is branch-free.
#include "OrlixCore/Raster/StrokeWeight.hpp"

#include "OrlixCore/Raster/BlueNoise.hpp"
#include "OrlixCore/Raster/Simd.hpp"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace orlix::StrokeWeight {

namespace {

// Thickens or thins the strokes of one gray row by a pixel, reading the unweighted page and
// writing to a separate buffer. row() copies the row when no pixel in it can change and otherwise
// calls weigh(). That turns the darkness into a reach against the threshold matrix, then sends
// edge rows and the outer columns through Rule::pixel and the rest through block operations. Both
// paths must decide alike for the same pixel, or a seam would show where they meet, so a change to
// one belongs in the other.
struct Rule {
    const uint8_t* gray;
    int64_t width;
    int64_t lines;
    int64_t darkness;
    uint8_t whitePoint;
    uint8_t reach; // a pixel passes the noise where the matrix value is below this (255: everywhere)
    bool everywhere;

    // Value at (y, x), or -1 when that pixel lies beyond the page.
    int at(int64_t y, int64_t x) const {
        if (y < 0 || y >= lines || x < 0 || x >= width) return -1;
        return gray[y * width + x];
    }
    // An absent neighbour (-1) is never ink but does count as paper, so thinning treats the page's
    // edge as the edge of a stroke.
    static bool isInk(int v) { return v >= 0 && v <= ink; }
    bool paperOrAbsent(int v) const { return v < 0 || v >= whitePoint; }
    bool passes(int64_t y, int64_t x) const {
        return everywhere || BlueNoise::table[static_cast<size_t>((y & 31) * 32 + (x & 31))] < reach;
    }

    // One pixel with every neighbour looked up through bounds checks.
    uint8_t pixel(int64_t y, int64_t x) const {
        const int v = at(y, x);
        if (darkness > 0) {
            if (v >= whitePoint && passes(y, x) &&
                (isInk(at(y, x - 1)) || isInk(at(y, x + 1)) || isInk(at(y - 1, x)) || isInk(at(y + 1, x))))
                return 0;
        } else if (isInk(v) && passes(y, x)) {
            const int l = at(y, x - 1), r = at(y, x + 1), u = at(y - 1, x), d = at(y + 1, x);
            // The left or top end of a stroke goes when one ink pixel follows it, the right or
            // bottom end only when two precede it. In paper, ink, ink, paper the left pixel turns
            // white and the right one stays, because the pixel two to its left is paper. With a
            // symmetric test both would go and the stroke would vanish.
            if ((paperOrAbsent(l) && isInk(r)) || (paperOrAbsent(r) && isInk(l) && isInk(at(y, x - 2))) ||
                (paperOrAbsent(u) && isInk(d)) || (paperOrAbsent(d) && isInk(u) && isInk(at(y - 2, x))))
                return 255;
        }
        return static_cast<uint8_t>(v);
    }
};

} // namespace

// The row index is not checked here, so callers test y - 1 and y + 1 against the page first.
bool hasInk(const uint8_t* gray, int64_t width, int64_t y) { return simd::anyAtMost(gray + y * width, width, ink); }

void weigh(const uint8_t* gray, int64_t width, int64_t lines, const Tone& tone, int64_t y, uint8_t* out) {
    assert(tone.darkness != 0 && y >= 0 && y < lines);
    // Each darkness step adds 51 to the reach: -2 gives 102, so matrix values 0 to 101 pass. Step
    // 5 gives 255, which needs the separate flag because the strict compare would reject a matrix
    // value of 255.
    const int64_t w = std::llabs(tone.darkness) * 51;
    const Rule rule{gray,
                    width,
                    lines,
                    tone.darkness,
                    static_cast<uint8_t>(tone.whitePoint),
                    static_cast<uint8_t>(w > 255 ? 255 : w),
                    w >= 255};

    // Rows that lack a needed neighbour row take the careful path whole.
    if (y < 2 || y + 1 >= lines) {
        for (int64_t x = 0; x < width; ++x) out[x] = rule.pixel(y, x);
        return;
    }

    // Blocks [32, end) have every horizontal neighbour inside the row.
    int64_t end = 32;
    while (end + 33 <= width) end += 32;
    // The rightmost block also reads one pixel past itself, hence the 33 above. Width 65 is the
    // least that fits a block: it gives end = 64, and the block at 32 reads up to column 64.
    if (width < 65) end = 0;
    const int64_t head = end == 0 ? width : 32;
    for (int64_t x = 0; x < head; ++x) out[x] = rule.pixel(y, x);
    for (int64_t x = end == 0 ? width : end; x < width; ++x) out[x] = rule.pixel(y, x);
    if (end == 0) return;

    using namespace simd;
    uint8_t passes[32];
    const uint8_t* noise = &BlueNoise::table[static_cast<size_t>((y & 31) * 32)];
    // Blocks start at multiples of 32, the matrix period, so one mask serves the whole row.
    for (int i = 0; i < 32; ++i) passes[i] = rule.everywhere || noise[i] < rule.reach ? 0xFF : 0;
    const Block pass = load(passes);
    const Block inkV = splat(ink);
    const Block wpV = splat(rule.whitePoint);
    const uint8_t* c = gray + y * width;
    const uint8_t* up = c - width;
    const uint8_t* down = c + width;

    if (tone.darkness > 0) {
        for (int64_t x = 32; x < end; x += 32) {
            const Block v = load(c + x);
            const Block near = le(load(c + x - 1), inkV) | le(load(c + x + 1), inkV) | le(load(up + x), inkV) |
                le(load(down + x), inkV);
            const Block hit = ge(v, wpV) & near & pass;
            // Clearing the hit bytes gives 0, black; the thinning branch sets them to 255 instead.
            store(out + x, andNot(v, hit));
        }
    } else {
        const uint8_t* up2 = up - width;
        for (int64_t x = 32; x < end; x += 32) {
            const Block v = load(c + x);
            const Block l = load(c + x - 1), r = load(c + x + 1), u = load(up + x), d = load(down + x);
            const Block leftEnd = ge(l, wpV) & le(r, inkV);
            const Block rightEnd = ge(r, wpV) & le(l, inkV) & le(load(c + x - 2), inkV);
            const Block topEnd = ge(u, wpV) & le(d, inkV);
            const Block bottomEnd = ge(d, wpV) & le(u, inkV) & le(load(up2 + x), inkV);
            const Block hit = le(v, inkV) & pass & (leftEnd | rightEnd | topEnd | bottomEnd);
            store(out + x, v | hit);
        }
    }
}

void row(std::span<const uint8_t> gray, const PlacedPage& page, const Tone& tone, int64_t y, std::span<uint8_t> out) {
    const int64_t width = page.width(), lines = page.lines();
    assert(y >= 0 && y < lines);
    assert(static_cast<int64_t>(gray.size()) >= width * lines);
    assert(static_cast<int64_t>(out.size()) >= width);
    const uint8_t* g = gray.data();
    // Thickening blackens paper beside ink, which may lie in the row above or below. Thinning only
    // alters ink pixels, so row y alone decides.
    const bool changes = tone.darkness > 0
        ? hasInk(g, width, y) || (y > 0 && hasInk(g, width, y - 1)) || (y + 1 < lines && hasInk(g, width, y + 1))
        : tone.darkness < 0 && hasInk(g, width, y);
    if (changes) weigh(g, width, lines, tone, y, out.data());
    else std::memcpy(out.data(), g + y * width, static_cast<size_t>(width));
}

} // namespace orlix::StrokeWeight
