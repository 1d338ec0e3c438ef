// The injected clock. Calendar time for the stores and the log: every rule that depends on the date
// (job ids, log file names, pruning, "today") asks a WallClock, so tests can hold time still or move it
// on. Steady time for waits: the threads that wait on a rule's timing (the printer workers) take the
// time and wait through the same clock, never through the machine's clocks directly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace orlix {

// Seconds since 00:00:00 UTC on 1 January 1970, with a fraction. Kept as the double that the stores
// write, so a date read back from a file equals the one that was written.
struct Date {
    double secondsSince1970 = 0;

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// A broken-down time, to the millisecond.
struct CivilTime {
    int64_t year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
    bool sameDay(const CivilTime& other) const {
        return year == other.year && month == other.month && day == other.day;
    }
};

class WallClock {
public:
    using Steady = std::chrono::steady_clock;
    using SteadyTime = Steady::time_point;

    virtual ~WallClock() = default;
    // The current date.
    virtual Date now() const = 0;
    // The date in the user's current time zone.
    virtual CivilTime local(Date date) const = 0;

    // Steady time, for deadlines and waits; never shown or stored. By default the machine's steady clock.
    virtual SteadyTime steadyNow() const { return Steady::now(); }
    // Waits on `changed`, whose mutex `held` holds, until `ready` is true or `deadline` has come on
    // this clock's steady time. Returns `ready()`.
    virtual bool waitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& held, SteadyTime deadline,
                           const std::function<bool()>& ready) const {
        return changed.wait_until(held, deadline, ready);
    }
    // Sleeps `span` of steady time.
    void sleepFor(Steady::duration span) const {
        std::mutex alone;
        std::condition_variable never;
        std::unique_lock<std::mutex> held(alone);
        waitUntil(never, held, steadyNow() + span, [] { return false; });
    }

    // The machine's clock and time zone.
    static std::shared_ptr<WallClock> system();
};

// The date in UTC. Any double is accepted: dates outside some million years are pinned to that
// range, so a wild number read from a file cannot overflow anything.
CivilTime civilUtc(Date date);

// Whole milliseconds since 1970 of a date, pinned to the same range. Half a microsecond of slack absorbs
// the binary representation of the fraction (1.001 is stored as 1.000999...).
int64_t millisecondsSince1970(Date date);

// "yyyyMMdd" and "yyyy-MM-dd HH:mm:ss.SSS" style texts of a broken-down time.
std::string dayText(const CivilTime& t);
std::string stampText(const CivilTime& t);

} // namespace orlix
