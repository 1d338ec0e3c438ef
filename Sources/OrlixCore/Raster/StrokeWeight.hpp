// Stroke weighting: the darkness setting also thickens (positive) or thins
// (negative) strokes by one pixel at their edges, dithered by the threshold
// matrix. Each row reads only the placed gray, so rows are independent.
#pragma once

#include "OrlixCore/Raster/PlacedPage.hpp"
#include "OrlixCore/Raster/Tone.hpp"

#include <cstdint>
#include <span>

namespace orlix {

namespace StrokeWeight {

// A placed pixel of this value or less is ink for stroke weighting.
inline constexpr uint8_t ink = 32;

// Writes the stroke-weighted row y of the placed page into out's first
// page.width() bytes; `gray` is the page's gray (page.gray).
void row(std::span<const uint8_t> gray, const PlacedPage& page, const Tone& tone, int64_t y, std::span<uint8_t> out);

// The halftone's forms, on a bare raster of width x lines bytes.
// True when row y holds an ink pixel.
bool hasInk(const uint8_t* gray, int64_t width, int64_t y);
// Writes the weighted row y into out (width bytes) without first asking
// whether anything can change; tone.darkness must not be 0.
void weigh(const uint8_t* gray, int64_t width, int64_t lines, const Tone& tone, int64_t y, uint8_t* out);

} // namespace StrokeWeight

} // namespace orlix
