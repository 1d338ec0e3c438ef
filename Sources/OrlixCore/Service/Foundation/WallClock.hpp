// Calendar time for the stores and the log. Every rule that depends on the date (job ids, log file
// names, pruning, "today") asks a WallClock, so tests can hold time still or move it on.
#pragma once

#include <cstdint>
#include <memory>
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
    int month = 1;   // 1..12
    int day = 1;     // 1..31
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
    virtual ~WallClock() = default;
    // The current date.
    virtual Date now() const = 0;
    // The date in the user's current time zone.
    virtual CivilTime local(Date date) const = 0;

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
