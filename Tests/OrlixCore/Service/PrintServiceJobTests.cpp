// Jobs end to end on the test printer: submitted, printed and moved to the done folder; cancelled
// while waiting, queued or printing; continued after a failure; printed again; dismissed.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "Tests/OrlixCore/Service/ServiceRig.hpp"

namespace orlix::test {
namespace {

// Runs print jobs through a started service on ServiceRig and checks the stored record, the log
// lines, the files and the pages that came out of the test printer. A test sets up the book and
// the printer, starts the service, submits a document and then polls, because a worker thread does
// the printing beside it. A record that has reached its state does not mean the steps after it are
// over, so log lines, closed ports and change reports are awaited on their own. patientSession and
// failedBy serve the fault tests: one limits how long a session bears a held printer, the other
// drives a job into a scripted fault and hands back its failed record. Pages out are compared as
// indexes from 0, while log lines count from 1.
std::unique_ptr<CaptSession> patientSession(CaptLink& link, const PrintJob::LogFn& log, double holdLimit) {
    auto session = std::make_unique<CaptSession>(link, log);
    session->holdLimit = holdLimit;
    return session;
}

// Printer 1 ("SER1") meets `fault` while a job of `pages` pages prints on it: the job's record once it
// has failed, none when it never did.
std::optional<JobRecord> failedBy(ServiceRig& rig, const FaultScript& fault, const std::string& document,
                                  int64_t pages) {
    rig.printer(1, "SER1");
    // The fault has to be scripted before the job is submitted, or the worker could print past the
    // page where it should strike.
    rig.ports->script("SER1", fault);
    rig.start();
    const JobRecord r = rig.submit(rig.document(document, pages), 1);
    // GoogleTest's ASSERT macros need a function that returns void, so a job that never fails is
    // told by an empty result, which the callers assert on.
    if (!rig.reaches(r.id, JobState::failed)) return std::nullopt;
    return rig.job(r.id);
}

TEST(PrintServiceJobs, SubmittedJobPrintsAndItsDocumentMovesToDone) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const std::string path = rig.document("p1-1780000000000-0A1B2C3D.pdf", 3);
    const JobRecord submitted = rig.submit(path, 1, 1, "Report");
    EXPECT_EQ(submitted.state, JobState::queued);
    EXPECT_EQ(submitted.copies, 1);
    ASSERT_TRUE(rig.reaches(submitted.id, JobState::printed));
    // The log line follows the stored record, so reaching printed is not enough; the log checks
    // further down rely on this wait.
    ASSERT_TRUE(eventually([&] { return rig.log.countPrefix("I job " + submitted.id + ": job.printed") == 1; }));

    const JobRecord j = rig.job(submitted.id);
    EXPECT_EQ(j.messageKey, "job.printed");
    EXPECT_EQ(j.message, "3 page(s) printed");
    EXPECT_EQ(j.pages, 3);
    EXPECT_EQ(j.pagesPrinted, 3);
    EXPECT_EQ(j.pagesSent, 3);
    EXPECT_EQ(j.printerSerial, "SER1");
    EXPECT_EQ(j.stateKey, "");
    // Equality holds because nothing in this test advances the rig's clock between submitting and
    // finishing.
    EXPECT_EQ(j.finished, rig.clock->now());
    EXPECT_EQ(j.file, rig.done + "/p1-1780000000000-0A1B2C3D.pdf");
    EXPECT_TRUE(StoreTestFolder::exists(j.file));
    EXPECT_FALSE(StoreTestFolder::exists(path));
    EXPECT_EQ(pagesOut(rig.printed("SER1"), 3), (std::vector<int64_t>{0, 1, 2}));

    const std::string id = submitted.id;
    EXPECT_TRUE(rig.log.has("I job " + id + ": \"Report\" for printer 1 (Queue 1)"));
    EXPECT_TRUE(rig.log.has("I job " + id + ": printing on SER1 from page 1"));
    EXPECT_EQ(rig.log.countPrefix("I job " + id + ": job: page "), 3);
    // Page 2 of 3 in the log is raster index 1. Its size is worked out with the same encoder and
    // page settings instead of a fixed number, so the check follows a change of the encoder.
    EXPECT_TRUE(rig.log.has("I job " + id + ": job: page 2/3 A5 actual step 0 " +
                            std::to_string(HiScoa::encode(pageRaster(1), tinyPage.lines, tinyPage.hiScoa()).size()) +
                            " B"));
    EXPECT_TRUE(rig.log.has("I job " + id + ": job.printed - 3/3 out (3 page(s) printed)"));
    EXPECT_TRUE(
        eventually([&] { return rig.ports->inspect("SER1", [](TestPorts::Unit& u) { return u.closes; }) == 1; }));

