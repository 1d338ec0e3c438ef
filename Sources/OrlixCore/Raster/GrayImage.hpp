// An 8-bit gray raster as the page source draws it: 0 is black, 255 is white.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace orlix {

struct GrayImage {
    int64_t width = 0;           // pixels per row
    int64_t height = 0;          // rows
    int64_t stride = 0;          // bytes from one row's start to the next (>= width)
    std::vector<uint8_t> pixels; // row after row, stride bytes a row
    bool rotated = false;        // a landscape page drawn a quarter turn onto a portrait raster

    GrayImage() = default;
    GrayImage(int64_t w, int64_t h, int64_t s, std::vector<uint8_t> px, bool rot = false)
        : width(w), height(h), stride(s), pixels(std::move(px)), rotated(rot) {
        assert(width >= 0 && height >= 0 && stride >= width);
        assert(static_cast<int64_t>(pixels.size()) >= stride * height);
    }

    // An all-white image with stride == width.
    static GrayImage blank(int64_t w, int64_t h) {
        return GrayImage(w, h, w, std::vector<uint8_t>(static_cast<size_t>(w * h), 255), false);
    }

    const uint8_t* row(int64_t y) const { return pixels.data() + y * stride; }
    uint8_t* row(int64_t y) { return pixels.data() + y * stride; }
};

} // namespace orlix
