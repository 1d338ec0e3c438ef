// Minutes of a duration for a resolved notice: the rounding edges, nothing under a minute, and no
// undefined conversion for numbers no clock difference gives (NaN, infinities, 1e300).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "App/Overlays/Rules/After.hpp"

using namespace orlix;

TEST(AfterMinutes, RoundsHalvesAwayAndCaps) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        std::optional<std::int64_t> minutes;
    };
    const Case cases[] = {
        {0, std::nullopt},
        {-90, std::nullopt},
        {29, std::nullopt},
        {29.9, std::nullopt},
        {30, 1},
        {89.9, 1},
        {90, 2},
        {3569, 59},
        {3570, 60},
        {7530, 126},
        {std::nan(""), std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {-1e300, std::nullopt},
        {1e300, afterMinutesCap},
        {std::numeric_limits<double>::max(), afterMinutesCap},
        {afterMinutesCap * 60.0 + 600, afterMinutesCap},
    };
    for (const auto& c : cases) EXPECT_EQ(afterMinutes(c.seconds), c.minutes) << c.seconds;
}