    // Every stored record reached jobChanged, the last one naming the done folder; the bell has the job.
    // (jobChanged follows each store write on the worker, so the last one may still be on its way.)
    ASSERT_TRUE(eventually([&] {
        // The whole record is compared, so the wait ends only when the last reported change equals
        // what the store holds.
        const auto s = rig.changesOf(id);
        return !s.empty() && s.back() == j;
    }));
    const auto seen = rig.changesOf(id);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().state, JobState::queued);
    EXPECT_EQ(seen.back().file, j.file);
    // The file must be moved before the printed state is stored. In the other order a listener
    // could be told of a printed job whose path no longer leads to a file.
    for (const JobRecord& r : seen) {
        if (r.state == JobState::printed) {
            EXPECT_EQ(r.file, j.file) << "a record that says printed names the done folder";
        }
    }
    // These states are passed through too quickly to poll for, so they are looked for in the
    // recorded changes.
    EXPECT_TRUE(
        std::any_of(seen.begin(), seen.end(), [](const JobRecord& r) { return r.state == JobState::rendering; }));
    EXPECT_TRUE(
        std::any_of(seen.begin(), seen.end(), [](const JobRecord& r) { return r.state == JobState::printing; }));
    const auto notices = rig.notices->all();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, NoticeKind::printed);
    EXPECT_EQ(notices[0].jobId, id);
    EXPECT_TRUE(rig.service->isIdle());
}

TEST(PrintServiceJobs, SubmitClampsCopiesAndNamesThemInTheLog) {
    ServiceRig rig;
    rig.entry(1); // unbound: the jobs wait and stay queued
    rig.start();
    struct Case {
        int64_t asked;
        int64_t recorded;
        std::string suffix;
    };
    // Copies are held between 1 and 99: 0 and -3 become 1, 150 becomes 99. The log names the count
    // after clamping, and only when it is above 1.
    const Case cases[] = {{0, 1, ""}, {-3, 1, ""}, {1, 1, ""}, {2, 2, " x2 copies"}, {150, 99, " x99 copies"}};
    for (const auto& c : cases) {
        const JobRecord r = rig.submit(rig.document("c" + std::to_string(c.asked) + ".pdf", 1), 1, c.asked, "Copies");
        EXPECT_EQ(r.copies, c.recorded) << c.asked;
        EXPECT_TRUE(rig.log.has("I job " + r.id + ": \"Copies\" for printer 1 (Queue 1)" + c.suffix)) << c.asked;
        EXPECT_TRUE(std::regex_match(r.id, std::regex("[0-9]{17}-[0-9a-f]{6}"))) << r.id;
        // The 17 digits come from the rig's clock and can be foretold; the six hex digits after
        // the dash are checked for their form alone.
        EXPECT_EQ(r.id.substr(0, 17), JobStore::makeId(rig.clock->now()).substr(0, 17));
    }
    // None of the five jobs can start without a bound printer, and jobs that wait count as work.
    EXPECT_FALSE(rig.service->isIdle());
}

TEST(PrintServiceJobs, CopiesPrintCollated) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const JobRecord r = rig.submit(rig.document("copies.pdf", 2), 1, 3);
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    // The record counts pages over all copies, 2 pages x 3 copies = 6. The order below, 0 1 0 1 0
    // 1, shows whole sets and not each page three times.
    EXPECT_EQ(rig.job(r.id).pages, 6);
    EXPECT_EQ(pagesOut(rig.printed("SER1"), 2), (std::vector<int64_t>{0, 1, 0, 1, 0, 1}));
}

TEST(PrintServiceJobs, PrinterNumberWithoutBookEntryEndsCanceled) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const JobRecord r = rig.submit(rig.document("p7-x.pdf", 1), 7, 1, "Seven");
    EXPECT_TRUE(rig.log.has("I job " + r.id + ": \"Seven\" for printer 7 (?)"));
    // A number that is not in the book ends the job as canceled, not failed, and the job is not
    // moved to printer 1, though that one is ready.
    ASSERT_TRUE(rig.reaches(r.id, JobState::canceled));
    EXPECT_EQ(rig.job(r.id).messageKey, "job.printerremoved");
    EXPECT_EQ(rig.job(r.id).message, "printer 7 was removed");
    EXPECT_TRUE(rig.printed("SER1").empty());
}

