// Start-up after a crash: started jobs fail as interrupted, waiting jobs are queued again, stray
// documents become jobs; old printed documents are cleaned from the done folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

// What the previous run left in the job file.
void leave(ServiceRig& rig, const std::vector<JobRecord>& records) {
    // Local on purpose: the store is closed again when this function returns, before the service
    // starts on the same file.
    JobStore store(rig.tmp.file("jobs.jsonl"), 200, rig.clock);
    for (const auto& r : records) store.update(r);
}

// The name starts with "left ", so it cannot equal the bare document name under which a stray file
// becomes a job. That is what lets jobNamed tell leftover records from new jobs. Page counts stay
// at their defaults unless a test sets them.
JobRecord left(const std::string& id, double created, JobState state, int64_t printer, const std::string& file) {
    JobRecord r;
    r.id = id;
    r.name = "left " + id;
    r.created = Date{created};
    r.state = state;
    r.printer = printer;
    r.file = file;
    return r;
}

// Returns a copy of the first match, so a later change of the job does not show in it.
std::optional<JobRecord> jobNamed(ServiceRig& rig, const std::string& name) {
    for (const auto& r : rig.jobs->all())
        if (r.name == name) return r;
    return std::nullopt;
}

// Sets access and modification time to the same whole second; the cast drops any fraction. The
// ASSERT needs a void function and leaves only this helper, not the calling test.
void setModified(const std::string& path, double secondsSince1970) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Recovery, InterruptedJobsFailWaitingJobsAreQueuedAndStrayDocumentsBecomeJobs) {
    std::string printingId = "20260101000000001-000001", waitingId = "20260101000000002-000002",
                sendingId = "20260101000000003-000003";
    ServiceRig rig([&](ServiceRig& r) {
        // Entry 2 is the first in the book and its printer is attached, so documents without a
        // usable number land here and really print.
        r.entry(2, "SER2");
        r.entry(3); // unbound: its jobs wait where the test can see them
        r.ports->attach("SER2");
        // Three of five pages sent and two printed: recovery must fail the job without touching
        // these counts.
        JobRecord printing = left(printingId, 100, JobState::printing, 2, r.document("a.pdf", 5));
        printing.pages = 5;
        printing.pagesPrinted = 2;
        printing.pagesSent = 3;
        JobRecord waiting = left(waitingId, 200, JobState::queued, 3, r.document("b.pdf", 1));
        JobRecord sending = left(sendingId, 300, JobState::queued, 3, r.document("c.pdf", 1));
        // One page already sent marks the job as started although its state is still queued. That
        // is the difference from the waiting job above, and why this one fails instead of being
        // queued again.
        sending.pagesSent = 1;
        // The file name fits the pattern for printer 2, so only the record naming it keeps it from
        // becoming a new job.
        JobRecord failed = left("20260101000000004-000004", 400, JobState::failed, 2, r.document("p2-old.pdf", 1));
        // A record naming its document with a path spelled differently still names it.
        r.document("spelled.pdf", 1);
        JobRecord spelled = left("20260101000000005-000005", 500, JobState::canceled, 2, r.incoming + "/./spelled.pdf");
        leave(r, {printing, waiting, sending, failed, spelled});
        // The digits between "p" and the dash choose the printer, here 3. "p-nothing" and
        // "pq-letters" have none there and are treated like "plain". The ending must be ".pdf" in
        // lower case, so "UPPER.PDF" and "note.txt" are left alone.
        r.document("p3-1780000000000-ABCDEF12.pdf", 1);
        r.document("p250-1780000000000-ABCDEF12.pdf", 1);
        r.document("p-nothing.pdf", 1);
        r.document("pq-letters.pdf", 1);
        r.document("plain.pdf", 1);
        r.document("UPPER.PDF", 1);
        r.document("note.txt", 1);
    });
    // Taken before the start, so the whole record can be compared afterwards: apart from the
    // state, the two message fields and the finish time, nothing may differ.
    const JobRecord printingBefore = rig.job(printingId);
    rig.start();

    JobRecord expected = printingBefore;
    expected.state = JobState::failed;
    expected.messageKey = "job.interrupted";
    expected.message = "the app stopped while this job was printing";
    expected.finished = rig.clock->now();
    EXPECT_EQ(rig.job(printingId), expected);
    EXPECT_EQ(rig.job(sendingId).state, JobState::failed);
    EXPECT_EQ(rig.job(sendingId).messageKey, "job.interrupted");

    // The waiting job is queued again; its first write is the worker's.
    ASSERT_TRUE(rig.keyed(waitingId, "state.unbound"));
    // jobChanged runs on the worker just after the store write the line above saw: wait for it too.
    ASSERT_TRUE(eventually([&] { return !rig.changesOf(waitingId).empty(); }));
    const auto seen = rig.changesOf(waitingId);
    // The first change announced is already the worker's. If start-up announced the queueing
    // itself, that record would be in front instead.
    EXPECT_EQ(seen.front().stateKey, "state.unbound");

    const auto p3 = jobNamed(rig, "p3-1780000000000-ABCDEF12");
    ASSERT_TRUE(p3);
    EXPECT_EQ(p3->printer, 3);
    EXPECT_EQ(p3->copies, 1);
    EXPECT_EQ(p3->file, rig.incoming + "/p3-1780000000000-ABCDEF12.pdf");
    EXPECT_EQ(rig.job(p3->id).state, JobState::queued) << "behind the waiting job of printer 3";

    const auto p250 = jobNamed(rig, "p250-1780000000000-ABCDEF12");
    ASSERT_TRUE(p250);
    // The number is taken as written even though the book has no such entry. The job is not
    // redirected to the first entry but canceled, so it cannot come out on the wrong printer.
    EXPECT_EQ(p250->printer, 250);
    ASSERT_TRUE(rig.reaches(p250->id, JobState::canceled));
    EXPECT_EQ(rig.job(p250->id).messageKey, "job.printerremoved");

    for (const char* name : {"p-nothing", "pq-letters", "plain"}) {
        const auto j = jobNamed(rig, name);
        ASSERT_TRUE(j) << name;
        EXPECT_EQ(j->printer, 2) << name << " goes to the book's first entry";
        EXPECT_TRUE(rig.reaches(j->id, JobState::printed)) << name;
    }
    EXPECT_FALSE(jobNamed(rig, "UPPER"));
    EXPECT_FALSE(jobNamed(rig, "note"));
    EXPECT_FALSE(jobNamed(rig, "p2-old")) << "a failed job still names it";
    EXPECT_FALSE(jobNamed(rig, "spelled"));
    // Five leftover records plus five strays: p3, p250, p-nothing, pq-letters and plain.
    EXPECT_EQ(rig.jobs->all().size(), 5u + 5u);
}

