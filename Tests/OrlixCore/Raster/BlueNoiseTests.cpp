// The threshold matrix: its fixed first rows, its value distribution, and that
// the rows we generated really spread their thresholds.
#include "OrlixCore/Raster/BlueNoise.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <utility>

namespace orlix {
namespace {

TEST(BlueNoise, FirstFourRowsAreTheFixedOnes) {
    const std::array<std::array<int, 32>, 4> rows = {{
        {143, 236, 64, 122, 246, 15,  211, 70,  48, 151, 199, 44,  69, 209, 127, 172,
         154, 87,  28, 222, 110, 249, 92,  194, 52, 123, 191, 166, 2,  90,  207, 75},
        {182, 39,  136, 205, 89,  42, 163, 95,  122, 221, 86,  134, 252, 110, 85,  225,
         39,  247, 176, 63,  197, 36, 144, 219, 171, 15,  243, 39,  197, 129, 169, 27},
        {215, 105, 161, 24, 186, 115, 232, 27,  172, 6,   185, 20,  166, 30,  184, 1,
         132, 103, 142, 8,  82,  164, 19,  111, 77,  140, 95,  148, 70,  248, 47,  117},
        {84,  14, 251, 78,  220, 61,  140, 195, 249, 61,  107, 231, 144, 56,  238, 75,
         192, 54, 202, 228, 123, 239, 182, 42,  235, 201, 54,  222, 22,  100, 157, 234},
    }};
    EXPECT_EQ(BlueNoise::n, 32);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 32; ++c)
            EXPECT_EQ(BlueNoise::table[r * 32 + c], rows[r][c]) << "row " << r << " column " << c;
}

TEST(BlueNoise, EveryValueOccursAsOftenAsItShould) {
    std::map<int, int> count;
    for (uint8_t v : BlueNoise::table) ++count[v];
    EXPECT_EQ(count.count(255), 0u) << "a white tone must never get a dot";
    for (int v = 0; v < 255; ++v) {
        const int expected = (v == 0 || v == 63 || v == 127 || v == 191) ? 5 : 4;
        EXPECT_EQ(count[v], expected) << "value " << v;
    }
}

// A random arrangement of these values has neighbours about 85 apart on
// average; a blue-noise one keeps neighbours far more different, also across
// the seams where the matrix tiles.
TEST(BlueNoise, GeneratedRowsKeepNeighboursApart) {
    auto at = [](int r, int c) {
        return static_cast<int>(BlueNoise::table[static_cast<size_t>(((r + 32) % 32) * 32 + (c + 32) % 32)]);
    };
    double total = 0;
    int pairs = 0;
    int closest = 255;
    for (int r = 4; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            for (int d : {std::abs(at(r, c) - at(r, c + 1)), std::abs(at(r, c) - at(r + 1, c))}) {
                total += d;
                ++pairs;
                closest = std::min(closest, d);
            }
        }
    EXPECT_GT(total / pairs, 100.0);
    // The 128 lowest thresholds (the paper left in a near-black area) never
    // sit side by side or one above the other.
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            if (at(r, c) < 32) {
                EXPECT_GE(at(r, c + 1), 32) << r << "," << c;
                EXPECT_GE(at(r + 1, c), 32) << r << "," << c;
            }
}

} // namespace
} // namespace orlix
