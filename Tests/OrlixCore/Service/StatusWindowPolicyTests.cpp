// The status window's show and hide decisions, driven over a timeline.
#include "OrlixCore/Service/StatusWindowPolicy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using namespace std::chrono_literals;
using TP = StatusWindowPolicy::TimePoint;
constexpr auto shown = WindowPlace::shown;
constexpr auto hidden = WindowPlace::hidden;
constexpr auto minimized = WindowPlace::minimized;

// Turns seconds into a time point counted from the clock's epoch. The policy is handed the time on
// each call, so a timeline of a minute runs without any waiting. The cast is needed because
// fractional seconds do not convert to the clock's own ticks by themselves.
TP at(double seconds) {
    return TP{} + std::chrono::duration_cast<TP::duration>(std::chrono::duration<double>(seconds));
}

// One tick of a timeline and the answer it must give.
struct Tick {
    double t;
    WindowPlace place;
    bool jobsActive;
    bool onStatusTab;
    bool mouseOver;
    WindowAction expected;
};

// Feeds all ticks to the same policy, so each answer depends on the ones before it and the rows
// must stay in time order. EXPECT lets the timeline run on after a wrong answer; later mismatches
// may only follow from the first.
void runTimeline(StatusWindowPolicy& policy, const std::vector<Tick>& ticks) {
    for (const auto& k : ticks) {
        EXPECT_EQ(policy.tick(at(k.t), k.place, k.jobsActive, k.onStatusTab, k.mouseOver), k.expected)
            << "tick at " << k.t;
    }
}

// The two seconds count from the first tick without active jobs, not from the job's start: 1.0 + 2
// = 3.0. The deadline itself already counts as reached, and returning to the tray gives up both
// ownership and deadline.
TEST(StatusWindowPolicy, DriverOpenedWindowReturnsTwoSecondsAfterPrinting) {
    StatusWindowPolicy p;
    EXPECT_EQ(p.jobStarted(hidden), WindowAction::showPassive);
    EXPECT_TRUE(p.driverOwned());
    runTimeline(p,
                {
                    {0.0, shown, true, true, false, WindowAction::none},  // still printing
                    {1.0, shown, false, true, false, WindowAction::none}, // printing over: deadline 3.0
                    {2.9, shown, false, true, false, WindowAction::none}, // 1.9 s later
                    {3.0, shown, false, true, false, WindowAction::returnToTray},
                });
    EXPECT_FALSE(p.driverOwned());
    EXPECT_FALSE(p.deadline());
}

// A window that was already open belongs to the user, so the job takes no ownership and no
// countdown starts, even after 60 idle seconds.
TEST(StatusWindowPolicy, JobStartedOnShownWindowNeverReturnsByItself) {
    StatusWindowPolicy p;
    EXPECT_EQ(p.jobStarted(shown), WindowAction::none);
    runTimeline(p,
                {
                    {0.0, shown, false, true, false, WindowAction::none},
                    {5.0, shown, false, true, false, WindowAction::none},
                    {60.0, shown, false, true, false, WindowAction::none},
                });
    EXPECT_FALSE(p.deadline());
}

// A minimized window is taken over just as a hidden one is. Every tick with the pointer over it
// moves the deadline to two seconds from then: the tick at 5.0 is well past the first deadline of
// 2.0 and still does nothing. The last such tick, at 30.0, gives 32.0.
TEST(StatusWindowPolicy, PointerOverWindowPostponesTheReturn) {
    StatusWindowPolicy p;
    p.jobStarted(minimized);
    runTimeline(p,
                {
                    {0.0, shown, false, true, true, WindowAction::none},
                    {5.0, shown, false, true, true, WindowAction::none},
                    {30.0, shown, false, true, true, WindowAction::none}, // deadline now 32.0
                    {31.0, shown, false, true, false, WindowAction::none},
                    {31.99, shown, false, true, false, WindowAction::none},
                    {32.0, shown, false, true, false, WindowAction::returnToTray},
                });
}

// At 2.5 the first deadline of 2.0 has already passed. Had the other tab merely paused the
// countdown, the window would vanish the moment the user came back; instead the count starts over
// at 2.5 + 2 = 4.5.
TEST(StatusWindowPolicy, OtherTabClearsDeadlineAndStatusTabStartsAfresh) {
    StatusWindowPolicy p;
    p.jobStarted(hidden);
    runTimeline(p,
                {
                    {0.0, shown, false, true, false, WindowAction::none},  // deadline 2.0
                    {1.5, shown, false, false, false, WindowAction::none}, // settings tab: cleared
                    {2.5, shown, false, true, false, WindowAction::none},  // fresh deadline 4.5
                    {4.4, shown, false, true, false, WindowAction::none},
                    {4.5, shown, false, true, false, WindowAction::returnToTray},
                });
}

