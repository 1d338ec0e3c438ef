// The raster code's one rounding rule: nearest integer, halves away from zero,
// on 64-bit floating point (2.5 gives 3, -112.5 gives -113).
#pragma once

#include <cmath>
#include <cstdint>

namespace orlix {

inline int64_t roundHalfAway(double v) { return static_cast<int64_t>(std::round(v)); }

} // namespace orlix
