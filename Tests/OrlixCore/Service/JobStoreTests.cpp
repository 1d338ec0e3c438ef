// The job store: replay, damaged lines, compaction, updates, queries, ids and concurrent appends.
#include "OrlixCore/Service/JobStore.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"
#include "OrlixCore/Service/JobLineCodec.hpp"

#include "FileSizeLimit.hpp"
#include "Tests/Support/ManualClock.hpp"
#include "Tests/Support/StoreTestFolder.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

namespace orlix {
namespace {

using test::ManualClock;
using test::StoreTestFolder;

// 2025-03-03 14:05:09.042 UTC.
constexpr double march3 = 1'741'010'709.042;

// One line as the store writes it: the codec's text plus LF. The result is used unchecked, so the
// record must hold valid UTF-8.
std::string line(const JobRecord& r) { return *JobLineCodec::encode(r) + "\n"; }

// The LF at the end adds no empty entry, so for a well-formed job file the size is the number of
// records. Blank lines in between would count.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

class JobStoreTest : public ::testing::Test {
protected:
    // Must stay ahead of path, which is built from it; members are initialized in the order of
    // declaration.
    StoreTestFolder tmp;
    std::string path = tmp.file("jobs.jsonl");
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(march3);

    // A record whose document (never written) is in the spool folder beside the job file.
    JobRecord record(const std::string& id, double created, JobState state = JobState::queued) const {
        JobRecord r;
        r.id = id;
        r.name = "doc " + id;
        // The path must lie in the spool folder, or the store would clear it on reading and
        // comparisons with this record would fail.
        r.file = tmp.file("spool/incoming/" + id + ".pdf");
        r.created = Date{created};
        r.state = state;
        if (isTerminal(state)) r.finished = Date{created + 0.25};
        return r;
    }

    // Each call builds a new store that reads the file from the start, so a second call within a
    // test stands for a restart of the service. It may also compact the file.
    std::unique_ptr<JobStore> open(int64_t maxHistory = 200) {
        return std::make_unique<JobStore>(path, maxHistory, clock);
    }
    // What a fresh start reads back must be what the running store holds.
    void expectReopensEqual(const JobStore& store, int64_t maxHistory = 200) {
        std::vector<JobRecord> held = store.all();
        // The job file has no stateKey, so the running store's value is cleared before comparing.
        for (auto& r : held) r.stateKey.clear();
        EXPECT_EQ(JobStore(path, maxHistory, clock).all(), held);
    }
};

TEST_F(JobStoreTest, ReplayTheLastGoodLineOfAnIdWins) {
    JobRecord a1 = record("a", 100), a2 = record("a", 100, JobState::printed), b = record("b", 50);
    // Both lines of "a" are good and the later one counts. The blank lines at the end are passed
    // over.
    StoreTestFolder::write(path, line(a1) + line(b) + line(a2) + "\n\n");
    auto store = open();
    EXPECT_EQ(store->get("a"), a2);
    EXPECT_EQ(store->all(), (std::vector<JobRecord>{a2, b}));
    std::string broken = line(a1);
    // The 16 characters are the whole member with its quotes and colon. The unknown state makes
    // this line undecodable, while its id stays readable.
    broken.replace(broken.find("\"state\":\"queued\""), 16, "\"state\":\"gone\"");
    StoreTestFolder::write(path, line(a2) + broken + "{not json\n");
    EXPECT_EQ(open()->get("a"), a2) << "a later broken line leaves the earlier one standing";
}

TEST_F(JobStoreTest, DamagedFilesLoadWhatIsWhole) {
    const JobRecord a = record("a", 100), b = record("b", 200), c = record("c", 300);
    std::string noCreated = line(record("x", 1));
    // Renaming the key leaves valid JSON of the same shape that lacks a required member.
    noCreated.replace(noCreated.find("\"created\""), 9, "\"made\"");
    struct Case {
        const char* what;
        std::string text;
        std::vector<JobRecord> want; // newest first
    };
    // A bad line costs only itself, wherever it stands. A last line without LF counts if it is
    // complete, but is dropped if it was cut off, here after 40 bytes.
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"not JSON", "hello\nworld\n", {}},
        {"an array per line", "[1,2]\n[]\n", {}},
        {"undecodable between good ones", line(a) + "{\"id\":\"q\"}\n" + line(b) + "\x01\x02\n" + line(c), {c, b, a}},
        {"a line without created", line(a) + noCreated, {a}},
        {"an empty id", line(a) + line(record("", 500)), {a}},
        {"mistyped member", line(a) + std::regex_replace(line(b), std::regex("\"pages\":0"), "\"pages\":\"0\""), {a}},
        {"torn last line", line(a) + line(b) + line(c).substr(0, 40), {b, a}},
        {"good last line without LF", line(a) + line(b).substr(0, line(b).size() - 1), {b, a}},
    };
    for (const auto& k : cases) {
        StoreTestFolder::write(path, k.text);
        auto store = open();
        EXPECT_EQ(store->all(), k.want) << k.what;
        const JobRecord d = record("d", 400);
        // Where the file does not end in LF, the new record must still begin on a line of its own.
        // Glued to the torn text it would be lost at the next start, and glued to a good line it
        // would spoil that one too.
        store->update(d);
        std::vector<JobRecord> want = k.want;
        // At 400, d is newer than each record kept from the cases, so it belongs in front.
        want.insert(want.begin(), d);
        EXPECT_EQ(open()->all(), want) << "the next record survives a reopen: " << k.what;
    }
}

