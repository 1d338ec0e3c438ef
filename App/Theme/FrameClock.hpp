// The time animated drawings compute from: seconds since 1 January 2001 00:00 UTC, so every animation
// keeps no state of its own and all of them stay in step. Tests and screenshots pin it.
#pragma once

#include <optional>

namespace orlix::FrameClock {

// Unix seconds at 2001-01-01 00:00 UTC.
inline constexpr double epoch2001 = 978'307'200.0;

// Seconds since 2001 now, or the pinned value.
double now();

// Holds now() at `seconds` (none lets it run again).
void pin(std::optional<double> seconds);

} // namespace orlix::FrameClock
