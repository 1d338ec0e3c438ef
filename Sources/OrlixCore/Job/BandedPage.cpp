/*
 * Halftones a page into the shared 1-bit raster as its gray bands arrive. begin decides whether
 * the page qualifies, fixes its offsets and readies the buffers; band turns the rows that land on
 * the paper into raster lines; finish fills the lines above and below with paper. They must run in
 * that order, and the raster is complete only if no call returned false.
 */
#include "OrlixCore/Job/BandedPage.hpp"

#include "OrlixCore/Raster/PageAnalysis.hpp"
#include "OrlixCore/Raster/PageMemory.hpp"

#include <algorithm>
#include <optional>

namespace orlix {

BandedPage::BandedPage(const CaptPage& page, bool foreign, const RenderOptions& options, double edgeMm,
                       PageBuffers& buffers)
    : page_(page), foreign_(foreign), options_(options), edgeMm_(edgeMm), buffers_(buffers) {}

bool BandedPage::begin(int64_t width, int64_t height, bool rotated) {
    shape_.width = width;
    shape_.height = height;
    shape_.stride = width;
    shape_.rotated = rotated;
    // A page larger than the paper it was not made for is fitted to it.
    toFit_ = options_.scaling == PageScaling::fit ||
        (foreign_ && options_.scaling == PageScaling::automatic && (width > page_.widthPx || height > page_.lines));
    if (toFit_ || options_.darkness != 0) return false;
    const std::optional<Placer::Offsets> offsets =
        Placer::windowOffsets(shape_, page_, PlaceMode::actual, options_.fullBleedMarginMm);
    if (!offsets) return false;
    offsets_ = *offsets;
    const int64_t lines = page_.lines;
    const size_t rasterBytes = static_cast<size_t>(page_.widthPx / 8 * lines);
    // The raster only grows and may hold an earlier page's bytes, so band and finish together must
    // write every line.
    if (buffers_.raster.size() < rasterBytes) PageMemory::resizeFresh(buffers_.raster, rasterBytes);
    rows_.assign(static_cast<size_t>(lines), nullptr);
    buffers_.halftoner.load(rows_, page_.widthPx, Tone(0, Tone::defaultWhitePoint));
    return true;
}

bool BandedPage::band(const GrayImage& band, int64_t top) {
    // Tested before clipping, so rows that miss the paper count too.
    if (options_.fullBleedFit && options_.scaling == PageScaling::automatic &&
        (PageAnalysis::isFullBleedInRows(band, top, shape_, edgeMm_) ||
         PageAnalysis::cutsInkInRows(band, top, shape_, page_))) {
        toFit_ = true;
        return false;
    }
    const int64_t from = std::max<int64_t>(0, top + offsets_.y);
    const int64_t to = std::min<int64_t>(page_.lines, top + band.height + offsets_.y);
    if (from >= to) return true;
    for (int64_t y = from; y < to; ++y)
        rows_[static_cast<size_t>(y - from)] = band.row(y - offsets_.y - top) - offsets_.x;
    buffers_.halftoner.fineLines(
        from, std::span(rows_.data(), static_cast<size_t>(to - from)),
        std::span(buffers_.raster.data(), static_cast<size_t>(page_.widthPx / 8 * page_.lines)));
    return true;
}

std::span<uint8_t> BandedPage::finish() {
    const std::span<uint8_t> raster(buffers_.raster.data(), static_cast<size_t>(page_.widthPx / 8 * page_.lines));
    // The lines no drawn row reaches are paper.
    const int64_t first = std::clamp<int64_t>(offsets_.y, 0, page_.lines);
    const int64_t end = std::clamp<int64_t>(shape_.height + offsets_.y, first, page_.lines);
    // The old pointers lead into a band whose pixels may have changed.
    std::fill(rows_.begin(), rows_.end(), nullptr);
    buffers_.halftoner.fineLines(0, std::span(rows_.data(), static_cast<size_t>(first)), raster);
    buffers_.halftoner.fineLines(end, std::span(rows_.data(), static_cast<size_t>(page_.lines - end)), raster);
    return raster;
}

} // namespace orlix