TEST_F(JobStoreTest, MissingFileIsAnEmptyStoreAndTheFirstUpdateMakesIt) {
    // Neither folder exists yet. Opening the store must not fail over that; the update creates
    // them.
    const std::string deep = tmp.file("new/support/jobs.jsonl");
    JobStore store(deep, 200, clock);
    EXPECT_TRUE(store.all().empty());
    store.update(record("a", 1));
    EXPECT_EQ(StoreTestFolder::read(deep), line(record("a", 1)));
    // Only the owner may read the job file or enter its folder.
    EXPECT_EQ(StoreTestFolder::mode(deep), 0600u);
    EXPECT_EQ(StoreTestFolder::mode(tmp.file("new/support")), 0700u);
}

TEST_F(JobStoreTest, AppendingKeepsTheHistory) {
    const std::string before = line(record("old", 1, JobState::printed));
    StoreTestFolder::write(path, before);
    auto store = open();
    store->update(record("new", 2));
    // The old bytes stay as they were: an update adds a line and does not rewrite the file.
    EXPECT_EQ(StoreTestFolder::read(path), before + line(record("new", 2)));
}

TEST_F(JobStoreTest, CompactionStartsAbove800LinesAndKeepsTheNewest200) {
    std::string text;
    // Counting from 1000 keeps the ids at four digits, and created rises with them, so the newest
    // 200 are j1600 to j1799.
    for (int i = 0; i < 800; ++i) text += line(record("j" + std::to_string(1000 + i), 1000.0 + i));
    StoreTestFolder::write(path, text);
    // The history limit of 200 takes effect only when compacting. Below the threshold the store
    // holds everything it read.
    EXPECT_EQ(open()->all().size(), 800u);
    EXPECT_EQ(StoreTestFolder::read(path), text) << "800 lines are not compacted";

    text += "garbage\n"; // a bad line counts towards the threshold
    StoreTestFolder::write(path, text);
    auto store = open();
    const auto held = store->all();
    ASSERT_EQ(held.size(), 200u);
    EXPECT_EQ(held.front().id, "j1799");
    EXPECT_EQ(held.back().id, "j1600");
    // The file runs the other way round from all(): the newest job is in its last line, where
    // appended records follow on.
    const auto lines = linesOf(StoreTestFolder::read(path));
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(JobLineCodec::decode(lines.front())->id, "j1600") << "oldest first";
    EXPECT_EQ(JobLineCodec::decode(lines.back())->id, "j1799");
    EXPECT_EQ(StoreTestFolder::mode(path), 0600u);
    expectReopensEqual(*store);
}