TEST(PrintServiceJobs, CancelWhileWaitingEndsAtOnceWithOneWaitingWrite) {
    ServiceRig rig;
    rig.entry(1, "SER1"); // bound, not plugged in
    rig.start();
    const JobRecord r = rig.submit(rig.document("wait.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(r.id, "state.unplugged"));
    // The sleep gives the worker time to find the printer missing again and again; without it the
    // count of one write below would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // several waiting passes
    rig.service->cancel(r.id);
    ASSERT_TRUE(rig.reaches(r.id, JobState::canceled));
    const JobRecord j = rig.job(r.id);
    EXPECT_EQ(j.messageKey, "job.canceled");
    EXPECT_EQ(j.message, "canceled before it started");
    EXPECT_EQ(j.printerSerial, "SER1");
    const auto seen = rig.changesOf(r.id);
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](const JobRecord& x) { return x.stateKey == "state.unplugged"; }), 1)
        << "a job waiting for the same reason is written once";
    // A cancel on a finished job changes nothing.
    rig.service->cancel(r.id);
    // Comparing the whole record shows that the late cancel touched neither the message nor the
    // finishing time.
    EXPECT_EQ(rig.job(r.id), j);
}

TEST(PrintServiceJobs, CancelQueuedBehindAnotherEndsWhenTheWorkerReachesIt) {
    ServiceRig rig;
    rig.entry(1, "SER1");
    rig.start();
    const JobRecord first = rig.submit(rig.document("a.pdf", 1), 1);
    const JobRecord second = rig.submit(rig.document("b.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(first.id, "state.unplugged"));
    // This job has not had its turn, so the cancel is only noted: the record stays queued until
    // the worker is done with the first job.
    rig.service->cancel(second.id);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.job(second.id).state, JobState::queued) << "still behind the first job";
    // An empty key shows that the worker has not looked at this job yet; the waiting reason is
    // written only to the job in front.
    EXPECT_EQ(rig.job(second.id).stateKey, "");
    // Ending the first job lets the worker go on to the second, which it then cancels without
    // starting it.
    rig.service->cancel(first.id);
    ASSERT_TRUE(rig.reaches(second.id, JobState::canceled));
    EXPECT_EQ(rig.job(first.id).state, JobState::canceled);
    EXPECT_EQ(rig.job(second.id).message, "canceled before it started");
}

TEST(PrintServiceJobs, CancelWhilePrintingStopsTheRun) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    // The person presses cancel two printer-seconds into the run.
    rig.ports->onNextOpen("SER1", [&rig](TestPrinterLink& link) {
        // The time is the test printer's own, so the cancel falls at the same point of the run on
        // a slow machine. The hook is set before the job exists and cannot know its id, so it
        // cancels whatever is unfinished, here the one job.
        link.at(link.now() + 2.0, [&rig] {
            for (const auto& r : rig.jobs->unfinished()) rig.service->cancel(r.id);
        });
    });
    const JobRecord r = rig.submit(rig.document("long.pdf", 8), 1);
    ASSERT_TRUE(rig.reaches(r.id, JobState::canceled));
    const JobRecord j = rig.job(r.id);
    EXPECT_EQ(j.messageKey, "job.canceled");
    EXPECT_LT(j.pagesPrinted, 8);
    EXPECT_EQ(j.pages, 8);
    // Eight pages are more than the printer gets out in that time, so a count below 8 means that
    // the run really stopped.
    EXPECT_LT(rig.printed("SER1").size(), 8u);
    EXPECT_TRUE(StoreTestFolder::exists(j.file)) << "only a printed document moves to done";
    EXPECT_TRUE(eventually([&] { return rig.log.countPrefix("I job " + r.id + ": job.canceled - ") == 1; }));
}

