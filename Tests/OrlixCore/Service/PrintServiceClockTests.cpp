// The workers wait through the service's clock, never on the machine's clocks directly: a clock whose
// steady time leaps over waits makes waits of an hour pass at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

// Dates from a ManualClock; steady time that leaps: a wait that nothing ends within a millisecond of
// real time takes the clock's steady time straight to its deadline.
class LeapingClock final : public WallClock {
public:
    explicit LeapingClock(std::shared_ptr<ManualClock> dates) : dates_(std::move(dates)) {}

    Date now() const override { return dates_->now(); }
    CivilTime local(Date date) const override { return dates_->local(date); }

    SteadyTime steadyNow() const override {
        std::lock_guard<std::mutex> g(lock_);
        return Steady::now() + leapt_;
    }
    bool waitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& held, SteadyTime deadline,
                   const std::function<bool()>& ready) const override {
        // A moment of real time first, so a signal on its way still ends the wait.
        if (changed.wait_for(held, std::chrono::milliseconds(1), ready)) return true;
        std::lock_guard<std::mutex> g(lock_);
        const SteadyTime now = Steady::now() + leapt_;
        if (deadline > now) leapt_ += deadline - now;
        return ready();
    }

    // The steady time leapt over so far.
    Steady::duration leapt() const {
        std::lock_guard<std::mutex> g(lock_);
        return leapt_;
    }

private:
    std::shared_ptr<ManualClock> dates_;
    mutable std::mutex lock_;          // guards leapt_
    mutable Steady::duration leapt_{}; // added to the machine's steady time
};

struct LeapingRig {
    std::shared_ptr<LeapingClock> clock;
    ServiceRig rig{[this](ServiceRig& r) {
        clock = std::make_shared<LeapingClock>(r.clock);
        r.serviceClock = clock;
    }};
};

TEST(PrintServiceClock, AJobWaitingForItsPrinterChecksAgainAfterTheStepOnTheServiceClock) {
    LeapingRig leaping;
    ServiceRig& rig = leaping.rig;
    // A minute on the service's clock between two checks; on the machine's clocks the job would not
    // print within the bound below.
    rig.service->waitStep = std::chrono::minutes(1);
    rig.entry(1, "SER1");
    rig.start();
    const JobRecord r = rig.submit(rig.document("w.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(r.id, "state.unplugged"));
    rig.ports->attach("SER1");
    rig.service->tickUsb();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed, 30.0));
    EXPECT_LT(secondsSince(t0), 30.0);
    EXPECT_GE(leaping.clock->leapt(), std::chrono::seconds(30)) << "the wait was counted on the service's clock";
}

TEST(PrintServiceClock, AStopGivesUpOnAHungWorkerAtTheDeadlineOfTheServiceClock) {
    LeapingRig leaping;
    ServiceRig& rig = leaping.rig;
    rig.service->stopWait = std::chrono::hours(1);
    rig.printer(1, "HUNG");
    rig.ports->setHang("HUNG", true);
    rig.start();
    const JobRecord r = rig.submit(rig.document("h.pdf", 2), 1);
    ASSERT_TRUE(eventually([&] { return rig.job(r.id).state == JobState::rendering; }, 5.0));
    const auto before = leaping.clock->leapt();
    const auto t0 = std::chrono::steady_clock::now();
    rig.service->stopAll();
    EXPECT_LT(secondsSince(t0), 60.0) << "not an hour of the machine's time";
    EXPECT_GE(leaping.clock->leapt() - before, std::chrono::minutes(59)) << "the hour passed on the service's clock";
    EXPECT_EQ(rig.job(r.id).state, JobState::rendering) << "the hung worker still holds its job";
    rig.ports->releaseAll();
    EXPECT_TRUE(eventually([&] { return rig.job(r.id).isTerminal(); }));
}

} // namespace
} // namespace orlix::test
