// Jobs waiting for their printer (unbound, unplugged, busy, failing to open) and going on once it can
// be used; intake paused and resumed; status looks taken between jobs.
#include <gtest/gtest.h>

#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

// The USB watch does not run by itself in this test: a plugged-in printer goes unnoticed until
// tickUsb() is called by hand, which lets the test check the state on both sides of that call.
TEST(PrintServiceWaiting, PrinterPluggedInWhileAJobWaits) {
    ServiceRig rig;
    rig.entry(1, "SER1");
    rig.start();
    const JobRecord r = rig.submit(rig.document("w.pdf", 2), 1);
    ASSERT_TRUE(rig.keyed(r.id, "state.unplugged"));
    EXPECT_EQ(rig.job(r.id).state, JobState::queued);

    rig.ports->attach("SER1");
    // Gives the worker time to take the job too early. Attaching the port alone must not move it
    // out of state.unplugged.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(rig.job(r.id).stateKey, "state.unplugged") << "attached, but the watch has not seen it yet";
    rig.service->tickUsb();
    EXPECT_TRUE(rig.log.has("I usb: printer SER1 plugged in"));
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    EXPECT_EQ(pagesOut(rig.printed("SER1"), 2), (std::vector<int64_t>{0, 1}));
}

TEST(PrintServiceWaiting, UnboundPrinterIsBoundByTheWatchAndPrints) {
    ServiceRig rig;
    rig.entry(1);
    rig.start();
    const JobRecord r = rig.submit(rig.document("u.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(r.id, "state.unbound"));
    // The record carries no serial while the book entry has none. Once the watch has bound NEW1 to
    // number 1, the same job is printed with that serial, as the last check shows.
    EXPECT_EQ(rig.job(r.id).printerSerial, "");
    rig.ports->attach("NEW1");
    rig.service->tickUsb();
    // Read without waiting, so the binding must be finished by the time tickUsb() returns.
    EXPECT_EQ(rig.book->byNumber(1)->serial, "NEW1");
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    EXPECT_EQ(rig.job(r.id).printerSerial, "NEW1");
}

TEST(PrintServiceWaiting, BusyPrinterIsTriedAgainUntilItIsFree) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.ports->setBusy("SER1", true);
    rig.start();
    const JobRecord r = rig.submit(rig.document("b.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(r.id, "state.busy"));
    // Time for several tries against the busy port; none of them may fail the job or take it out
    // of the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(rig.job(r.id).state, JobState::queued);
    // No tick and no wake-up call follows, so the job can only print if the worker tries the port
    // again by itself.
    rig.ports->setBusy("SER1", false);
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
}

TEST(PrintServiceWaiting, UnexpectedOpenErrorWaitsAsBusyAndIsLoggedEachPass) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.ports->setOpenError("SER1", "the interface went away");
    rig.start();
    const JobRecord r = rig.submit(rig.document("e.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(r.id, "state.busy"));
    const std::string warning = "W job " + r.id + ": cannot open SER1: the interface went away";
    // Three equal warnings prove at least three passes, while the change list below may hold
    // state.busy just once: a pass that finds the same state logs again but does not announce the
    // job again.
    ASSERT_TRUE(eventually([&] { return rig.log.count(warning) >= 3; }));
    const auto seen = rig.changesOf(r.id);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const JobRecord& x) { return x.stateKey == "state.busy"; }),
              1);
    rig.ports->setOpenError("SER1", "");
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
}

TEST(PrintServiceWaiting, PausedIntakeLeavesJobsQueuedAndResumingStartsThemAtOnce) {
    ServiceRig rig;
    rig.service->wakeWait = std::chrono::seconds(60); // only a wake-up can start the job within the bounds below
    rig.printer(1, "SER1");
    rig.start();
    rig.service->pauseIntake();
    const JobRecord r = rig.submit(rig.document("p.pdf", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.job(r.id).state, JobState::queued);
    EXPECT_EQ(rig.job(r.id).stateKey, "") << "never taken from the queue";
    // A job held back by the pause still counts as work, although nothing is running.
    EXPECT_FALSE(rig.service->isIdle());
    // Looks are still taken while paused.
    rig.service->requestLook("SER1");
    // The 20 s limit is well below the 60 s wakeWait, so the request itself has to wake the
    // worker, even during the pause.
    ASSERT_TRUE(eventually([&] { return rig.service->look("SER1").has_value(); }, 20.0));
    rig.service->resumeIntake();
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed, 20.0));
    EXPECT_TRUE(rig.service->isIdle());
}

