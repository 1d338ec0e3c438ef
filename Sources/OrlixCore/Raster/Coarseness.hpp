// How coarse a halftone is: the side of its cells and whether a cell prints as
// one value. The renderer walks the ladder when a page is too complex to fit
// the printer's memory.
#pragma once

#include <array>
#include <cstdint>

namespace orlix {

struct Coarseness {
    int64_t cell = 1;   // side of a halftone cell in pixels
    bool whole = false; // the cell takes one value, without keeping pure black and white pixels

    bool operator==(const Coarseness&) const = default;

    static const std::array<Coarseness, 4> ladder;
};

// Finest first; the renderer stops at the first step whose page fits.
inline constexpr std::array<Coarseness, 4> Coarseness::ladder{Coarseness{1, false}, Coarseness{2, false},
                                                              Coarseness{4, false}, Coarseness{4, true}};

} // namespace orlix
