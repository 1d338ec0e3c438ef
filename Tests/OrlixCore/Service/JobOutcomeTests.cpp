// The worker's tables: progress reports and run endings to record states and keys.
#include "OrlixCore/Service/JobOutcome.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using JobOutcome::Standing;

// Both functions under test turn what the printer engine reports into a Standing, a job state
// paired with a text key. ofProgress serves a running job and ofResult a finished one. An empty
// key means there is nothing to add to the state. The tests are plain tables, so a new phase,
// condition or outcome needs its own row here.
TEST(JobOutcome, ProgressTable) {
    struct Case {
        CaptPhase phase;
        std::optional<CaptCondition> condition;
        Standing expected;
    };
    // The phase alone decides the state, and the condition can only add a key. While waiting,
    // paperOut shows as "state.paper"; while sending, the same condition leaves the key empty.
    // Keys do not always follow the names of the conditions: coverOpen becomes "state.door".
    const Case cases[] = {
        {CaptPhase::waiting, std::nullopt, {JobState::queued, ""}},
        {CaptPhase::waiting, CaptCondition::warming, {JobState::queued, "state.warmup"}},
        {CaptPhase::waiting, CaptCondition::paperOut, {JobState::queued, "state.paper"}},
        {CaptPhase::waiting, CaptCondition::paused, {JobState::queued, "state.paused"}},
        {CaptPhase::sending, std::nullopt, {JobState::sending, ""}},
        {CaptPhase::sending, CaptCondition::paused, {JobState::sending, "state.paused"}},
        // Only a pause shows while sending or printing; other conditions wait for the held phase.
        {CaptPhase::sending, CaptCondition::paperOut, {JobState::sending, ""}},
        {CaptPhase::printing, CaptCondition::printing, {JobState::printing, ""}},
        {CaptPhase::printing, CaptCondition::paused, {JobState::printing, "state.paused"}},
        {CaptPhase::printing, CaptCondition::jam, {JobState::printing, ""}},
        {CaptPhase::held, CaptCondition::jam, {JobState::held, "state.jam"}},
        {CaptPhase::held, CaptCondition::coverOpen, {JobState::held, "state.door"}},
        {CaptPhase::held, std::nullopt, {JobState::held, ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobOutcome::ofProgress(c.phase, c.condition), c.expected)
            << "phase " << static_cast<int>(c.phase) << " condition "
            << (c.condition ? std::string(rawValue(*c.condition)) : "none");
    }
}

TEST(JobOutcome, OutcomeTable) {
    struct Case {
        CaptOutcome outcome;
        CaptFailure failure;
        uint8_t unit;
        bool renderFailed;
        Standing expected;
    };
    // For a failed run the render flag is looked at before the failure: pageUnavailable gives
    // "job.render" with the flag and "job.failed" without it. Failures that have no key of their
    // own, such as notUnlocked, also end as "job.failed". The unit matters for service errors,
    // where 0 and 1 have their own keys and 5 falls back to "job.service". Because 0 is a real
    // unit, a missing one is passed as noServiceUnit.
    const Case cases[] = {
        {CaptOutcome::printed, CaptFailure::none, noServiceUnit, false, {JobState::printed, "job.printed"}},
        {CaptOutcome::canceled, CaptFailure::none, noServiceUnit, false, {JobState::canceled, "job.canceled"}},
        {CaptOutcome::failed, CaptFailure::pageUnavailable, noServiceUnit, true, {JobState::failed, "job.render"}},
        {CaptOutcome::failed, CaptFailure::none, noServiceUnit, true, {JobState::failed, "job.render"}},
        {CaptOutcome::failed, CaptFailure::neverReady, noServiceUnit, false, {JobState::failed, "job.notready"}},
        {CaptOutcome::failed, CaptFailure::stoppedMoving, noServiceUnit, false, {JobState::failed, "job.stalled"}},
        {CaptOutcome::failed, CaptFailure::heldTooLong, noServiceUnit, false, {JobState::failed, "job.heldtoolong"}},
        {CaptOutcome::failed, CaptFailure::pageTooLarge, noServiceUnit, false, {JobState::failed, "job.toolarge"}},
        {CaptOutcome::failed, CaptFailure::none, noServiceUnit, false, {JobState::failed, "job.failed"}},
        {CaptOutcome::failed, CaptFailure::notUnlocked, noServiceUnit, false, {JobState::failed, "job.failed"}},
        {CaptOutcome::failed, CaptFailure::pageUnavailable, noServiceUnit, false, {JobState::failed, "job.failed"}},
        {CaptOutcome::serviceError, CaptFailure::none, 0, false, {JobState::failed, "job.service.fuser"}},
        {CaptOutcome::serviceError, CaptFailure::none, 1, false, {JobState::failed, "job.service.laser"}},
        {CaptOutcome::serviceError, CaptFailure::none, 5, false, {JobState::failed, "job.service"}},
        {CaptOutcome::serviceError, CaptFailure::none, noServiceUnit, false, {JobState::failed, "job.service"}},
        {CaptOutcome::linkLost, CaptFailure::none, noServiceUnit, false, {JobState::failed, "job.linklost"}},
        // The render flag only matters for a failed run.
        {CaptOutcome::canceled, CaptFailure::none, noServiceUnit, true, {JobState::canceled, "job.canceled"}},
    };
    for (const auto& c : cases) {
        // The unit is converted to int for the failure message, because a uint8_t would be printed
        // as a character.
        EXPECT_EQ(JobOutcome::ofResult(c.outcome, c.failure, c.unit, c.renderFailed), c.expected)
            << rawValue(c.outcome) << " " << rawValue(c.failure) << " unit " << int(c.unit) << " render "
            << c.renderFailed;
    }
}

} // namespace
} // namespace orlix