TEST(PrintServiceJobs, ContinueAfterPaperOutResumesAtTheFirstPageNotOut) {
    ServiceRig rig;
    // The limit of 20 is shorter than the 40 the paper stays out, so the session gives up and the
    // job fails instead of going on when paper returns. The factory is set before failedBy starts
    // the service, so the first run already uses it.
    rig.service->sessionFactory = [](CaptLink& link, const PrintJob::LogFn& log) {
        return patientSession(link, log, 20.0);
    };
    const auto failedRun =
        failedBy(rig, FaultScript{.kind = PrinterFault::paperOut, .atPage = 3, .lasting = 40.0}, "five.pdf", 5);
    ASSERT_TRUE(failedRun);
    const JobRecord failed = *failedRun;
    const std::string id = failed.id;
    EXPECT_EQ(failed.messageKey, "job.heldtoolong");
    EXPECT_EQ(failed.message, "the printer waited too long (paperOut)");
    // The page printing when the paper ran out never came out; what the engine counts as out is the
    // first page the continuation starts from.
    const int64_t out = failed.pagesPrinted;
    // The fault strikes at page 3, so 1 or 2 pages may be out when the session gives up. The rest
    // of the test works from this number instead of assuming one of them.
    ASSERT_GE(out, 1);
    ASSERT_LT(out, 3);
    EXPECT_TRUE(failed.canContinue());
    const auto firstRun = pagesOut(rig.printed("SER1"), 5);
    ASSERT_GE(firstRun.size(), static_cast<size_t>(out));
    // The record has to agree with the paper: too low a count would print a page twice after
    // continuing, too high a count would skip one.
    EXPECT_EQ(firstRun.size(), static_cast<size_t>(out)) << "every page out before the printer gave up waiting counts";
    for (int64_t i = 0; i < out; ++i) EXPECT_EQ(firstRun[static_cast<size_t>(i)], i);
    const auto seen = rig.changesOf(id);
    // The hold shows only while it lasts and the final record is failed, so it is looked for among
    // the recorded changes.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const JobRecord& x) {
        return x.state == JobState::held && x.stateKey == "state.paper";
    }));
    ASSERT_TRUE(eventually([&] {
        return rig.log.count("I job " + id + ": job.heldtoolong - " + std::to_string(out) +
                             "/5 out (the printer waited too long (paperOut))") == 1;
    }));

    rig.clock->advance(10);
    rig.service->continueJob(id);
    ASSERT_TRUE(rig.reaches(id, JobState::printed));
    const JobRecord j = rig.job(id);
    // With 2 pages out the run starts at index 2, which the log calls page 3. The first run is not
    // counted as an attempt, so one continuation makes 1.
    EXPECT_EQ(j.startAt, out);
    EXPECT_EQ(j.attempts, 1);
    EXPECT_EQ(j.pagesPrinted, 5);
    // pagesPrinted runs on over both runs and ends at 5, while pagesSent starts afresh: with 2
    // pages out before, this run sends 3.
    EXPECT_EQ(j.pagesSent, 5 - out) << "counted from where this run started";
    EXPECT_TRUE(rig.log.has("I job " + id + ": printing on SER1 from page " + std::to_string(out + 1)));
    EXPECT_TRUE(rig.log.has("I job " + id + ": job: page " + std::to_string(out + 1) + "/5 A5 actual step 0 " +
                            std::to_string(HiScoa::encode(pageRaster(out), tinyPage.lines, tinyPage.hiScoa()).size()) +
                            " B"));
    const auto all = pagesOut(rig.printed("SER1"), 5);
    // The test printer keeps its pages from both runs, so those of the first are cut off before
    // the rest is compared.
    const std::vector<int64_t> secondRun(all.begin() + static_cast<std::ptrdiff_t>(firstRun.size()), all.end());
    std::vector<int64_t> rest;
    for (int64_t i = out; i < 5; ++i) rest.push_back(i);
    EXPECT_EQ(secondRun, rest);
}

TEST(PrintServiceJobs, PrintAgainStartsOverFromTheDoneFolder) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const JobRecord r = rig.submit(rig.document("again.pdf", 2), 1);
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    // The end of the first run is awaited in the log, so that the count of 2 below can only come
    // from a second run.
    ASSERT_TRUE(eventually([&] { return rig.log.countPrefix("I job " + r.id + ": job.printed") == 1; }));
    const std::string inDone = rig.job(r.id).file;
    rig.service->printAgain(r.id);
    // Waiting for the printed state would not do here: the record says printed from the first run
    // already and the wait could end before the second began.
    ASSERT_TRUE(eventually([&] { return rig.log.countPrefix("I job " + r.id + ": job.printed") == 2; }));
    const JobRecord j = rig.job(r.id);
    EXPECT_EQ(j.state, JobState::printed);
    EXPECT_EQ(j.attempts, 1);
    EXPECT_EQ(j.startAt, 0);
    // The document is printed from where it lies in the done folder, and finishing a second time
    // must neither lose nor rename it.
    EXPECT_EQ(j.file, inDone);
    EXPECT_TRUE(StoreTestFolder::exists(inDone));
    EXPECT_EQ(pagesOut(rig.printed("SER1"), 2), (std::vector<int64_t>{0, 1, 0, 1}));
}

