// Rounded and capped as a real number; converted only once it is known to fit.
#include "App/Overlays/Rules/After.hpp"

#include <cmath>

namespace orlix {

std::optional<std::int64_t> afterMinutes(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    const double minutes = std::round(seconds / 60.0);
    if (!(minutes >= 1.0)) return std::nullopt;
    if (minutes >= static_cast<double>(afterMinutesCap)) return afterMinutesCap;
    return static_cast<std::int64_t>(minutes);
}

} // namespace orlix
