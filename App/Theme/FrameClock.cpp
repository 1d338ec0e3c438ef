// The system clock less the 2001 epoch, unless pinned. Main thread only.
#include "App/Theme/FrameClock.hpp"

#include <chrono>

namespace orlix::FrameClock {

namespace {

std::optional<double>& pinned() {
    static std::optional<double> value;
    return value;
}

} // namespace

double now() {
    if (pinned()) return *pinned();
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since1970).count() - epoch2001;
}

void pin(std::optional<double> seconds) { pinned() = seconds; }

} // namespace orlix::FrameClock