// Continue and print again set up the record; an unbound printer keeps the job waiting so it can be seen.
TEST(PrintServiceJobs, ContinueAndPrintAgainRequeueTheRecord) {
    for (const bool fromStart : {false, true}) {
        ServiceRig rig;
        rig.entry(2);
        rig.entry(4);
        rig.start();
        JobRecord r;
        // The record is put straight into the store as an earlier run would have left it: started
        // at index 1, 2 pages sent, 3 out in all.
        r.id = "20260101000000000-abcdef";
        r.file = rig.document("stopped.pdf", 6);
        r.state = JobState::failed;
        r.printer = 9; // no longer in the book
        r.pages = 6;
        r.pagesPrinted = 3;
        r.pagesSent = 2;
        r.startAt = 1;
        r.messageKey = "job.linklost";
        r.message = "lost";
        r.finished = Date{5};
        rig.jobs->update(r);
        // Both calls take the same road and differ only in the starting point: continuing keeps
        // the 3 pages out and starts at index 3, printing again sets both to 0.
        if (fromStart) rig.service->printAgain(r.id);
        else rig.service->continueJob(r.id);
        // Entry 2 has no printer bound, so the job stops here and the record can be read without
        // the worker moving on.
        ASSERT_TRUE(rig.keyed(r.id, "state.unbound")) << fromStart;
        const JobRecord j = rig.job(r.id);
        EXPECT_EQ(j.state, JobState::queued);
        EXPECT_EQ(j.printer, 2) << "moved to the book's first entry";
        EXPECT_EQ(j.startAt, fromStart ? 0 : 3);
        EXPECT_EQ(j.pagesPrinted, fromStart ? 0 : 3);
        EXPECT_EQ(j.pagesSent, 0);
        EXPECT_EQ(j.attempts, 1);
        // The old failure has to be wiped with its text and finishing date, or a waiting job would
        // still show why it once failed.
        EXPECT_EQ(j.messageKey, "");
        EXPECT_EQ(j.message, "");
        EXPECT_FALSE(j.finished);
        // Asking again while it waits changes nothing: it is not finished.
        rig.service->continueJob(r.id);
        EXPECT_EQ(rig.job(r.id).attempts, 1);
    }
}

TEST(PrintServiceJobs, ContinueDoesNothingWithoutTheDocumentAndKeepsANumberWithAnEmptyBook) {
    ServiceRig rig;
    rig.start();
    JobRecord gone;
    gone.id = "20260101000000000-000001";
    // The path is made up and no file is written there, which is what makes continuing impossible;
    // the record must come out unchanged.
    gone.file = rig.incoming + "/deleted.pdf";
    gone.state = JobState::failed;
    rig.jobs->update(gone);
    rig.service->continueJob(gone.id);
    EXPECT_EQ(rig.job(gone.id), gone);

    JobRecord kept;
    kept.id = "20260101000000000-000002";
    kept.file = rig.document("kept.pdf", 1);
    kept.state = JobState::canceled;
    kept.printer = 5;
    rig.jobs->update(kept);
    rig.service->continueJob(kept.id);
    // The record starts out canceled, which is already terminal. Only together with the attempt
    // count does the wait prove that the job was queued again and ended anew.
    ASSERT_TRUE(eventually([&] { return rig.job(kept.id).attempts == 1 && rig.job(kept.id).isTerminal(); }));
    // An empty book has no first entry to move the job to, so it keeps number 5 and the worker
    // then ends it because that printer is not there.
    EXPECT_EQ(rig.job(kept.id).printer, 5);
    EXPECT_EQ(rig.job(kept.id).messageKey, "job.printerremoved");
}

