/*
 * Writes a page that arrives in bands into the shared page buffers, either halftoned to bits or as
 * a gray copy. begin prepares the target and resets next_, band writes its rows from next_ on, and
 * finish fills the rest with paper. Within a page next_ only moves down, so each line is written
 * once.
 */
#include "OrlixCore/Job/PlacedBands.hpp"

#include "OrlixCore/Raster/PageMemory.hpp"
#include "OrlixCore/Raster/Tone.hpp"

#include <algorithm>
#include <cstring>

namespace orlix {

PlacedBands::PlacedBands(const CaptPage& page, Into into, PageBuffers& buffers)
    : page_(page), into_(into), buffers_(buffers) {}

bool PlacedBands::begin(int64_t width, int64_t height, bool rotated) {
    (void)rotated;
    if (width != page_.widthPx || height != page_.lines) return false;
    next_ = 0;
    const size_t lines = static_cast<size_t>(page_.lines);
    if (into_ == Into::canvas) {
        buffers_.placed.page = page_;
        const size_t bytes = static_cast<size_t>(page_.widthPx) * lines;
        if (buffers_.placed.gray.size() < bytes) PageMemory::resizeFresh(buffers_.placed.gray, bytes);
        // A buffer left longer by a larger page is cut to this paper's size; the raster below may
        // stay longer, so spans over it carry the exact length.
        buffers_.placed.gray.resize(bytes);
        return true;
    }
    const size_t rasterBytes = static_cast<size_t>(page_.widthPx / 8) * lines;
    if (buffers_.raster.size() < rasterBytes) PageMemory::resizeFresh(buffers_.raster, rasterBytes);
    // A null row stands for paper; the drawn rows come later, through fineLines.
    rows_.assign(lines, nullptr);
    buffers_.halftoner.load(rows_, page_.widthPx, Tone(0, Tone::defaultWhitePoint));
    return true;
}

void PlacedBands::paperUpTo(int64_t to) {
    if (to <= next_) return;
    if (into_ == Into::canvas) {
        std::memset(buffers_.placed.gray.data() + next_ * page_.widthPx, 255,
                    static_cast<size_t>((to - next_) * page_.widthPx));
    } else {
        // rows_ is indexed from next_ here, not from the top of the page.
        std::fill(rows_.begin(), rows_.begin() + (to - next_), nullptr);
        buffers_.halftoner.fineLines(
            next_, std::span(rows_.data(), static_cast<size_t>(to - next_)),
            std::span(buffers_.raster.data(), static_cast<size_t>(page_.widthPx / 8 * page_.lines)));
    }
    next_ = to;
}

bool PlacedBands::band(const GrayImage& band, int64_t top) {
    const int64_t from = std::max(top, next_);
    const int64_t to = std::min(top + band.height, page_.lines);
    if (from >= to) return true;
    paperUpTo(from);
    if (into_ == Into::canvas) {
        for (int64_t y = from; y < to; ++y)
            std::memcpy(buffers_.placed.gray.data() + y * page_.widthPx, band.row(y - top),
                        static_cast<size_t>(page_.widthPx));
    } else {
        for (int64_t y = from; y < to; ++y) rows_[static_cast<size_t>(y - from)] = band.row(y - top);
        buffers_.halftoner.fineLines(
            from, std::span(rows_.data(), static_cast<size_t>(to - from)),
            std::span(buffers_.raster.data(), static_cast<size_t>(page_.widthPx / 8 * page_.lines)));
    }
    next_ = to;
    return true;
}

std::span<uint8_t> PlacedBands::finish() {
    paperUpTo(page_.lines);
    if (into_ == Into::canvas) return {};
    return std::span(buffers_.raster.data(), static_cast<size_t>(page_.widthPx / 8 * page_.lines));
}

} // namespace orlix
