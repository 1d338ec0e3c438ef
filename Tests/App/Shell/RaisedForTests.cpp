// Each start, need and failure of a job raises the window once; printed and canceled jobs are
// forgotten, failed ones are not.
#include <gtest/gtest.h>

#include "App/Shell/RaisedFor.hpp"

using namespace orlix;

namespace {

// The defaults describe one job, "j1", with nothing to report, so successive calls in a test act
// as successive states of the same job.
JobRecord job(JobState state, std::string stateKey = "", std::string id = "j1") {
    JobRecord r;
    r.id = std::move(id);
    r.state = state;
    r.stateKey = std::move(stateKey);
    return r;
}

} // namespace

TEST(RaisedFor, StartOfferedOnceAcrossRenderingAndSending) {
    RaisedFor raised;
    // Queued is not yet a start, so it neither raises the window nor uses up the one offer that
    // rendering gets next.
    EXPECT_FALSE(raised.react(job(JobState::queued), true).start);
    EXPECT_TRUE(raised.react(job(JobState::rendering), true).start);
    EXPECT_FALSE(raised.react(job(JobState::sending), true).start);
    EXPECT_FALSE(raised.react(job(JobState::printing), true).start);
    // The remembered key is the job's id, a colon and "start". Rendering and sending share it,
    // which is why sending stays silent after rendering.
    EXPECT_TRUE(raised.keys().contains("j1:start"));
}

TEST(RaisedFor, WithoutShowOnPrintAStartNeverRaisesButANeedDoes) {
    RaisedFor raised;
    EXPECT_FALSE(raised.react(job(JobState::rendering), false).start);
    EXPECT_FALSE(raised.keys().contains("j1:start"));
    // The answer has three values: nullopt raises nothing, false raises for a need, and true
    // raises for a failure. Comparing with false therefore checks that the window is raised, not
    // that it stays down.
    EXPECT_EQ(raised.react(job(JobState::queued, "state.paper"), false).needsPerson, false);
}

TEST(RaisedFor, EachNeedOnceAndAFailurePinned) {
    RaisedFor raised;
    EXPECT_EQ(raised.react(job(JobState::queued, "state.paper"), true).needsPerson, false);
    EXPECT_EQ(raised.react(job(JobState::queued, "state.paper"), true).needsPerson, std::nullopt);
    // A need is remembered by id, state and state key together, so a new reason such as
    // "state.jam" raises again while a repeat of "state.paper" does not.
    EXPECT_TRUE(raised.keys().contains("j1:queuedstate.paper"));
    EXPECT_EQ(raised.react(job(JobState::queued, "state.jam"), true).needsPerson, false);
    EXPECT_EQ(raised.react(job(JobState::held, "state.door"), true).needsPerson, false);
    // Waiting for something no person can mend raises nothing.
    EXPECT_EQ(raised.react(job(JobState::queued, "state.unplugged"), true).needsPerson, std::nullopt);
    // The same key that raised while queued raises nothing while printing: a need counts only in a
    // state where the job waits.
    EXPECT_EQ(raised.react(job(JobState::printing, "state.paper"), true).needsPerson, std::nullopt);
    EXPECT_EQ(raised.react(job(JobState::failed), true).needsPerson, true);
    EXPECT_EQ(raised.react(job(JobState::failed), true).needsPerson, std::nullopt);
}

TEST(RaisedFor, PrintedAndCanceledJobsAreForgottenFailedOnesAreNot) {
    RaisedFor raised;
    raised.react(job(JobState::rendering), true);
    raised.react(job(JobState::queued, "state.paper"), true);
    raised.react(job(JobState::rendering, "", "j10"), true); // another id sharing the prefix "j1"
    raised.react(job(JobState::printed), true);
    // Forgetting must match the id with its colon. "j10:start" begins with "j1" but not with
    // "j1:", so the other job's key survives while both keys of "j1" go.
    EXPECT_EQ(raised.keys(), (std::set<std::string>{"j10:start"}));
    EXPECT_TRUE(raised.react(job(JobState::rendering), true).start) << "print again offers the window again";

    RaisedFor other;
    other.react(job(JobState::rendering, "", "j4"), true);
    other.react(job(JobState::failed, "", "j4"), true);
    // The start key from before the failure is still held, so continuing the job does not offer
    // the window again, and the failure below is not new either. Only the cancel empties the set.
    EXPECT_FALSE(other.react(job(JobState::rendering, "", "j4"), true).start) << "a continued failed job";
    EXPECT_EQ(other.react(job(JobState::failed, "", "j4"), true).needsPerson, std::nullopt);
    other.react(job(JobState::canceled, "", "j4"), true);
    EXPECT_TRUE(other.keys().empty());
}