TEST(PrintServiceJobs, DismissMarksOnlyFinishedJobs) {
    ServiceRig rig;
    rig.entry(1);
    rig.start();
    const JobRecord waiting = rig.submit(rig.document("w.pdf", 1), 1);
    ASSERT_TRUE(rig.keyed(waiting.id, "state.unbound"));
    const JobRecord before = rig.job(waiting.id);
    rig.service->dismiss(waiting.id);
    // A waiting job is not finished, so dismissing it must leave every field alone; cancel is the
    // way to end it.
    EXPECT_EQ(rig.job(waiting.id), before);

    JobRecord failed;
    failed.id = "20260101000000000-00000f";
    failed.file = rig.document("f.pdf", 1);
    failed.state = JobState::failed;
    failed.messageKey = "job.linklost";
    failed.pagesPrinted = 1;
    rig.jobs->update(failed);
    rig.service->dismiss(failed.id);
    JobRecord expected = failed;
    // Only the message key changes. State and page count stay, so the job remains a failed one
    // with its page out on record.
    expected.messageKey = "job.dismissed";
    EXPECT_EQ(rig.job(failed.id), expected);
    // An unknown id must pass quietly; an exception here would fail the test.
    rig.service->dismiss("no such job");
}

TEST(PrintServiceJobs, DocumentThatCannotBeOpened) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const std::string missing = rig.document("missing.pdf", 1);
    // The file is written first and then removed, so only its absence sets this job apart from a
    // good one.
    std::filesystem::remove(missing);
    const std::string bad = PrivateFiles::join(rig.incoming, "bad.pdf");
    StoreTestFolder::write(bad, "%PDF-1.4 broken");
    const std::string empty = rig.document("empty.pdf", 0);
    const std::string unreadable = PrivateFiles::join(rig.incoming, "unreadable.pdf");
    StoreTestFolder::write(unreadable, "unreadable now");
    const JobRecord a = rig.submit(missing, 1);
    const JobRecord b = rig.submit(bad, 1);
    const JobRecord c = rig.submit(empty, 1);
    const JobRecord d = rig.submit(unreadable, 1);
    // The jobs of one printer run in the order they were submitted, so once the last has failed
    // the broken one, which is not awaited by itself, is over as well.
    ASSERT_TRUE(rig.reaches(d.id, JobState::failed));
    ASSERT_TRUE(rig.reaches(c.id, JobState::failed));
    ASSERT_TRUE(rig.reaches(a.id, JobState::failed));
    EXPECT_EQ(rig.job(a.id).messageKey, "job.nofile");
    EXPECT_EQ(rig.job(a.id).message, "no such file");
    EXPECT_EQ(rig.job(b.id).messageKey, "job.render");
    EXPECT_EQ(rig.job(b.id).message, "not a PDF document");
    // A document without pages opens without trouble, so it needs a check of its own; otherwise it
    // would pass as a job with nothing left to print.
    EXPECT_EQ(rig.job(c.id).messageKey, "job.render");
    EXPECT_EQ(rig.job(c.id).message, "the document has no pages");
    EXPECT_EQ(rig.job(c.id).pages, 0);
    EXPECT_EQ(rig.job(d.id).messageKey, "job.render");
    EXPECT_EQ(rig.job(d.id).message, "the document cannot be read: Input/output error");
    // Not a PDF: nothing to continue, so the document leaves the spool at once; one that could not be
    // read just now stays for Continue.
    EXPECT_FALSE(StoreTestFolder::exists(bad));
    EXPECT_FALSE(rig.job(b.id).canPrintAgain());
    // The 15 bytes are the length of the broken text written above.
    EXPECT_EQ(rig.log.countPrefix("I job " + b.id + ": the document (15 B) is removed: it cannot be printed"), 1);
    EXPECT_TRUE(StoreTestFolder::exists(unreadable));
    EXPECT_TRUE(rig.job(d.id).canPrintAgain());
    EXPECT_TRUE(eventually([&] {
        // Each of the four jobs opens the port once, even the one whose file is missing, and a
        // document that fails must not leave it open for the next job. The close may follow the
        // stored record, hence the wait.
        return rig.ports->inspect("SER1", [](TestPorts::Unit& u) { return u.opens == 4 && u.closes == 4; });
    })) << "every opened port is closed";
}

