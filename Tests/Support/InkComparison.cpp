/*
 * Measures how much ink of a reference drawing has no printed dot close by, and loads such
 * drawings from binary PGM data. The drawing is placed on the whole paper sheet, and the printed
 * raster is shifted by the paper's origin, so both share sheet coordinates. Printed dots are first
 * widened along their rows into a map. Each dark drawing pixel then searches that map up and down,
 * and its result is tallied per block. A second pass turns the tallies into the totals that the
 * text form reports.
 */
#include "Tests/Support/InkComparison.hpp"

#include "OrlixCore/Raster/PlacedPage.hpp"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <vector>

namespace orlix {

std::string InkLoss::text() const {
    std::string t = std::to_string(missingBlocks) + " of " + std::to_string(inkBlocks) + " ink blocks missing, " +
        std::to_string(lostPixels) + " ink pixels lost";
    // The corner stays at -1 until a block is missing, so pages without one leave this part out.
    if (firstX >= 0) t += ", first block at (" + std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
    return t;
}

namespace {

// For every sheet pixel: 1 when the printed raster has a dot within `reach` columns on the same row.
std::vector<uint8_t> dotsNearInRows(const PrintedPage& printed, const CaptPage& paper, int64_t reach) {
    // Widening along rows here and searching along columns in inkLost together cover a square
    // around each dot, 7 x 7 pixels for a reach of 3.
    const int64_t sw = paper.paperWidthPx, sh = paper.paperHeightPx;
    const int64_t ox = paper.originXPx(), oy = paper.originYPx();
    const int64_t width = printed.lineSize * 8;
    std::vector<uint8_t> near(static_cast<size_t>(sw * sh), 0);
    for (int64_t y = 0; y < printed.lines; ++y) {
        const int64_t sy = y + oy;
        if (sy < 0 || sy >= sh) continue;
        const uint8_t* bits = printed.raster.data() + y * printed.lineSize;
        uint8_t* out = near.data() + sy * sw;
        for (int64_t x = 0; x < width; ++x) {
            // The leftmost pixel is the byte's high bit: x = 10 tests byte 1 with mask 0x20.
            if (!(bits[x / 8] & (0x80 >> (x % 8)))) continue;
            // Clipped to the sheet so the marks stay in their own row: a dot at sheet column 1
            // with reach 3 marks columns 0 to 4.
            const int64_t from = std::max<int64_t>(0, x + ox - reach), to = std::min(sw - 1, x + ox + reach);
            for (int64_t sx = from; sx <= to; ++sx) out[sx] = 1;
        }
    }
    return near;
}

} // namespace

InkLoss inkLost(const GrayImage& drawing, const PrintedPage& printed, const CaptPage& paper, PlaceMode mode,
                double fitMarginMm, const InkCompare& how) {
    // Dots are mapped to the sheet by the origin alone, without scaling, so the raster must match
    // the printable area exactly.
    assert(printed.lineSize * 8 == paper.widthPx && printed.lines == paper.lines);
    // The drawing placed as the renderer placed the page, on a "printable area" as large as the sheet.
    CaptPage sheet = paper;
    sheet.widthPx = paper.paperWidthPx;
    sheet.lines = paper.paperHeightPx;
    // Computed against the real paper, because fitting to the full sheet could give another size
    // or position; only the result is then shifted by the origin.
    PlacedPage::Placement where = PlacedPage::placement(drawing, paper, mode, fitMarginMm);
    where.x += static_cast<double>(paper.originXPx());
    where.y += static_cast<double>(paper.originYPx());
    const PlacedPage onSheet = PlacedPage::place(drawing, sheet, where);
    const std::vector<uint8_t> near = dotsNearInRows(printed, paper, how.reach);

    const int64_t sw = sheet.widthPx, sh = sheet.lines;
    // Rounded up so that a partial block at the right or bottom edge counts: a width of 4961 gives
    // 78 blocks, the last 33 pixels wide.
    const int64_t bw = (sw + InkLoss::block - 1) / InkLoss::block, bh = (sh + InkLoss::block - 1) / InkLoss::block;
    std::vector<int64_t> ink(static_cast<size_t>(bw * bh), 0), lost(static_cast<size_t>(bw * bh), 0);
    InkLoss result;
    for (int64_t y = 0; y < sh; ++y) {
        const uint8_t* row = onSheet.gray.data() + y * sw;
        for (int64_t x = 0; x < sw; ++x) {
            if (row[x] >= how.inkBelow) continue;
            const size_t b = static_cast<size_t>((y / InkLoss::block) * bw + x / InkLoss::block);
            ++ink[b];
            bool dot = false;
            // Only rows are searched, as the map already holds the reach in columns. The search
            // ends at the first dot.
            for (int64_t ny = std::max<int64_t>(0, y - how.reach); ny <= std::min(sh - 1, y + how.reach) && !dot; ++ny)
                dot = near[static_cast<size_t>(ny * sw + x)] != 0;
            if (!dot) {
                ++lost[b];
                ++result.lostPixels;
            }
        }
    }
    for (int64_t by = 0; by < bh; ++by) {
        for (int64_t bx = 0; bx < bw; ++bx) {
            const size_t b = static_cast<size_t>(by * bw + bx);
            if (ink[b] == 0) continue;
            ++result.inkBlocks;
            // Blocks below the threshold still add to lostPixels, so a result can show lost pixels
            // and no missing block.
            if (lost[b] >= how.minLost) {
                // Blocks are visited row by row, so the first one is the leftmost in the topmost
                // row that has any missing.
                if (result.missingBlocks++ == 0) {
                    result.firstX = bx * InkLoss::block;
                    result.firstY = by * InkLoss::block;
                }
            }
        }
    }
    return result;
}

GrayImage readPgm(std::FILE* in) {
    // The header: "P5", width, height and 255, separated by blanks, with # comment lines between.
    const auto number = [&](int64_t& v) {
        int c = std::fgetc(in);
        for (;;) {
            while (c != EOF && std::isspace(c)) c = std::fgetc(in);
            if (c != '#') break;
            while (c != EOF && c != '\n') c = std::fgetc(in);
        }
        // Stays -1 when no digit follows, which the range checks below reject.
        v = -1;
        for (; c != EOF && std::isdigit(c); c = std::fgetc(in)) v = (v < 0 ? 0 : v * 10) + (c - '0');
        return c; // the blank that ended the number
    };
    if (std::fgetc(in) != 'P' || std::fgetc(in) != '5') return {};
    int64_t w = 0, h = 0, maxval = 0;
    number(w);
    number(h);
    const int after = number(maxval);
    // Exactly one blank separates 255 from the pixels, and number has already consumed it, so the
    // next byte read is the first pixel.
    if (maxval != 255 || w <= 0 || h <= 0 || w > 100000 || h > 100000 || !std::isspace(after)) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h));
    if (std::fread(pixels.data(), 1, pixels.size(), in) != pixels.size()) return {};
    return GrayImage(w, h, w, std::move(pixels));
}

GrayImage readPgm(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return {};
    GrayImage image = readPgm(in);
    std::fclose(in);
    return image;
}

} // namespace orlix
