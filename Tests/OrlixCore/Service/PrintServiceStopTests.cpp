// Stopping workers: printers removed from the book, and the whole service at quit, including workers
// whose printer stopped answering in the middle of a job.
#include <gtest/gtest.h>

#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

// Waits until the printer's worker is inside a run that cannot get an answer.
bool stuck(ServiceRig& rig, const std::string& id) {
    return eventually([&] { return rig.job(id).state == JobState::rendering; }, 5.0);
}

TEST(PrintServiceStop, RemovedPrinterCancelsItsQueuedJobs) {
    ServiceRig rig;
    rig.entry(1);
    rig.entry(2);
    rig.start();
    rig.service->pauseIntake(); // both jobs stay in the worker's queue
    const JobRecord a = rig.submit(rig.document("a.pdf", 1), 2);
    const JobRecord b = rig.submit(rig.document("b.pdf", 1), 2);
    const JobRecord other = rig.submit(rig.document("o.pdf", 1), 1);
    rig.book->remove(2);
    const int before = rig.printersChangedCount();
    rig.service->syncPrinters();
    for (const auto& r : {a, b}) {
        const JobRecord j = rig.job(r.id);
        EXPECT_EQ(j.state, JobState::canceled);
        EXPECT_EQ(j.messageKey, "job.printerremoved");
        EXPECT_EQ(j.message, "printer 2 was removed");
        EXPECT_EQ(j.finished, rig.clock->now());
        EXPECT_TRUE(rig.log.has("I job " + r.id + ": canceled - its printer 2 was removed"));
    }
    EXPECT_EQ(rig.job(other.id).state, JobState::queued);
    EXPECT_EQ(rig.printersChangedCount(), before + 1);
}

TEST(PrintServiceStop, StopAllCancelsWaitingJobsAndLeavesQueuedOnesForTheNextStart) {
    ServiceRig rig;
    rig.entry(1, "SER1"); // never plugged in
    rig.start();
    const JobRecord waiting = rig.submit(rig.document("w.pdf", 1), 1);
    const JobRecord behind = rig.submit(rig.document("q.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(waiting.id, "state.unplugged"));
    rig.service->stopAll();
    EXPECT_EQ(rig.job(waiting.id).state, JobState::canceled);
    EXPECT_EQ(rig.job(waiting.id).messageKey, "job.canceled");
    EXPECT_EQ(rig.job(behind.id).state, JobState::queued);
    EXPECT_EQ(rig.job(behind.id).stateKey, "");
}

TEST(PrintServiceStop, StopAllWaitsForAllWorkersTogetherAndAbandonsHungOnes) {
    ServiceRig rig;
    // Three waits one after the other would take 6 s: the bound below leaves a loaded machine 2.5 s of
    // slack and still tells one deadline from three.
    rig.service->stopWait = std::chrono::seconds(2);
    std::vector<std::string> ids;
    for (int n = 1; n <= 3; ++n) {
        const std::string serial = "HUNG" + std::to_string(n);
        rig.printer(n, serial);
        rig.ports->setHang(serial, true);
    }
    rig.start();
    for (int n = 1; n <= 3; ++n) ids.push_back(rig.submit(rig.document("h" + std::to_string(n) + ".pdf", 2), n).id);
    for (const auto& id : ids) ASSERT_TRUE(stuck(rig, id));

    const auto t0 = std::chrono::steady_clock::now();
    rig.service->stopAll();
    const double took = secondsSince(t0);
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 4.5) << "one deadline for all three, not one each";
    // Nobody rewrote the running jobs; the abandoned workers still hold them, and the service.
    for (const auto& id : ids) EXPECT_EQ(rig.job(id).state, JobState::rendering);
    std::weak_ptr<PrintService> weak = rig.service;
    rig.service.reset();
    EXPECT_FALSE(weak.expired()) << "the hung threads keep the service alive";

    rig.ports->releaseAll();
    for (const auto& id : ids) EXPECT_TRUE(eventually([&] { return rig.job(id).isTerminal(); }));
    EXPECT_TRUE(eventually([&] { return weak.expired(); }));
    for (const auto& id : ids) EXPECT_NE(rig.job(id).messageKey, "job.printerremoved");
}

TEST(PrintServiceStop, RemovingAPrinterWhoseWorkerHangsLeavesItsRunningJobToIt) {
    ServiceRig rig;
    rig.service->stopWait = std::chrono::milliseconds(300);
    rig.printer(1, "SER1");
    rig.printer(2, "HUNG");
    rig.ports->setHang("HUNG", true);
    rig.start();
    const JobRecord running = rig.submit(rig.document("r.pdf", 2), 2);
    ASSERT_TRUE(stuck(rig, running.id));
    const JobRecord queued = rig.submit(rig.document("q.pdf", 1), 2);
    rig.book->remove(2);
    rig.service->syncPrinters();
    EXPECT_EQ(rig.job(queued.id).messageKey, "job.printerremoved");
    EXPECT_EQ(rig.job(running.id).state, JobState::rendering) << "not rewritten under its worker";
    EXPECT_FALSE(rig.log.has("I job " + running.id + ": canceled - its printer 2 was removed"));

    rig.ports->releaseAll();
    ASSERT_TRUE(eventually([&] { return rig.job(running.id).isTerminal(); }));
    ASSERT_TRUE(eventually([&] { return rig.log.countPrefix("I job " + running.id + ": job.") == 1; }));
    const auto seen = rig.changesOf(running.id);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const JobRecord& r) { return r.isTerminal(); }), 1)
        << "exactly one ending, written by the worker";
    EXPECT_NE(rig.job(running.id).messageKey, "job.printerremoved");
    // Printer 1 was never disturbed.
    const JobRecord fine = rig.submit(rig.document("f.pdf", 1), 1);
    EXPECT_TRUE(rig.reaches(fine.id, JobState::printed));
}

} // namespace
} // namespace orlix::test