// An opener that throws something no opener should: the job fails all the same, and the log says so.
TEST(PrintServiceJobs, AnOpenerThrowingNoErrorFailsTheJobWithALogLine) {
    ServiceRig rig;
    rig.service->openDocument = [](const std::string& path) -> std::shared_ptr<PageDocument> {
        // An int does not derive from std::exception, so a handler for that type alone would let
        // it escape and end the process from the worker thread. The length test comes first
        // because size() - 7 would wrap around on a shorter path.
        if (path.size() >= 7 && path.compare(path.size() - 7, 7, "odd.pdf") == 0) throw 7;
        return openTiny(path);
    };
    rig.printer(1, "SER1");
    rig.start();
    const JobRecord odd = rig.submit(rig.document("odd.pdf", 1), 1);
    // The second job goes to the same printer, so it prints only if the worker outlived the first.
    const JobRecord next = rig.submit(rig.document("next.pdf", 1), 1);
    ASSERT_TRUE(rig.reaches(odd.id, JobState::failed));
    EXPECT_EQ(rig.job(odd.id).messageKey, "job.render");
    EXPECT_EQ(rig.job(odd.id).message, "unknown error");
    EXPECT_TRUE(rig.log.has("W job " + odd.id + ": the document cannot be opened: unknown error"));
    EXPECT_TRUE(rig.reaches(next.id, JobState::printed)) << "the worker goes on";
}

TEST(PrintServiceJobs, PrintedDocumentReplacesAnEqualNameInTheDoneFolder) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    StoreTestFolder::write(rig.done + "/same.pdf", "an older document");
    const JobRecord r = rig.submit(rig.document("same.pdf", 1), 1);
    ASSERT_TRUE(rig.reaches(r.id, JobState::printed));
    ASSERT_TRUE(eventually([&] { return rig.job(r.id).file == rig.done + "/same.pdf"; }));
    // The text is the one written for a one-page document, so the new file took the place of the
    // older one and was not dropped in its favour.
    EXPECT_EQ(StoreTestFolder::read(rig.done + "/same.pdf"), "pages 1\n");
}

TEST(PrintServiceJobs, ServiceErrorNamesTheFailingUnit) {
    // Unit 0 gives the key for the fuser and 1 the one for the laser; with -1 no unit is named and
    // the key stays general. Each round needs a rig of its own, as the fault stays on the printer.
    for (const int unit : {0, 1, -1}) {
        ServiceRig rig;
        const auto failed =
            failedBy(rig, FaultScript{.kind = PrinterFault::serviceError, .atPage = 1, .unit = unit}, "s.pdf", 2);
        ASSERT_TRUE(failed) << unit;
        EXPECT_EQ(failed->messageKey,
                  unit == 0       ? "job.service.fuser"
                      : unit == 1 ? "job.service.laser"
                                  : "job.service")
            << unit;
        EXPECT_FALSE(failed->message.empty());
    }
}

// The status read that shows the service error also shows the page that came out just before it: the
// record counts it, and continuing (on a mended printer) starts after it.
TEST(PrintServiceJobs, AServiceErrorCountsThePageOutBeforeItAndContinueDoesNotPrintItAgain) {
    ServiceRig rig;
    const auto failedRun =
        failedBy(rig, FaultScript{.kind = PrinterFault::serviceError, .atPage = 2, .unit = 0}, "three.pdf", 3);
    ASSERT_TRUE(failedRun);
    const JobRecord failed = *failedRun;
    const std::string id = failed.id;
    EXPECT_EQ(failed.messageKey, "job.service.fuser");
    EXPECT_EQ(pagesOut(rig.printed("SER1"), 3), (std::vector<int64_t>{0}));
    EXPECT_EQ(failed.pagesPrinted, 1);
    EXPECT_TRUE(failed.canContinue());

    // A service error lasts until the printer is mended: the queue now prints to a sound one.
    rig.ports->attach("SER2");
    // The job keeps its queue number 1 and only the printer behind that entry changes. Attaching,
    // binding and the USB tick all come before continuing, so the job finds SER2 ready.
    rig.book->bind(1, "SER2");
    rig.service->tickUsb();
    rig.service->continueJob(id);
    ASSERT_TRUE(rig.reaches(id, JobState::printed));
    const JobRecord j = rig.job(id);
    // Index 1 is the second page. SER1 put out one page and SER2 the other two, so pagesPrinted
    // reaches 3 across both printers.
    EXPECT_EQ(j.startAt, 1);
    EXPECT_EQ(j.pagesPrinted, 3);
    EXPECT_EQ(pagesOut(rig.printed("SER2"), 3), (std::vector<int64_t>{1, 2})) << "page 1 is not printed again";
}

} // namespace
} // namespace orlix::test
