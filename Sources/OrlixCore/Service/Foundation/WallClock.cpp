// The machine's wall clock, and the calendar arithmetic the stores need without the C library's
// limits (time_t range, static buffers).
#include "OrlixCore/Service/Foundation/WallClock.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace orlix {

namespace {

// About 3 million years either side of 1970: far beyond any real date, well inside int64 milliseconds
// and the C library's int years.
constexpr double dateLimitSeconds = 1e14;

// Rounds down where C++ division rounds toward zero, so with a positive divisor the remainder is
// never negative: -1 ms is second -1 plus 999 ms, not second 0 minus 1 ms.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    // Counts from 1 March of year 0 instead of 1970, which puts the leap day at the end of the
    // year. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, hence 1 January
    // 1970.
    z += 719468;
    // The calendar repeats every 400 years, which are 146097 days.
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March as 0; any five in a row from there take 153 days.
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year:
    // 1969 becomes 1970 in the example above.
    if (m <= 2) ++y;
}

class SystemClock final : public WallClock {
public:
    Date now() const override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return Date{static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9};
    }

    CivilTime local(Date date) const override {
        const int64_t ms = millisecondsSince1970(date);
        const int64_t secs = floorDiv(ms, 1000);
        const time_t t = static_cast<time_t>(secs);
        tm parts{};
        // When the C library cannot convert the time, the UTC fields stand in, so a caller gets a
        // valid date either way.
        if (localtime_r(&t, &parts) == nullptr) return civilUtc(date);
        CivilTime out;
        out.year = static_cast<int64_t>(parts.tm_year) + 1900;
        out.month = parts.tm_mon + 1;
        out.day = parts.tm_mday;
        out.hour = parts.tm_hour;
        out.minute = parts.tm_min;
        out.second = parts.tm_sec;
        // secs was rounded down, so this is 0 to 999 before 1970 too.
        out.millisecond = static_cast<int>(ms - secs * 1000);
        return out;
    }
};

} // namespace

std::shared_ptr<WallClock> WallClock::system() {
    static const std::shared_ptr<WallClock> clock = std::make_shared<SystemClock>();
    return clock;
}

int64_t millisecondsSince1970(Date date) {
    double s = date.secondsSince1970;
    // NaN becomes 1970 first: it compares false with both limits, and converting it to an integer
    // is undefined.
    if (std::isnan(s)) s = 0;
    if (s > dateLimitSeconds) s = dateLimitSeconds;
    if (s < -dateLimitSeconds) s = -dateLimitSeconds;
    return static_cast<int64_t>(std::floor(s * 1000.0 + 0.0005));
}

CivilTime civilUtc(Date date) {
    const int64_t ms = millisecondsSince1970(date);
    const int64_t days = floorDiv(ms, 86'400'000);
    // Never negative: -1 ms gives day -1 and 86399999 ms, which is 23:59:59.999 on 31 December
    // 1969.
    int64_t inDay = ms - days * 86'400'000;
    CivilTime out;
    civilFromDays(days, out.year, out.month, out.day);
    out.hour = static_cast<int>(inDay / 3'600'000);
    inDay %= 3'600'000;
    out.minute = static_cast<int>(inDay / 60'000);
    inDay %= 60'000;
    out.second = static_cast<int>(inDay / 1000);
    out.millisecond = static_cast<int>(inDay % 1000);
    return out;
}

// Four digits is the least width of the year, so later years make the text longer;
// LogWriter::appendLocked therefore cuts the day out of a file name by its ends, not by a fixed
// length.
std::string dayText(const CivilTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld%02d%02d", static_cast<long long>(t.year), t.month, t.day);
    return buf;
}

std::string stampText(const CivilTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d.%03d", static_cast<long long>(t.year), t.month,
                  t.day, t.hour, t.minute, t.second, t.millisecond);
    return buf;
}

} // namespace orlix
