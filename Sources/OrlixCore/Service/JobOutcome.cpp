// The progress and outcome tables of the printer worker.
#include "OrlixCore/Service/JobOutcome.hpp"

#include "OrlixCore/Service/NoticeCenter.hpp"

namespace orlix::JobOutcome {

// The phase alone picks the state; the condition only picks the key. While sending or printing
// just a pause is reported, and NoticeCenter::onJob takes an empty key during printing as a
// printer that runs again.
Standing ofProgress(CaptPhase phase, std::optional<CaptCondition> condition) {
    const bool paused = condition == CaptCondition::paused;
    switch (phase) {
    case CaptPhase::waiting: return {JobState::queued, NoticeCenter::keyOf(condition)};
    case CaptPhase::sending: return {JobState::sending, paused ? "state.paused" : ""};
    case CaptPhase::printing: return {JobState::printing, paused ? "state.paused" : ""};
    case CaptPhase::held: return {JobState::held, NoticeCenter::keyOf(condition)};
    }
    // Reached only by a value outside the enumerators; with no default label the compiler can warn
    // when a new phase is not handled.
    return {JobState::queued, NoticeCenter::keyOf(condition)};
}

// The outcome is looked at first: failure and renderFailed count only for failed, serviceUnit only
// for serviceError.
Standing ofResult(CaptOutcome outcome, CaptFailure failure, uint8_t serviceUnit, bool renderFailed) {
    switch (outcome) {
    case CaptOutcome::printed: return {JobState::printed, "job.printed"};
    case CaptOutcome::canceled: return {JobState::canceled, "job.canceled"};
    case CaptOutcome::failed:
        // Goes before the failure table, so a failed run with stoppedMoving and renderFailed set
        // gives job.render, not job.stalled.
        if (renderFailed) return {JobState::failed, "job.render"};
        switch (failure) {
        case CaptFailure::neverReady: return {JobState::failed, "job.notready"};
        case CaptFailure::stoppedMoving: return {JobState::failed, "job.stalled"};
        case CaptFailure::heldTooLong: return {JobState::failed, "job.heldtoolong"};
        case CaptFailure::pageTooLarge: return {JobState::failed, "job.toolarge"};
        case CaptFailure::none:
        case CaptFailure::notUnlocked:
        case CaptFailure::pageUnavailable: return {JobState::failed, "job.failed"};
        }
        return {JobState::failed, "job.failed"};
    case CaptOutcome::serviceError:
        // Units 0 and 1 have keys of their own; another number, such as 2, gets the general
        // job.service.
        if (serviceUnit == 0) return {JobState::failed, "job.service.fuser"};
        if (serviceUnit == 1) return {JobState::failed, "job.service.laser"};
        return {JobState::failed, "job.service"};
    case CaptOutcome::linkLost: return {JobState::failed, "job.linklost"};
    }
    return {JobState::failed, "job.failed"};
}

} // namespace orlix::JobOutcome
