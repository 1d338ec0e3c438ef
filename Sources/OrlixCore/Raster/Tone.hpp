// The tone curve: maps placed gray values to the values the halftone compares
// against, with the paper's white point and the user's darkness.
#pragma once

#include <array>
#include <cstdint>

namespace orlix {

struct Tone {
    static constexpr int64_t defaultWhitePoint = 247;
    static constexpr double darknessStep = 0.16;

    int64_t whitePoint = defaultWhitePoint; // 2..255: gray values at or above it print as paper
    int64_t darkness = 0;                   // -5..5: positive darkens mid-tones and thickens strokes
    std::array<uint8_t, 256> curve{};       // toned value of every gray value

    // Preconditions (checked, fatal): darkness in -5..5, whitePoint in 2..255.
    Tone(int64_t darkness, int64_t whitePoint);

    bool operator==(const Tone&) const = default;
};

} // namespace orlix
