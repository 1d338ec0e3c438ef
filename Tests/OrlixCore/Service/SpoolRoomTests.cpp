// The spool's cap: what is counted, which kept documents are let go and in what order, and what is
// never let go (documents of unfinished jobs, documents still arriving, files outside the folders).
#include "OrlixCore/Service/SpoolRoom.hpp"

#include "OrlixCore/Service/Foundation/PrivateFiles.hpp"
#include "OrlixCore/Service/PrintService.hpp"
#include "OrlixCore/Service/SpoolFolder.hpp"
#include "Tests/OrlixCore/Service/ServiceRig.hpp"
#include "Tests/Support/StoreTestFolder.hpp"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace orlix {
namespace {

using test::ServiceRig;
using test::StoreTestFolder;
namespace fs = std::filesystem;

// Gives the file a fixed age in whole seconds, any fraction being dropped, and sets access and
// modification time alike. With AT_SYMLINK_NOFOLLOW a link would get the date itself and its
// target would keep its own. A failing ASSERT in a helper leaves only this helper, so the calling
// test runs on with the failure recorded.
void setModified(const std::string& path, double secondsSince1970) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A spool of 1800 B: three kept printed documents (one of them no job names any more), one kept
// failed document, one waiting, one still arriving; and a link to a large file outside.
struct Spool {
    // Must stay the first member: the two folder paths below are built from it, and members are
    // initialised in the order they are declared.
    StoreTestFolder tmp;
    std::string incoming = tmp.file("incoming");
    std::string done = tmp.file("done");
    std::vector<JobRecord> records;

