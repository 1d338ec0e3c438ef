// The 32 x 32 threshold matrix that every halftone of the engine dithers
// against; it tiles the page. The values of rows 4 to 31 come from
// tools/bluenoise and are frozen in BlueNoise.cpp.
#pragma once

#include <array>
#include <cstdint>

namespace orlix {

namespace BlueNoise {

inline constexpr int64_t n = 32;

// Row r, column c of the matrix is table[(r mod 32) * 32 + (c mod 32)]. Values
// 0..254, each four times and 0, 63, 127, 191 five times; never 255, so a fully
// white tone never gets a dot.
extern const std::array<uint8_t, 1024> table;

} // namespace BlueNoise

} // namespace orlix
