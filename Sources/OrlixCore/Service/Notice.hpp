// One entry of the bell's list: a job that printed or failed, a printer that needs a person, a new printer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "OrlixCore/Service/Foundation/WallClock.hpp"

namespace orlix {

enum class NoticeKind { printed, failed, needsHand, newPrinter };

enum class NoticeState {
    none,     // an information that needs nothing
    open,     // waiting for something to happen
    resolved, // what it waited for has happened
};

struct Notice {
    int64_t id = 0; // 1 for the first notice of the run, then counting up
    Date at;        // when the notice was made
    NoticeKind kind = NoticeKind::printed;
    std::string jobId;       // empty for a new-printer notice
    std::string jobName;     // empty for a new-printer notice
    std::string serial;      // the printer's USB serial, upper-case
    std::string printerName; // the printer's display name when the notice was made
    std::string key;         // failed job: its message key; needs hand: the state key; else empty
    bool partial = false;    // a failed job had already printed at least one page
    bool seen = false;       // only notices not yet seen light the bell's dot
    bool read = false;       // the user looked at this notice itself (set only together with seen)
    NoticeState state = NoticeState::none;
    std::optional<Date> resolvedAt; // when the notice was resolved

    friend bool operator==(const Notice&, const Notice&) = default;
};

} // namespace orlix
