// Questions the renderer asks of a page before placing it.
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Raster/GrayImage.hpp"

#include <cstdint>

namespace orlix {

namespace PageAnalysis {

// A pixel darker than this counts as ink for the edge test.
inline constexpr uint8_t inkThreshold = 240;

// True when the image has ink within edgeMm of any edge (rounded to pixels at 600 dpi,
// at least one pixel); false for an image too small to have an inside.
bool isFullBleed(const GrayImage& image, double edgeMm);

// True when placing the image at actual size on the page's printable raster would cut off ink:
// some pixel darker than inkThreshold falls outside the printable area of the paper.
bool cutsInk(const GrayImage& image, const CaptPage& page);

// The same two tests asked of one band of a page drawn band by band: `band` holds rows
// [top, top + band.height) of a page of `shape`'s size (shape's pixels are not read). A page
// answers true when one of its bands does.
bool isFullBleedInRows(const GrayImage& band, int64_t top, const GrayImage& shape, double edgeMm);
bool cutsInkInRows(const GrayImage& band, int64_t top, const GrayImage& shape, const CaptPage& page);

} // namespace PageAnalysis

} // namespace orlix
