// The page-sized memory of the render pipeline, kept for a whole job. A fresh page-sized buffer
// costs far more in page faults on first write than rewriting a warm one, so the gray page, the
// placed canvas, the 1-bit raster and the compressed stream are allocated once and reused for
// every page (and every step of the coarseness ladder).
#pragma once

#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Capt/HiScoa.hpp"
#include "OrlixCore/Raster/GrayImage.hpp"
#include "OrlixCore/Raster/PageHalftone.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"

#include <cstdint>
#include <vector>

namespace orlix {

struct PageBuffers {
    GrayImage gray;                   // the page as the document draws it
    Placer placer;                    // keeps its own per-job column tables
    PlacedPage placed;                // the page on its paper's printable raster
    std::vector<const uint8_t*> rows; // or, when placing is a plain copy, its rows within `gray`
    Halftoner halftoner;              // keeps the stroke-weighted rows between ladder steps
    std::vector<uint8_t> raster;      // the 1-bit raster, sized for the largest paper seen so far
    HiScoa::Buffers bands;            // the compressor's per-band output areas
    Bytes stream;                     // the compressed page of the step being tried
};

} // namespace orlix