TEST_F(JobStoreTest, AFailedCompactionLeavesTheOldFile) {
    std::string text;
    for (int i = 0; i < 801; ++i) text += line(record("j" + std::to_string(1000 + i), 1000.0 + i));
    StoreTestFolder::write(path, text);
    {
        // Writing past 4096 bytes fails while this object lives. Two hundred records need far
        // more, so the compacted file cannot be completed. The inner block ends the limit before
        // the file is opened again.
        test::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        auto store = open();
        EXPECT_EQ(store->all().size(), 200u) << "memory holds the kept jobs either way";
    }
    // The old file must survive to the byte, so it may be replaced only once the new one is
    // written in full.
    EXPECT_EQ(StoreTestFolder::read(path), text);
    size_t files = 0;
    // The documents named by the records were never written, so the job file should be the
    // folder's only entry.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path)) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file left behind";
    EXPECT_EQ(open()->all().size(), 200u) << "the next start compacts";
    EXPECT_EQ(linesOf(StoreTestFolder::read(path)).size(), 200u);
}

TEST_F(JobStoreTest, CompactionDropsAnOldUnfinishedJob) {
    std::string text = line(record("old", 1, JobState::sending));
    for (int i = 0; i < 200; ++i) text += line(record("n" + std::to_string(i), 10.0 + i, JobState::printed));
    // Each turn adds a blank line and an undecodable one. Even without the blanks the file has 1 +
    // 200 + 600 = 801 lines, just over the threshold.
    for (int i = 0; i < 600; ++i) text += "\n{}\n";
    StoreTestFolder::write(path, text);
    auto store = open();
    // Age alone decides: with 200 newer jobs, the oldest goes although it was still being sent.
    EXPECT_FALSE(store->get("old"));
    EXPECT_TRUE(store->unfinished().empty());
    EXPECT_EQ(store->all().size(), 200u);
}

TEST_F(JobStoreTest, CompactionTakesForgottenEndedDocumentsOutOfIncoming) {
    const std::string incoming = tmp.file("spool/incoming"), done = tmp.file("spool/done");
    std::filesystem::create_directories(incoming);
    std::filesystem::create_directories(done);
    auto at = [&](const std::string& folder, const std::string& name) { return folder + "/" + name; };
    // Created at 1, 2 and 3, the first three records are the oldest and will be forgotten. The
    // fourth, at 500, is the newest and stays.
    JobRecord endedOld = record("ended", 1, JobState::canceled);
    endedOld.file = at(incoming, "p1-ended.pdf");
    JobRecord waitingOld = record("waiting", 2, JobState::queued);
    waitingOld.file = at(incoming, "p1-waiting.pdf");
    JobRecord failedOld = record("failed", 3, JobState::failed);
    failedOld.file = at(incoming, "p1-taken.pdf");
    JobRecord keptFailed = record("kept", 500, JobState::failed);
    keptFailed.file = at(incoming, "p1-kept.pdf");
    for (const auto* r : {&endedOld, &waitingOld, &failedOld, &keptFailed}) StoreTestFolder::write(r->file, "%PDF");
    // Occupies the name that the failed job's document would get in the done folder.
    StoreTestFolder::write(at(done, "p1-taken.pdf"), "another document");

    std::string text = line(endedOld) + line(waitingOld) + line(failedOld) + line(keptFailed);
    // With the kept job these make exactly 200, so the three older ones fall out. Together with
    // the 600 bad lines the file has 803 lines.
    for (int i = 0; i < 199; ++i) text += line(record("n" + std::to_string(i), 100.0 + i, JobState::printed));
    for (int i = 0; i < 600; ++i) text += "x\n";
    StoreTestFolder::write(path, text);
    auto store = open();
    EXPECT_EQ(store->all().size(), 200u);
    EXPECT_FALSE(StoreTestFolder::exists(endedOld.file));
    // The document of a forgotten job is moved, not deleted.
    EXPECT_EQ(StoreTestFolder::read(at(done, "p1-ended.pdf")), "%PDF");
    EXPECT_TRUE(StoreTestFolder::exists(waitingOld.file)) << "a job that never ended may still be printed";
    EXPECT_FALSE(StoreTestFolder::exists(failedOld.file));
    EXPECT_EQ(StoreTestFolder::read(at(done, "p1-taken.pdf")), "another document") << "never overwritten";
    // A taken name gets a number before the extension, so both documents remain.
    EXPECT_EQ(StoreTestFolder::read(at(done, "p1-taken-1.pdf")), "%PDF");
    EXPECT_TRUE(StoreTestFolder::exists(keptFailed.file)) << "kept jobs keep their documents";
}

