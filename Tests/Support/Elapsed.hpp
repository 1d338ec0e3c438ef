// Real time gone since a moment, in seconds, for tests that bound how long something took.
#pragma once

#include <chrono>

namespace orlix::test {

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace orlix::test
