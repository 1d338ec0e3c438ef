// Gray images made up for the raster tests.
#pragma once

#include "OrlixCore/Raster/GrayImage.hpp"

#include <cstdint>
#include <random>
#include <vector>

namespace orlix::test {

// Every pixel a random gray, rows `stride` bytes apart.
inline GrayImage noisy(int64_t w, int64_t h, int64_t stride, uint32_t seed) {
    std::mt19937 rng(seed);
    GrayImage img(w, h, stride, std::vector<uint8_t>(static_cast<size_t>(stride * h), 0));
    for (auto& p : img.pixels) p = static_cast<uint8_t>(rng());
    return img;
}

} // namespace orlix::test
