// How the worker turns what a print run reports into a job record: the state and state key of a
// progress report, and the state and message key of a run's ending. Pure tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "OrlixCore/Capt/CaptCondition.hpp"
#include "OrlixCore/Capt/CaptResult.hpp"
#include "OrlixCore/Service/JobState.hpp"

namespace orlix::JobOutcome {

struct Standing {
    JobState state = JobState::queued;
    std::string key; // a "state." key for progress, a "job." key for an ending

    friend bool operator==(const Standing&, const Standing&) = default;
};

// The record's state and stateKey while the engine reports `phase` with `condition`.
Standing ofProgress(CaptPhase phase, std::optional<CaptCondition> condition);

// The record's state and messageKey when a run ends. `renderFailed` is the run's own flag that a page
// could not be drawn (or the document was empty); it only matters for a failed outcome.
Standing ofResult(CaptOutcome outcome, CaptFailure failure, uint8_t serviceUnit, bool renderFailed);

} // namespace orlix::JobOutcome