    // The sizes add up to 300 + 300 + 100 + 400 + 500 + 200 = 1800; the link adds nothing. Every
    // expected number in the tests below hangs on this sum, so a changed size means working the
    // cases out again.
    Spool() {
        fs::create_directories(incoming);
        fs::create_directories(done);
        kept(done, "a.pdf", 300, JobState::printed, 100);
        kept(done, "b.pdf", 300, JobState::printed, 200);
        // No record is made for this one, so the file's date of 10 is all there is to order it by.
        // That puts it before a.pdf, whose job finished at 100.
        file(done, "orphan.pdf", 100, 10);
        // Finished at 50, before both printed jobs. Sorted by time alone it would go ahead of
        // a.pdf and b.pdf, so the order seen in the cases really comes from the state.
        kept(incoming, "f.pdf", 400, JobState::failed, 50);
        kept(incoming, "q.pdf", 500, JobState::queued, 0);
        // Like orphan.pdf it has no record, and its date of 5 is older still. Only the folder it
        // lies in tells the two apart.
        file(incoming, "arriving.pdf", 200, 5);
        // At 5000 B this is larger than the whole cap of 2000, so a count that followed the link
        // could not go unnoticed.
        file(tmp.path, "outside.pdf", 5000, 1);
        fs::create_symlink(tmp.file("outside.pdf"), PrivateFiles::join(done, "link.pdf"));
    }
    void file(const std::string& folder, const std::string& name, size_t size, double modified) {
        const std::string path = PrivateFiles::join(folder, name);
        StoreTestFolder::write(path, std::string(size, 'x'));
        setModified(path, modified);
    }
    void kept(const std::string& folder, const std::string& name, size_t size, JobState state, double finished) {
        // For example a.pdf finishes at 100 and gets file date 900, b.pdf finishes at 200 and gets
        // 800. Sorting by file date would let b.pdf go first and fail the third case.
        file(folder, name, size, 1000 - finished); // the file's own date says the opposite of the job's
        JobRecord r;
        r.id = "job-" + name;
        r.file = PrivateFiles::join(folder, name);
        r.state = state;
        r.created = Date{1};
        // A queued job keeps `finished` unset; the 0 passed for q.pdf only sets its file's date.
        if (isTerminal(state)) r.finished = Date{finished};
        records.push_back(r);
    }
    // Merges both folders into one set, which works because no name is used in both. The link
    // shows up under its own name, so losing it would be noticed too.
    std::set<std::string> left() const {
        std::set<std::string> names;
        for (const std::string& folder : {incoming, done})
            for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
};

TEST(SpoolRoom, KeptDocumentsAreLetGoOldestFirstPrintedBeforeFailed) {
    struct Case {
        const char* why;
        int64_t needed;
        bool fits;
        int64_t held;
        std::set<std::string> left;
    };
    const std::set<std::string> all = {"a.pdf", "b.pdf", "orphan.pdf", "link.pdf", "f.pdf", "q.pdf", "arriving.pdf"};
    // With a cap of 2000, documents go until held + needed is at most 2000. Needing 500 allows
    // 1500: 1800 - 100 leaves 1700, still too much, and a.pdf's 300 brings it to 1400. Needing
    // 1400 allows only 600, but 700 may not be touched, so the answer is no, although everything
    // that could go has gone by then.
    const Case cases[] = {
        {"fits as it is, to the byte", 200, true, 1800, all},
        {"the oldest printed document first: the one no job names, by its file's date",
         300,
         true,
         1700,
         {"a.pdf", "b.pdf", "link.pdf", "f.pdf", "q.pdf", "arriving.pdf"}},
        {"then printed ones by the time their jobs finished",
         500,
         true,
         1400,
         {"b.pdf", "link.pdf", "f.pdf", "q.pdf", "arriving.pdf"}},
        {"every printed one before a failed one", 900, true, 1100, {"link.pdf", "f.pdf", "q.pdf", "arriving.pdf"}},
        {"then the failed one", 1000, true, 700, {"link.pdf", "q.pdf", "arriving.pdf"}},
        {"never a waiting or an arriving document: no room", 1400, false, 700, {"link.pdf", "q.pdf", "arriving.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Built anew for each case, since making room deletes files and the next case counts from
        // 1800 again.
        Spool spool;
        EXPECT_EQ(SpoolRoom::held(spool.incoming, spool.done), 1800) << "links are not counted";
        const SpoolRoom::Outcome outcome = SpoolRoom::make(spool.incoming, spool.done, spool.records, c.needed, 2000);
        EXPECT_EQ(outcome.fits, c.fits);
        EXPECT_EQ(outcome.held, c.held);
        // Counts the folders again, so the reported figure has to match what is really on disk.
        EXPECT_EQ(SpoolRoom::held(spool.incoming, spool.done), c.held);
        EXPECT_EQ(spool.left(), c.left);
        EXPECT_TRUE(StoreTestFolder::exists(spool.tmp.file("outside.pdf"))) << "a link is never followed";
    }
}

// Only the state changes here; the job keeps its finish time of 100 and its place in the done
// folder. Neither may make the document a candidate while the job is unfinished.
TEST(SpoolRoom, ADocumentPrintedAgainOrContinuedIsNeverLetGo) {
    Spool spool;
    // Printed again: the job names its document in the done folder and waits again.
    for (JobRecord& r : spool.records)
        if (r.id == "job-a.pdf") r.state = JobState::queued;
    // Room for 1400 allows 600 to stay. b.pdf, orphan.pdf and f.pdf go, which leaves 300 + 500 +
    // 200 = 1000, so it cannot fit.
    const SpoolRoom::Outcome outcome = SpoolRoom::make(spool.incoming, spool.done, spool.records, 1400, 2000);
    EXPECT_FALSE(outcome.fits);
    EXPECT_EQ(spool.left(), (std::set<std::string>{"a.pdf", "link.pdf", "q.pdf", "arriving.pdf"}));
}

TEST(SpoolRoom, ThePrintServiceLetsGoOfItsOwnKeptDocumentsAndLogsEach) {
    ServiceRig rig;
    rig.printer(1, "SER1");
    rig.start();
    const JobRecord printed = rig.submit(rig.document("printed.pdf", 1), 1);
    ASSERT_TRUE(rig.reaches(printed.id, JobState::printed));
    // The record says printed first, then the document moves to the done folder.
    ASSERT_TRUE(test::eventually([&] { return SpoolFolder::holds(rig.done, rig.job(printed.id).file); }));
    // Asked of the store again, because the record returned by submit was taken before the
    // document moved.
    const std::string kept = rig.job(printed.id).file;
    const int64_t size = static_cast<int64_t>(fs::file_size(kept));
    // With its printer gone, and the watch pass having noticed, the second job cannot print and
    // its document stays in use.
    rig.ports->detach("SER1");
    rig.service->tickUsb();
    const JobRecord waiting = rig.submit(rig.document("waiting.pdf", 1), 1);

    // Using the present size as the cap puts the limit exactly at the edge: 0 more bytes fit, 1
    // more byte forces a document out.
    const int64_t held = SpoolRoom::held(rig.incoming, rig.done);
    EXPECT_TRUE(rig.service->makeRoom(0, held).fits);
    EXPECT_TRUE(StoreTestFolder::exists(kept)) << "nothing is let go while it fits";
    const SpoolRoom::Outcome outcome = rig.service->makeRoom(1, held);
    EXPECT_TRUE(outcome.fits);
    EXPECT_EQ(outcome.held, held - size);
    EXPECT_FALSE(StoreTestFolder::exists(kept));
    EXPECT_TRUE(StoreTestFolder::exists(rig.job(waiting.id).file));
    // With its document gone the job has nothing left to print from, and its record has to say so.
    EXPECT_FALSE(rig.job(printed.id).canPrintAgain());
    EXPECT_EQ(rig.log.countPrefix("I spool: let go of " + PrivateFiles::nameOf(kept) + " (" + std::to_string(size) +
                                  " B, job " + printed.id + ") to make room for a new document"),
              1);
    // The cap is now just what the waiting document takes up, so even one byte more would need
    // that document to go.
    EXPECT_FALSE(rig.service->makeRoom(1, held - size).fits) << "the waiting document stays";
}

} // namespace
} // namespace orlix