TEST(Recovery, StrayDocumentWithoutNumberGoesToPrinterOneWithAnEmptyBook) {
    ServiceRig rig([](ServiceRig& r) { r.document("stray.pdf", 1); });
    rig.start();
    const auto j = jobNamed(rig, "stray");
    ASSERT_TRUE(j);
    // Without any entry to fall back on the number is 1; as that printer does not exist either,
    // the job ends canceled and does not wait forever.
    EXPECT_EQ(j->printer, 1);
    ASSERT_TRUE(rig.reaches(j->id, JobState::canceled));
    EXPECT_EQ(rig.job(j->id).messageKey, "job.printerremoved");
}

// A job file that names documents outside the spool folder (edited by hand, or by something else of the
// user's): the records stay, but those files are never printed, moved into the done folder or deleted.
TEST(Recovery, DocumentsOutsideTheSpoolFolderAreNeverPrintedMovedOrDeleted) {
    namespace fs = std::filesystem;
    std::string outside, inside;
    const std::vector<std::string> queuedIds = {"20260101000000001-000001", "20260101000000002-000002",
                                                "20260101000000003-000003"};
    const std::string printedId = "20260101000000004-000004", failedId = "20260101000000005-000005",
                      soundId = "20260101000000006-000006";
    ServiceRig rig([&](ServiceRig& r) {
        // With 0 days age protects no done document, so cleaning that followed a record out of the
        // folder would delete the file here.
        r.config.keepDoneDays = 0;
        r.printer(1, "SER1");
        outside = r.tmp.file("thesis.pdf");
        StoreTestFolder::write(outside, "pages 2\n");
        const std::string link = PrivateFiles::join(r.incoming, "p1-link.pdf");
        // The third way to reach the same outside file, after its plain path and a path with "..".
        // The link lies inside the incoming folder under a name that fits printer 1, so a check of
        // the name or folder alone would accept it.
        fs::create_symlink(outside, link);
        JobRecord printed = left(printedId, 400, JobState::printed, 1, outside);
        printed.pages = printed.pagesPrinted = 2;
        JobRecord failed = left(failedId, 500, JobState::failed, 1, r.incoming + "/../../thesis.pdf");
        failed.pages = 2;
        failed.pagesPrinted = 1;
        inside = r.document("sound.pdf", 1);
        leave(r,
              {left(queuedIds[0], 100, JobState::queued, 1, outside),
               left(queuedIds[1], 200, JobState::queued, 1, r.incoming + "/../../thesis.pdf"),
               left(queuedIds[2], 300, JobState::queued, 1, link), printed, failed,
               left(soundId, 600, JobState::queued, 1, inside)});
    });
    rig.start();
    // The sound job is the newest on the same printer, so its printing shows that the refused jobs
    // do not block the queue.
    ASSERT_TRUE(rig.reaches(soundId, JobState::printed));
    for (const std::string& id : queuedIds) {
        ASSERT_TRUE(rig.reaches(id, JobState::failed)) << id;
        EXPECT_EQ(rig.job(id).messageKey, "job.nofile") << id;
        // The path is cleared from the record, so no later step can follow it.
        EXPECT_EQ(rig.job(id).file, "") << id;
    }
    // Waited for separately, because the move to the done folder may come after the state has
    // become printed.
    ASSERT_TRUE(eventually([&] { return rig.job(soundId).file == rig.done + "/sound.pdf"; }));
    EXPECT_EQ(pagesOut(rig.printed("SER1"), 1), (std::vector<int64_t>{0})) << "only the sound job printed";
    EXPECT_EQ(rig.jobs->all().size(), 6u) << "the link in the incoming folder is no stray document";
    for (const std::string& id : {printedId, failedId}) {
        EXPECT_FALSE(rig.job(id).canContinue()) << id;
        EXPECT_FALSE(rig.job(id).canPrintAgain()) << id;
    }
    // Called although both can-checks above say no: the service itself has to ignore the request,
    // not just the views that offer it.
    rig.service->printAgain(printedId);
    rig.service->continueJob(failedId);
    EXPECT_EQ(rig.job(printedId).state, JobState::printed);
    EXPECT_EQ(rig.job(failedId).state, JobState::failed);
    EXPECT_EQ(StoreTestFolder::read(outside), "pages 2\n");
    EXPECT_TRUE(fs::is_symlink(PrivateFiles::join(rig.incoming, "p1-link.pdf")));
    std::vector<std::string> inDone;
    for (const auto& e : fs::directory_iterator(rig.done)) inDone.push_back(e.path().filename().string());
    EXPECT_EQ(inDone, (std::vector<std::string>{"sound.pdf"}));
    // Three queued records, the printed one and the failed one; the sixth names a document inside
    // the folder.
    EXPECT_TRUE(rig.log.has("W jobs: 5 record(s) name a document outside the spool folder; it counts as gone"));
}

