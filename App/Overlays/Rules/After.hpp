// How long after a notice it was resolved, in whole minutes, for the short text a resolved notice
// shows. Pure: the caller turns the minutes into the language's text.
#pragma once

#include <cstdint>
#include <optional>

namespace orlix {

// The largest count of minutes a duration gives: about 4,000 years. Longer durations give this
// count, so no real number ever reaches an integer conversion out of its range.
inline constexpr std::int64_t afterMinutesCap = 2'147'483'647;

// `seconds` ÷ 60 rounded to the nearest whole minute, halves away from zero, capped at
// afterMinutesCap; none under one minute (zero and negative durations included) and none for NaN
// or an infinity.
std::optional<std::int64_t> afterMinutes(double seconds);

} // namespace orlix
