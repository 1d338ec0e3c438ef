// A band drawn in RGB becomes gray by one weighting, however it is computed: every colour, at every
// place in a row (the wide path takes 16 pixels at a time and leaves a tail).
#include "OrlixCore/Raster/GrayFromRgb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

uint8_t weighed(int r, int g, int b) { return uint8_t(((r + 1) * 77 + (g + 1) * 150 + (b + 1) * 28) >> 8); }

TEST(GrayFromRgb, EveryColourGetsMuPdfsFastWeighting) {
    constexpr int colours = 1 << 24;
    std::vector<unsigned char> rgb(size_t(3) * colours);
    for (int i = 0; i < colours; ++i) {
        rgb[3 * size_t(i)] = uint8_t(i >> 16);
        rgb[3 * size_t(i) + 1] = uint8_t(i >> 8);
        rgb[3 * size_t(i) + 2] = uint8_t(i);
    }
    // Rows of many widths, each starting where the last ended, so every colour lands at every offset
    // within a block of 16 somewhere and tails of 0 to 15 pixels are all taken.
    std::vector<unsigned char> gray(colours, 0);
    for (int x = 0, width = 1; x < colours; x += width, width = width % 61 + 1) {
        const int n = std::min(width, colours - x);
        orlix_gray_from_rgb(rgb.data() + 3 * size_t(x), gray.data() + x, n);
    }
    int wrong = 0;
    for (int i = 0; i < colours; ++i) {
        if (gray[size_t(i)] != weighed(i >> 16, (i >> 8) & 255, i & 255) && wrong++ < 5) {
            ADD_FAILURE() << "colour " << std::hex << i << ": " << int(gray[size_t(i)]);
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