TEST(CleanDone, OldDocumentsGoUnlessAnUnfinishedJobStillNamesThem) {
    // A negative number of days (a hand-edited setting) keeps the default three days.
    for (const int64_t keep : {int64_t{3}, int64_t{0}, int64_t{-2}}) {
        // True for 3 and for -2; only 0 removes the recent documents.
        const bool threeDays = keep != 0;
        const double day = 86400.0;
        std::string pending;
        ServiceRig rig([&](ServiceRig& r) {
            const double now = r.clock->now().secondsSince1970;
            r.config.keepDoneDays = keep;
            r.entry(1); // unbound: the queued job below waits
            auto put = [&](const std::string& name, double age) {
                const std::string path = PrivateFiles::join(r.done, name);
                StoreTestFolder::write(path, "pages 1\n");
                // Ages are counted from the rig's clock. A freshly written file carries the
                // system's time, which has no relation to that clock, so the time is set by hand.
                setModified(path, now - age);
                return path;
            };
            // Four days is past the limit of three and two days is within it. With 0 even the
            // document that is one second old goes, while the text file stays at 30 days because
            // only documents ending in ".pdf" are cleaned.
            put("old.pdf", 4 * day);
            put("recent.pdf", 2 * day);
            put("second.pdf", 1.0);
            put("old.txt", 30 * day);
            // Printed, then "print again", and the app stopped before it printed.
            pending = put("again.pdf", 10 * day);
            JobRecord again = left("20260101000000001-00000a", 100, JobState::queued, 1, pending);
            again.attempts = 1;
            leave(r, {again});
        });
        rig.start();
        // Checked without waiting: cleaning has to be finished when start returns.
        EXPECT_FALSE(StoreTestFolder::exists(rig.done + "/old.pdf")) << keep;
        EXPECT_EQ(StoreTestFolder::exists(rig.done + "/recent.pdf"), threeDays) << keep;
        EXPECT_EQ(StoreTestFolder::exists(rig.done + "/second.pdf"), threeDays) << keep;
        EXPECT_TRUE(StoreTestFolder::exists(rig.done + "/old.txt")) << keep;
        EXPECT_TRUE(StoreTestFolder::exists(pending)) << keep << ": the queued job's document stays";
        EXPECT_TRUE(rig.keyed("20260101000000001-00000a", "state.unbound"));
    }
}

} // namespace
} // namespace orlix::test
