// One document page made ready for the printer, with how it was made: what the print job logs and
// hands to the session.
#pragma once

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Raster/PlaceMode.hpp"

namespace orlix {

struct RenderedPage {
    CaptPageData data; // the paper geometry and the compressed stream
    int step = 0;      // index in Coarseness::ladder of the step used, 0 to 3
    PlaceMode mode = PlaceMode::actual;
    bool otherSize = false; // the page matched no paper and prints on A4

    RenderedPage(CaptPageData data, int step, PlaceMode mode, bool otherSize)
        : data(std::move(data)), step(step), mode(mode), otherSize(otherSize) {}

    friend bool operator==(const RenderedPage&, const RenderedPage&) = default;
};

} // namespace orlix
