// A wall clock that stands still until a test moves it, in a fixed time zone (an offset from UTC), so
// dates, day boundaries and ages can be tested without waiting or depending on the machine's zone.
#pragma once

#include <mutex>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix::test {

class ManualClock final : public WallClock {
public:
    explicit ManualClock(double secondsSince1970 = 1'741'010'709.042, int utcOffsetSeconds = 0)
        : now_(secondsSince1970), offset_(utcOffsetSeconds) {}

    Date now() const override {
        std::lock_guard<std::mutex> g(lock_);
        return Date{now_};
    }
    CivilTime local(Date date) const override {
        return civilUtc(Date{date.secondsSince1970 + static_cast<double>(offset_)});
    }

    void set(double secondsSince1970) {
        std::lock_guard<std::mutex> g(lock_);
        now_ = secondsSince1970;
    }
    void advance(double seconds) {
        std::lock_guard<std::mutex> g(lock_);
        now_ += seconds;
    }

private:
    mutable std::mutex lock_;
    double now_; // the date it shows
    int offset_; // local time minus UTC, in seconds
};

} // namespace orlix::test
