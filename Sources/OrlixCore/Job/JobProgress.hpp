// What a print job reports while it runs, counted over the whole document rather than the printer
// job (of at most 255 pages) that is running.
#pragma once

#include "OrlixCore/Capt/CaptCondition.hpp"
#include "OrlixCore/Capt/CaptResult.hpp"

#include <cstdint>
#include <optional>

namespace orlix {

struct JobProgress {
    CaptPhase phase = CaptPhase::waiting;
    int64_t pagesSent = 0;                  // pages of the document handed to the printer
    int64_t pagesDone = 0;                  // pages of the document known to be printed
    int64_t pages = 0;                      // pages of the document
    std::optional<CaptCondition> condition; // absent when the report is about sending

    friend bool operator==(const JobProgress&, const JobProgress&) = default;
};

} // namespace orlix
