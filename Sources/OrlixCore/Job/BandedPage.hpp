// A page halftoned as it is drawn, band by band, so that its gray is never held whole: the page
// of nearly every job, placed at actual size on its paper by plain copy, at darkness 0, whose ink
// stays clear of the edges and of the unprintable margins. Any other page is refused, at its size
// or at the band that shows it (the renderer then draws it again: fitted, or whole); what is made is
// bit for bit what the whole-page path makes at the ladder's first step.
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Job/PageBuffers.hpp"
#include "OrlixCore/Job/PageDocument.hpp"
#include "OrlixCore/Job/RenderOptions.hpp"
#include "OrlixCore/Raster/PlacedPage.hpp"
#include "OrlixCore/Raster/Tone.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace orlix {

class BandedPage final : public GrayBandSink {
public:
    // `foreign`: the document's page is not of `page`'s size (it matched no paper and prints on A4,
    // or the job asked for another paper). `edgeMm`: ink this close to an edge makes the page one to
    // fit. Writes into `buffers`' halftoner and raster.
    BandedPage(const CaptPage& page, bool foreign, const RenderOptions& options, double edgeMm, PageBuffers& buffers);

    bool begin(int64_t width, int64_t height, bool rotated) override;
    bool band(const GrayImage& band, int64_t top) override;

    // Once every band has been taken: the page's raster at the first step, in the buffers.
    std::span<uint8_t> finish();

    // After a refusal: true when it was for the page to be fitted to its paper (the job asks for it,
    // the page is larger than a paper it was not made for, or a band showed ink the full-bleed rule
    // fits); false when the page was refused for another reason, or not refused.
    bool toFit() const { return toFit_; }
    // The drawn page's size (no pixels), once begin was called.
    const GrayImage& shape() const { return shape_; }

private:
    const CaptPage page_;
    const bool foreign_;
    const RenderOptions options_;
    const double edgeMm_;
    PageBuffers& buffers_;
    GrayImage shape_;                  // the drawn page's size; no pixels
    bool toFit_ = false;               // refused for the page to be fitted
    Placer::Offsets offsets_;          // canvas row y is drawn row y - offsets_.y, from column -offsets_.x
    std::vector<const uint8_t*> rows_; // the lines of the band being taken, or of paper
};

} // namespace orlix
