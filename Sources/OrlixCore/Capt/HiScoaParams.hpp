// The five back-reference distances and the line size that a Hi-SCoA stream is built with.
// Kept apart from the compressor so page geometry and packet builders can name them cheaply.
#pragma once

#include <cstdint>

namespace orlix {

struct HiScoaParams {
    int64_t l0 = 0;
    int64_t l2 = 0;
    int64_t l3 = 0;
    int64_t l4 = 0;
    int64_t l5 = 0;
    int64_t lineSize = 0;

    // The only distances the printer is ever told about; every page uses them.
    static constexpr HiScoaParams standard(int64_t lineSize) { return HiScoaParams{0, -7, 1, 128, 4, lineSize}; }

    friend constexpr bool operator==(const HiScoaParams&, const HiScoaParams&) = default;
};

} // namespace orlix