TEST_F(JobStoreTest, StateKeyAloneWritesNothingButIsStoredAndAnnounced) {
    auto store = open();
    std::vector<JobRecord> announced;
    // Called once for each update, also when nothing was written or nothing changed.
    store->setChanged([&](const JobRecord& r) { announced.push_back(r); });
    JobRecord r = record("a", 10);
    store->update(r);
    const std::string once = StoreTestFolder::read(path);
    r.stateKey = "state.paper";
    store->update(r);
    store->update(r); // identical
    // Still the single line of the first update. stateKey is not part of the line, so a change to
    // it alone gives nothing new to store.
    EXPECT_EQ(StoreTestFolder::read(path), once);
    EXPECT_EQ(store->get("a")->stateKey, "state.paper");
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[2], r);
    // A member that is in the file changes, so this update appends a second line for the same id.
    r.pagesSent = 1;
    store->update(r);
    EXPECT_EQ(linesOf(StoreTestFolder::read(path)).size(), 2u);
    EXPECT_EQ(JobStore(path, 200, clock).get("a")->stateKey, "") << "after a restart every stateKey is empty";
    expectReopensEqual(*store);
}

TEST_F(JobStoreTest, CreateMakesAQueuedJobWithAnIdOfTheClock) {
    auto store = open();
    struct Case {
        int64_t copies;
        int64_t want;
    };
    // Copies are brought into the range 1 to 99 and not refused: 0 and -5 become 1, 150 becomes
    // 99.
    const Case cases[] = {{0, 1}, {-5, 1}, {1, 1}, {42, 42}, {99, 99}, {150, 99}, {INT64_MAX, 99}};
    // Seventeen digits of UTC time down to the millisecond, a dash and six hex digits, 24
    // characters in all.
    const std::regex form("[0-9]{17}-[0-9a-f]{6}");
    std::string previous;
    for (const auto& c : cases) {
        const JobRecord r = store->create("Letter", tmp.file("spool/incoming/p3-x.pdf"), -7, c.copies);
        EXPECT_EQ(r.copies, c.want) << c.copies;
        EXPECT_EQ(r.id.size(), 24u);
        EXPECT_EQ(r.id[17], '-');
        EXPECT_TRUE(std::regex_match(r.id, form)) << r.id;
        EXPECT_EQ(r.state, JobState::queued);
        // The printer number is taken as given, even a negative one; only copies are clamped.
        EXPECT_EQ(r.printer, -7);
        EXPECT_EQ(r.created, clock->now());
        EXPECT_EQ(store->get(r.id), r);
        if (!previous.empty()) {
            EXPECT_LT(previous, r.id) << "a millisecond later sorts later";
        }
        previous = r.id;
        // One millisecond is the smallest step the time part of the id can show. Within the same
        // millisecond the hex digits would decide the order.
        clock->advance(0.001);
    }
    // Back to the first job's time. Two jobs now share a created date, so the comparison at the
    // end also demands that a reopened store orders such a tie alike.
    clock->set(march3);
    EXPECT_EQ(store->create("a", tmp.file("spool/incoming/b.pdf"), 1, 1).id.substr(0, 18), "20250303140509042-");
    expectReopensEqual(*store);
}

