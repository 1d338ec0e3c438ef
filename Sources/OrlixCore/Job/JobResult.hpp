// How a print job ended, as the printer worker records it on the job.
#pragma once

#include "OrlixCore/Capt/CaptResult.hpp"

#include <cstdint>
#include <string>

namespace orlix {

struct JobResult {
    CaptOutcome outcome = CaptOutcome::failed;
    CaptFailure failure = CaptFailure::none;
    int64_t pages = 0;                   // the document's page count
    int64_t pagesDone = 0;               // pages finished, counted from the document's first page
    uint8_t serviceUnit = noServiceUnit; // the failing unit of a service error
    bool otherSize = false;              // at least one page matched no paper
    std::string detail;                  // English, for the log and the job record
    bool renderFailed = false;           // a page failed to render, or the document is empty

    friend bool operator==(const JobResult&, const JobResult&) = default;
};

} // namespace orlix