// The second argument says that a job failed, and this is what pins. The window is driver-owned as
// well, yet a pin outweighs the countdown, so 100 idle seconds change nothing. Hiding it clears
// pin and ownership together; a leftover pin would keep the next print's window open past 202.0.
TEST(StatusWindowPolicy, FailurePinsTheWindowUntilUserHides) {
    StatusWindowPolicy p;
    EXPECT_EQ(p.needsPerson(hidden, true), WindowAction::showActive);
    EXPECT_TRUE(p.failurePinned());
    runTimeline(p,
                {
                    {0.0, shown, false, true, false, WindowAction::none},
                    {10.0, shown, false, true, false, WindowAction::none},
                    {100.0, shown, false, true, false, WindowAction::none},
                });
    p.userHid();
    EXPECT_FALSE(p.failurePinned());
    EXPECT_FALSE(p.driverOwned());
    // After the user hid it, a new print opens and returns as usual.
    EXPECT_EQ(p.jobStarted(hidden), WindowAction::showPassive);
    runTimeline(p,
                {
                    {200.0, shown, false, true, false, WindowAction::none},
                    {202.0, shown, false, true, false, WindowAction::returnToTray},
                });
}

// The window is brought to the front in either case; what differs is who owns it afterwards.
// Already shown, it stays the user's and is never sent away by itself.
TEST(StatusWindowPolicy, NeedsPersonOnShownWindowKeepsItsOwner) {
    StatusWindowPolicy p;
    EXPECT_EQ(p.needsPerson(shown, false), WindowAction::showActive);
    EXPECT_FALSE(p.driverOwned());
    EXPECT_FALSE(p.failurePinned());
    runTimeline(
        p,
        {{0.0, shown, false, true, false, WindowAction::none}, {9.0, shown, false, true, false, WindowAction::none}});
    // Waiting (not failed) on a hidden window takes ownership but pins nothing.
    StatusWindowPolicy q;
    // A fresh policy, so that nothing from the shown window above carries over.
    EXPECT_EQ(q.needsPerson(hidden, false), WindowAction::showActive);
    EXPECT_TRUE(q.driverOwned());
    EXPECT_FALSE(q.failurePinned());
}

// Touching the window makes it the user's, which ends any countdown, but the failure still stands
// and so the pin stays. Compare hiding and minimising, which drop both.
TEST(StatusWindowPolicy, UserTouchEndsOwnershipButKeepsPin) {
    StatusWindowPolicy p;
    p.needsPerson(hidden, true);
    p.tick(at(0), shown, false, true, false);
    p.userTouched();
    EXPECT_FALSE(p.driverOwned());
    EXPECT_TRUE(p.failurePinned());
    EXPECT_FALSE(p.deadline());
}

// No call reports the minimising: the policy learns of it from the place given to the tick at 1.0.
// From then on the window counts as the user's, which is why showing it again at 2.0 starts
// nothing.
TEST(StatusWindowPolicy, MinimisingDriverOwnedWindowDropsOwnershipAndPin) {
    StatusWindowPolicy p;
    p.needsPerson(hidden, true);
    runTimeline(p,
                {
                    {0.0, shown, false, true, false, WindowAction::none},
                    {1.0, minimized, false, true, false, WindowAction::none},
                });
    EXPECT_FALSE(p.driverOwned());
    EXPECT_FALSE(p.failurePinned());
    // Shown again later: no countdown comes back.
    runTimeline(
        p,
        {{2.0, shown, false, true, false, WindowAction::none}, {10.0, shown, false, true, false, WindowAction::none}});
    EXPECT_FALSE(p.deadline());
}

// The answer is `none` since the window is already shown, yet the call still has an effect: the
// countdown from the earlier print must not close the window during the new one.
TEST(StatusWindowPolicy, ActionsClearAPendingDeadline) {
    StatusWindowPolicy p;
    p.jobStarted(hidden);
    p.tick(at(0), shown, false, true, false);
    // Without a deadline here the last check would pass without proving anything.
    ASSERT_TRUE(p.deadline());
    EXPECT_EQ(p.jobStarted(shown), WindowAction::none);
    EXPECT_FALSE(p.deadline());
}

// Whole seconds, rounded up: at 11.6 there are 0.4 s left and the answer is 1, so 0 appears only
// once the deadline is reached. Past it the answer stays at 0 and does not go negative. Without a
// deadline there is no value at all.
TEST(StatusWindowPolicy, SecondsLeft) {
    StatusWindowPolicy p;
    EXPECT_FALSE(p.secondsLeft(at(0)));
    p.jobStarted(hidden);
    p.tick(at(10.0), shown, false, true, false); // deadline 12.0
    struct Case {
        double now;
        long left;
    };
    for (const auto& c : std::vector<Case>{{10.0, 2}, {11.6, 1}, {11.99, 1}, {12.0, 0}, {13.0, 0}}) {
        // ASSERT, because the next line dereferences the optional. Asking does not use up the
        // deadline; even at 13.0 it is still there, as no tick has acted on it.
        ASSERT_TRUE(p.secondsLeft(at(c.now))) << c.now;
        EXPECT_EQ(*p.secondsLeft(at(c.now)), c.left) << c.now;
    }
}

} // namespace
} // namespace orlix