TEST_F(JobStoreTest, AllIsNewestFirstAndUnfinishedOldestFirst) {
    auto store = open();
    // The updates come in mixed order, so the results below can only follow from created. Held
    // counts as unfinished, failed does not.
    store->update(record("b", 20, JobState::printing));
    store->update(record("a", 10, JobState::queued));
    store->update(record("d", 40, JobState::failed));
    store->update(record("c", 30, JobState::held));
    store->update(record("e", 50, JobState::printed));
    std::vector<std::string> all, unfinished;
    for (const auto& r : store->all()) all.push_back(r.id);
    for (const auto& r : store->unfinished()) unfinished.push_back(r.id);
    EXPECT_EQ(all, (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    EXPECT_EQ(unfinished, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(JobStoreTest, TodayCountsTheLocalDay) {
    // 2025-03-03 00:30 at UTC+2 is 2025-03-02 22:30 UTC; local midnight is 22:00 UTC.
    const double localMidnight = 1'740'952'800.0;
    // The clock is replaced before opening, since the store keeps the one it is given. It reads
    // half past midnight, two hours ahead of UTC.
    clock = std::make_shared<ManualClock>(localMidnight + 1800, 7200);
    auto store = open();
    JobRecord canceled = record("c", localMidnight + 60, JobState::canceled);
    canceled.pagesPrinted = 3;
    JobRecord printed = record("p", localMidnight + 1, JobState::printed);
    printed.pagesPrinted = 5;
    // Created a millisecond before midnight but finished 0.249 seconds after it. It must not
    // count, so the day is decided by created and not by finished.
    JobRecord yesterday = record("y", localMidnight - 0.001, JobState::printed);
    yesterday.pagesPrinted = 9;
    JobRecord other = record("o", localMidnight + 60, JobState::printed);
    other.printer = 2;
    other.pagesPrinted = 4;
    for (const auto& r : {canceled, printed, yesterday, other}) store->update(r);
    // Two jobs with 3 + 5 = 8 pages: a canceled job counts with the pages it did print. The job on
    // printer 2 is left to that printer's total.
    EXPECT_EQ(store->today(1), (JobStore::Today{2, 8}));
    EXPECT_EQ(store->today(2), (JobStore::Today{1, 4}));
    EXPECT_EQ(store->today(3), (JobStore::Today{0, 0}));
    clock->advance(86400);
    EXPECT_EQ(store->today(1), (JobStore::Today{0, 0}));
}

TEST_F(JobStoreTest, WildNumbersFromTheFileStayHarmless) {
    // A date this large is a valid double but far outside any calendar, so working out the day
    // must not convert it blindly to an integer.
    JobRecord far = record("far", 1e300, JobState::printed);
    far.pagesPrinted = INT64_MAX;
    JobRecord now = record("now", march3, JobState::printed);
    now.pagesPrinted = INT64_MAX;
    JobRecord past = record("past", -1e300, JobState::printed);
    StoreTestFolder::write(path, line(far) + line(now) + line(past));
    auto store = open();
    EXPECT_EQ(store->all().size(), 3u);
    EXPECT_EQ(store->get("now")->pagesPrinted, JobRecord::countLimit) << "clamped when read";
    JobRecord now2 = record("now2", march3, JobState::printed);
    now2.pagesPrinted = INT64_MAX;
    // An update keeps the number as given; clamping takes place only when the file is read. Memory
    // and file therefore differ until the next start.
    store->update(now2);
    // One count is at the limit and the other is INT64_MAX, so a plain sum would overflow. The two
    // absurd dates are not counted as today.
    EXPECT_EQ(store->today(1), (JobStore::Today{2, INT64_MAX})) << "the sum saturates";
    now2.pagesPrinted = JobRecord::countLimit;
    EXPECT_EQ(open()->get("now2"), now2) << "and clamped when read again";
}

// What the job file says is taken with care: a document outside the spool folder is no document of the
// job (the file stays where it is, untouched), and numbers are clamped to what the service stores.
TEST_F(JobStoreTest, TheJobFileCannotPointOutOfTheSpoolOrCarryWildNumbers) {
    namespace fs = std::filesystem;
    const std::string spool = tmp.file("spool"), incoming = spool + "/incoming", done = spool + "/done";
    fs::create_directories(incoming);
    fs::create_directories(done);
    fs::create_directories(tmp.file("elsewhere"));
    const std::string outside = tmp.file("thesis.pdf");
    StoreTestFolder::write(outside, "%PDF thesis");
    StoreTestFolder::write(tmp.file("elsewhere/x.pdf"), "%PDF x");
    StoreTestFolder::write(incoming + "/in.pdf", "%PDF in");
    StoreTestFolder::write(done + "/d.pdf", "%PDF d");
    // Four links that all lie in incoming by name: one leads to a file outside, one to a file
    // inside, one to a folder outside and one nowhere. The name alone cannot tell them apart.
    fs::create_symlink(outside, incoming + "/link.pdf");
    fs::create_symlink(done + "/d.pdf", incoming + "/alias.pdf");
    fs::create_symlink(tmp.file("elsewhere"), incoming + "/sub");
    fs::create_symlink(tmp.file("gone.pdf"), incoming + "/dangling.pdf");

    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change; // to the good line
        std::function<void(JobRecord&)> want;        // to the good record; none: the line is skipped
    };
    auto file = [](const std::string& path) { return [path](nlohmann::json& j) { j["file"] = path; }; };
    auto kept = [](JobRecord&) {};
    auto gone = [](JobRecord& r) { r.file.clear(); };
    auto set = [](const char* key, nlohmann::json value) {
        return [key, value](nlohmann::json& j) { j[key] = value; };
    };
    // Takes a pointer to a member, so one helper can set the expected value of whichever count a
    // row is about.
    auto want = [](auto field, int64_t value) { return [field, value](JobRecord& r) { r.*field = value; }; };
    const int64_t limit = JobRecord::countLimit;
    // A path is judged by where it leads: ".." or a link is fine as long as it ends inside, and a
    // missing file in incoming keeps its path. Counts are clamped, and 1e15 passes as a whole
    // number. NaN is dumped as null, so like 2.5 it makes the line undecodable.
    const Case cases[] = {
        {"in incoming", file(incoming + "/in.pdf"), kept},
        {"in done", file(done + "/d.pdf"), kept},
        {"missing in incoming", file(incoming + "/missing.pdf"), kept},
        {"a link inside to inside", file(incoming + "/alias.pdf"), kept},
        {"\"..\" that stays inside", file(incoming + "/../done/d.pdf"), kept},
        {"absolute path outside", file(outside), gone},
        {"system file", file("/etc/passwd"), gone},
        {"\"..\" out of the spool", file(incoming + "/../../thesis.pdf"), gone},
        {"relative path", file("spool/incoming/in.pdf"), gone},
        {"the spool folder itself", file(spool), gone},
        {"a link to outside", file(incoming + "/link.pdf"), gone},
        {"through a linked folder", file(incoming + "/sub/x.pdf"), gone},
        {"a link that leads nowhere", file(incoming + "/dangling.pdf"), gone},
        {"copies 1e15", set("copies", 1e15), want(&JobRecord::copies, 99)},
        {"copies 150", set("copies", 150), want(&JobRecord::copies, 99)},
        {"copies 0", set("copies", 0), want(&JobRecord::copies, 1)},
        {"copies negative", set("copies", -3), want(&JobRecord::copies, 1)},
        {"copies INT64_MIN", set("copies", INT64_MIN), want(&JobRecord::copies, 1)},
        {"pages negative", set("pages", -1), want(&JobRecord::pages, 0)},
        {"pages huge", set("pages", INT64_MAX), want(&JobRecord::pages, limit)},
        {"pagesPrinted 1e18", set("pagesPrinted", 1e18), want(&JobRecord::pagesPrinted, limit)},
        {"pagesPrinted negative", set("pagesPrinted", -7), want(&JobRecord::pagesPrinted, 0)},
        {"pagesSent huge", set("pagesSent", INT64_MAX), want(&JobRecord::pagesSent, limit)},
        {"startAt INT64_MAX", set("startAt", INT64_MAX), want(&JobRecord::startAt, limit)},
        {"startAt negative", set("startAt", INT64_MIN), want(&JobRecord::startAt, 0)},
        {"attempts INT64_MAX", set("attempts", INT64_MAX), want(&JobRecord::attempts, limit)},
        {"attempts negative", set("attempts", -1), want(&JobRecord::attempts, 0)},
        {"pages within limits", set("pages", 300), want(&JobRecord::pages, 300)},
        {"copies not a number", set("copies", std::numeric_limits<double>::quiet_NaN()), nullptr},
        {"copies a fraction", set("copies", 2.5), nullptr},
    };
    // One of three pages is printed, so whether the job can continue depends on the document
    // unless a row changes the counts.
    JobRecord good = record("j", 100, JobState::failed);
    good.file = incoming + "/in.pdf";
    good.pages = 3;
    good.pagesPrinted = 1;
    good.startAt = 1;
    good.copies = 2;
    good.attempts = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json j = nlohmann::json::parse(*JobLineCodec::encode(good));
        c.change(j);
        StoreTestFolder::write(path, j.dump() + "\n");
        std::vector<std::string> warnings;
        // Set before opening, because the warning is logged while the file is read. The first 24
        // characters of a log line are cut off, so the rest can be compared as fixed text.
        Log::setLineWritten([&](const std::string& l) { warnings.push_back(l.substr(24)); });
        auto store = open();
        // The hook refers to a vector that ends with this turn of the loop, so it must be removed
        // first.
        Log::setLineWritten(nullptr);
        if (!c.want) {
            EXPECT_FALSE(store->get("j")) << j.dump();
            continue;
        }
        JobRecord expected = good;
        // The path comes from the changed line, before the row's own expectation may clear it.
        expected.file = j["file"].get<std::string>();
        c.want(expected);
        ASSERT_EQ(store->get("j"), expected);
        const bool isGone = expected.file.empty();
        // Just one warning for a document outside, and none for clamped numbers.
        EXPECT_EQ(warnings,
                  isGone ? std::vector<std::string>{"W jobs: 1 record(s) name a document outside the "
                                                    "spool folder; it counts as gone"}
                         : std::vector<std::string>{});
        // A kept path need not exist: missing.pdf stays in the record, yet the job can be neither
        // continued nor printed again.
        const bool there = !isGone && fs::exists(expected.file);
        EXPECT_EQ(store->get("j")->canPrintAgain(), there);
        EXPECT_EQ(store->get("j")->canContinue(), there && expected.pagesPrinted < expected.pages);
    }
    // Disowning a document only clears the path in the record. The files outside and the link
    // itself remain.
    EXPECT_EQ(StoreTestFolder::read(outside), "%PDF thesis");
    EXPECT_EQ(StoreTestFolder::read(tmp.file("elsewhere/x.pdf")), "%PDF x");
    EXPECT_TRUE(fs::is_symlink(incoming + "/link.pdf"));
}

TEST_F(JobStoreTest, ALaterLineDecidesWhetherTheDocumentIsInTheSpool) {
    // Job a moves from outside to inside, job b from inside to outside. The path is judged on the
    // line that wins, so a keeps its document and only b is counted in the warning.
    JobRecord first = record("a", 100);
    first.file = "/elsewhere/a.pdf";
    JobRecord second = record("a", 100, JobState::printed);
    JobRecord third = record("b", 200);
    JobRecord fourth = record("b", 200, JobState::printed);
    fourth.file = "/elsewhere/b.pdf";
    StoreTestFolder::write(path, line(first) + line(second) + line(third) + line(fourth));
    std::vector<std::string> warnings;
    Log::setLineWritten([&](const std::string& l) { warnings.push_back(l.substr(24)); });
    auto store = open();
    Log::setLineWritten(nullptr);
    EXPECT_EQ(store->get("a"), second);
    fourth.file.clear();
    EXPECT_EQ(store->get("b"), fourth);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"W jobs: 1 record(s) name a document outside the spool folder; "
                                        "it counts as gone"}));
    fourth.messageKey = "job.dismissed";
    // Writes the cleared path to the file. An empty path is valid there, so the record is read
    // back and not skipped.
    store->update(fourth);
    EXPECT_NE(StoreTestFolder::read(path).find("\"file\":\"\""), std::string::npos);
    EXPECT_EQ(open()->get("b"), fourth) << "kept as a record without a document";
}

