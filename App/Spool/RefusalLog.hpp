// The log lines about connections the spool server closes because of who
// made them (another user, or an owner that cannot be found). Anyone on the
// computer can make such connections as fast as the loopback takes them, so
// each user gets at most one line per period: the first refusal is logged,
// the next ones are counted, and the count is logged once the period is over
// (or with the next refusal after it). Used by the accept thread alone; the
// times are given, so tests need no clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orlix {

class RefusalLog {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Owner = std::optional<uid_t>; // none: the owner could not be found

    explicit RefusalLog(std::chrono::milliseconds period) : period_(period) {}

    // A connection of `owner` closed at `now`: the line to log now, or none when it is only counted.
    std::optional<std::string> refused(const Owner& owner, Time now);
    // The count lines whose period is over at `now`, one per owner; they start a new period.
    std::vector<std::string> due(Time now);
    // When the next count falls due; none while nothing is counted.
    std::optional<Time> nextDue() const;

private:
    struct Seen {
        Time logged;            // when the last line about this owner was written
        std::int64_t count = 0; // refusals since then, not logged
    };
    std::string countLine(const Owner& owner, const Seen& seen, Time now) const;

    std::chrono::milliseconds period_; // one line per owner per period at most
    std::map<Owner, Seen> seen_;       // the owners logged within the last period
};

} // namespace orlix
