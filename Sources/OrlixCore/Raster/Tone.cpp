// Builds the tone curve once per job; 256 entries, so plain double arithmetic.
#include "OrlixCore/Raster/Tone.hpp"

#include "OrlixCore/Raster/Rounding.hpp"

#include <cassert>
#include <cmath>

namespace orlix {

Tone::Tone(int64_t d, int64_t wp) : whitePoint(wp), darkness(d) {
    assert(d >= -5 && d <= 5);
    assert(wp >= 2 && wp <= 255);
    for (int64_t i = 0; i < 256; ++i)
        curve[i] = i < wp
            ? static_cast<uint8_t>(roundHalfAway(static_cast<double>(i) * 255.0 / static_cast<double>(wp)))
            : 255;
    if (d != 0) {
        const double p = std::exp2(static_cast<double>(d) * darknessStep);
        for (auto& c : curve) c = static_cast<uint8_t>(roundHalfAway(std::pow(c / 255.0, p) * 255.0));
    }
}

} // namespace orlix
