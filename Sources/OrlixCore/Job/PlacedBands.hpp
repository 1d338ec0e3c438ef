// A page drawn at its place on the paper's printable raster rather than at its own size (a page fitted
// inside the margin), taken band by band as it is drawn: halftoned as the rows come, or gathered into
// the placed canvas where the whole page is needed (a tone that weighs strokes reads neighbouring
// rows; a page over the budget at the first step is halftoned again, coarser).
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Job/PageBuffers.hpp"
#include "OrlixCore/Job/PageDocument.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orlix {

class PlacedBands final : public GrayBandSink {
public:
    enum class Into {
        raster, // halftoned at the first step into the buffers' raster, at darkness 0
        canvas  // copied into the buffers' placed page
    };

    PlacedBands(const CaptPage& page, Into into, PageBuffers& buffers);

    // The canvas must be the paper's printable raster.
    bool begin(int64_t width, int64_t height, bool rotated) override;
    bool band(const GrayImage& band, int64_t top) override;

    // Once every band has been taken: the lines no band reached are paper. Into::raster: the page's
    // raster at the first step, in the buffers; Into::canvas: the placed page is complete (empty span).
    std::span<uint8_t> finish();

private:
    // Lines [next_, to) are paper.
    void paperUpTo(int64_t to);

    const CaptPage page_;
    const Into into_;
    PageBuffers& buffers_;
    int64_t next_ = 0;                 // the first line not yet written
    std::vector<const uint8_t*> rows_; // the lines of the band being taken, or of paper
};

} // namespace orlix