TEST(PrintServiceLooks, LookOfAnIdlePrinterAndOfABusyOne) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const int before = rig.printersChangedCount();
    // Serials match whatever their case: asked as ser1 and read as Ser1, the look is still stored
    // as SER1.
    rig.service->requestLook("ser1");
    ASSERT_TRUE(eventually([&] { return rig.service->look("SER1").has_value(); }));
    EXPECT_EQ(*rig.service->look("Ser1"), PrinterLook("SER1", true, CaptCondition::ready, false, rig.clock->now()));
    // Waited for rather than read at once, since the look can be visible before its announcement
    // has been counted.
    ASSERT_TRUE(eventually([&] { return rig.printersChangedCount() == before + 1; }));

    // The same condition again: a new time, nothing announced.
    rig.clock->advance(5);
    rig.service->requestLook("SER1");
    // Condition and busy flag equal those of the first look, so only the time, moved on by 5,
    // tells that the second one was taken.
    ASSERT_TRUE(eventually([&] { return rig.service->look("SER1")->at == rig.clock->now(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rig.printersChangedCount(), before + 1);

    rig.ports->setBusy("SER1", true);
    rig.service->requestLook("SER1");
    ASSERT_TRUE(eventually([&] { return rig.service->look("SER1")->busy; }));
    // A busy printer gives no condition, only the busy flag. That differs from the ready look, so
    // the count rises to before + 2: one for the first look, none for the repeat, one for this.
    EXPECT_EQ(*rig.service->look("SER1"), PrinterLook("SER1", true, std::nullopt, true, rig.clock->now()));
    EXPECT_TRUE(eventually([&] { return rig.printersChangedCount() == before + 2; }));
    // Equal counts mean that no look has left the port open.
    EXPECT_EQ(rig.ports->inspect("SER1", [](TestPorts::Unit& u) { return u.opens == u.closes; }), true);
}

TEST(PrintServiceLooks, FailedLookIsLoggedAndLooksNeedABoundPresentPrinter) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.entry(2, "SER2"); // bound, never plugged in
    rig.entry(3);
    rig.start();
    rig.ports->setOpenError("SER1", "stuck");
    rig.service->requestLook("SER1");
    ASSERT_TRUE(eventually([&] { return rig.service->look("SER1").has_value(); }));
    // An open error leaves the condition empty and busy false. A waiting job treats the same kind
    // of error differently and shows state.busy.
    EXPECT_EQ(*rig.service->look("SER1"), PrinterLook("SER1", true, std::nullopt, false, rig.clock->now()));
    EXPECT_TRUE(rig.log.has("W usb: status of SER1: stuck"));

    rig.service->requestLook("SER2");
    rig.service->requestLook("UNKNOWN");
    // Nothing signals a look that is not taken, so the test waits a fixed time before checking
    // that neither serial has one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(rig.service->look("SER2"));
    EXPECT_FALSE(rig.service->look("UNKNOWN"));
}

TEST(PrintServiceLooks, LookAskedWhilePrintingIsTakenAfterTheJob) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    // Asked two printer-seconds into the run, from inside it.
    rig.ports->onNextOpen("SER1", [&rig](TestPrinterLink& link) {
        link.at(link.now() + 2.0, [&rig] { rig.service->requestLook("SER1"); });
    });
    // Submitted after the hook is set, because the worker may open the port at once and the hook
    // has to catch the job's open, not the look's.
    const JobRecord r = rig.submit(rig.document("l.pdf", 4), 1);
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    // The job can be marked printed before the look is taken, so the look needs its own wait.
    ASSERT_TRUE(eventually([&] { return rig.service->look("SER1").has_value(); }));
    EXPECT_EQ(rig.service->look("SER1")->condition, CaptCondition::ready);
    // The look's port was opened after the job's port closed: two opens, never overlapping.
    EXPECT_TRUE(eventually(
        [&] { return rig.ports->inspect("SER1", [](TestPorts::Unit& u) { return u.opens == 2 && u.closes == 2; }); }));
}

} // namespace
} // namespace orlix::test
