// The tone curve's fixed points and its preconditions.
#include "OrlixCore/Raster/Tone.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// One point of the curve: the settings, the gray that goes in and the tone expected out.
struct CurveCase {
    int64_t darkness;
    int64_t whitePoint;
    int gray;
    int toned;
};

TEST(Tone, CurveValues) {
    // At darkness 0 the values follow gray * 255 / white point, rounded: 128 * 255 / 247 = 132.1
    // gives 132, and 1 * 255 / 2 = 127.5 gives 128. Positive darkness lowers the middle grays,
    // negative raises them, while 0 stays 0.
    const CurveCase cases[] = {
        {0, 247, 0, 0},      {0, 247, 128, 132},  {0, 247, 246, 254}, {0, 247, 247, 255}, {0, 247, 255, 255},
        {5, 247, 128, 81},   {-5, 247, 128, 175}, {5, 247, 0, 0},     {5, 247, 255, 255}, {-5, 247, 0, 0},
        {-5, 247, 250, 255}, {0, 255, 254, 254},  {0, 255, 255, 255}, {0, 2, 1, 128},     {0, 2, 2, 255},
        {1, 247, 128, 122},  {-1, 247, 128, 141},
    };
    for (const auto& c : cases) {
        const Tone tone(c.darkness, c.whitePoint);
        EXPECT_EQ(tone.curve[c.gray], c.toned)
            << "darkness " << c.darkness << " white point " << c.whitePoint << " gray " << c.gray;
        EXPECT_EQ(tone.darkness, c.darkness);
        EXPECT_EQ(tone.whitePoint, c.whitePoint);
    }
    EXPECT_EQ(Tone::defaultWhitePoint, 247);
    EXPECT_DOUBLE_EQ(Tone::darknessStep, 0.16);
}

TEST(Tone, EveryValueFromTheWhitePointUpIsWhite) {
    for (int64_t d = -5; d <= 5; ++d) {
        const Tone tone(d, 247);
        for (int i = 247; i < 256; ++i) EXPECT_EQ(tone.curve[i], 255) << d << " " << i;
        for (int i = 1; i < 256; ++i) EXPECT_LE(tone.curve[i - 1], tone.curve[i]) << "the curve never falls";
    }
}

TEST(Tone, DarknessMovesMidTonesMonotonically) {
    // Stops at 4 because each step is compared with the next, and darkness 6 is refused.
    for (int64_t d = -5; d < 5; ++d) EXPECT_GT(Tone(d, 247).curve[128], Tone(d + 1, 247).curve[128]) << d;
}

// Each value lies one past an accepted limit: darkness -5 to 5, white point 2 to 255. The empty
// pattern accepts whatever message is printed.
TEST(ToneDeathTest, OutOfRangeSettingsStopTheProgram) {
    EXPECT_DEATH(Tone(6, 247), "");
    EXPECT_DEATH(Tone(-6, 247), "");
    EXPECT_DEATH(Tone(0, 1), "");
    EXPECT_DEATH(Tone(0, 256), "");
}

} // namespace
} // namespace orlix