TEST_F(JobStoreTest, ManyThreadsAppendingKeepEveryLineWhole) {
    // A limit of 1000 leaves room for all 800 records, both here and when the store is reopened at
    // the end.
    auto store = open(1000);
    constexpr int threads = 8, each = 100;
    std::vector<std::thread> workers;
    // Each thread gets its own copy of t, since the loop variable moves on while the threads run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                // Created is different for each record, at most 7099, so the order of all() does
                // not depend on how the threads were scheduled.
                JobRecord r = record("t" + std::to_string(t) + "-" + std::to_string(i), t * 1000.0 + i);
                // Each thread fills its long names with a letter of its own, which makes mixed
                // lines easy to spot in a failure message.
                r.name = std::string(300, static_cast<char>('a' + t));
                store->update(r);
            }
        });
    for (auto& w : workers) w.join();
    const auto lines = linesOf(StoreTestFolder::read(path));
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * each));
    // Two writes running into each other would leave a line that does not decode, or change the
    // number of lines checked above.
    for (const auto& l : lines) ASSERT_TRUE(JobLineCodec::decode(l)) << l;
    EXPECT_EQ(store->all().size(), static_cast<size_t>(threads * each));
    expectReopensEqual(*store, 1000);
}

} // namespace
} // namespace orlix
