// The support archive on disk: which log files go in, what a failure leaves behind, and that a save
// replaces an earlier archive of the same minute whole or not at all.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "App/Screens/Rules/SupportArchive.hpp"
#include "Tests/Support/TestFolder.hpp"
#include "ZipRead.hpp"

namespace orlix {
namespace {

namespace fs = std::filesystem;

// Each test lays real files in a throwaway folder, describes a save with request(), runs
// SupportArchive::save and then looks at the disk: the zip is read back with readZip and the
// folders are listed with namesIn. Time does not come from the system clock: log() dates files
// backwards from this fixed moment and request() derives its cut-off from the same one, so ages
// are exact to the second. The archive name is fixed while the staging name changes with each
// request, which makes saves within one test land on the same file unless the desktop differs.
constexpr double now = 1'900'000'000.0;
constexpr double day = 86400.0;

class SupportArchiveTest : public ::testing::Test {
protected:
    // Desktop, logs and tmp are kept apart so that each can be listed on its own afterwards: the
    // result in one, the source in another, and in tmp anything a save failed to clear away.
    void SetUp() override {
        root_ = folder_.path();
        fs::create_directories(root_ / "Desktop");
        fs::create_directories(root_ / "logs");
        fs::create_directories(root_ / "tmp");
    }

    // A log file last modified `age` seconds before now.
    void log(const std::string& name, double age, const std::string& text = "a line\n") {
        const fs::path path = root_ / "logs" / name;
        // The unnamed stream is closed at the end of this statement, so the bytes are on file
        // before setAge runs. A stream still open could flush later and replace the date with the
        // real time.
        std::ofstream(path, std::ios::binary) << text;
        setAge(path, age);
    }
    // Sets both file times in whole seconds: an age of 60 gives 1,899,999,940. It returns void
    // because ASSERT_EQ needs that; a failure here leaves this helper and is recorded, but does
    // not by itself stop the calling test.
    static void setAge(const fs::path& path, double age) {
        struct utimbuf times {};
        times.actime = times.modtime = static_cast<time_t>(now - age);
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }

    // Builds a request that should succeed; a test then changes the one field it is about, such as
    // desktop, logFolder, logCap or tempParent. The log cap keeps its default unless the test sets
    // it.
    SupportArchive::Request request(std::string info = "driver 1.0\n") {
        SupportArchive::Request r;
        r.desktop = (root_ / "Desktop").string();
        r.logFolder = (root_ / "logs").string();
        r.tempParent = (root_ / "tmp").string();
        // The counter rises before use, so the first request of a test stages in orlix-log-1 and
        // the second in orlix-log-2. Two saves in one test therefore never share a staging folder,
        // though they share the archive name.
        r.stagingName = "orlix-log-" + std::to_string(++saves_);
        r.archiveName = "Zavren-Orlix-log-20300309-0905.zip";
        r.info = std::move(info);
        r.cutoff = Date{now - SupportArchive::recentSeconds};
        return r;
    }

    // Lists one level, hidden names included, so a temporary file with a leading dot would show up
    // too. A folder that does not exist gives the same empty set as an empty one.
    std::set<std::string> namesIn(const fs::path& folder) {
        std::set<std::string> names;
        if (!fs::exists(folder)) return names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
    // An archive that cannot be read gives an empty set here, so the tests first assert that
    // readZip returned something and compare the names after that.
    std::set<std::string> entryNames(const std::string& path) {
        std::set<std::string> names;
        const auto entries = test::readZip(path);
        if (entries) {
            for (const auto& [name, bytes] : *entries) names.insert(name);
        }
        return names;
    }

    test::TestFolder folder_{"orlix-archive-test"};
    fs::path root_;
    int saves_ = 0;
};

TEST_F(SupportArchiveTest, OnlyRegularLogFilesOfTheLastSevenDaysGoInWithInfo) {
    struct Row {
        const char* name;
        std::function<void()> lay;
        bool logFolderSet;
        std::set<std::string> entries;
    };
    const Row table[] = {
        {"3 and 10 days old",
         [this] {
             log("orlix-20300306.log", 3 * day);
             log("orlix-20300227.log", 10 * day);
         },
         true,
         {"orlix-20300306.log", "info.txt"}},
        {"exactly at the cut-off, and one second before it",
         [this] {
             // This file's date equals the cut-off to the second and is expected in the archive,
             // so the limit is inclusive. The next file is one second older and must stay out.
             log("at-cutoff.log", SupportArchive::recentSeconds);
             log("past-cutoff.log", SupportArchive::recentSeconds + 1);
         },
         true,
         {"at-cutoff.log", "info.txt"}},
        {"any name counts; links and folders do not",
         [this] {
             log("notes.txt", day);
             std::ofstream(root_ / "secret") << "not a log\n";
             fs::create_symlink(root_ / "secret", root_ / "logs" / "link.log");
             fs::create_directories(root_ / "logs" / "folder.log");
         },
         true,
         {"notes.txt", "info.txt"}},
        {"no log folder on disk", [this] { fs::remove_all(root_ / "logs"); }, true, {"info.txt"}},
        {"log never set up", [this] { log("orlix-20300309.log", 60); }, false, {"info.txt"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Both folders start afresh for each row, since a log from the row before would add an
        // entry and an old archive could pass for a new one. The tmp folder is not cleared: it has
        // to be empty already.
        fs::remove_all(root_ / "logs");
        fs::create_directories(root_ / "logs");
        fs::remove_all(root_ / "Desktop");
        fs::create_directories(root_ / "Desktop");
        row.lay();
        SupportArchive::Request r = request("driver 1.0\nsaved now\n");
        // The row that uses this has a log of one minute's age lying in the folder, so an archive
        // with info.txt alone shows that an unset folder is not replaced by some default.
        if (!row.logFolderSet) r.logFolder.reset();
        const auto outcome = SupportArchive::save(r);
        ASSERT_TRUE(outcome.saved) << outcome.reason;
        EXPECT_EQ(outcome.path, (root_ / "Desktop" / r.archiveName).string());
        const auto entries = test::readZip(outcome.path);
        ASSERT_TRUE(entries.has_value());
        EXPECT_EQ(entryNames(outcome.path), row.entries);
        EXPECT_EQ(entries->at("info.txt"), "driver 1.0\nsaved now\n");
        // The logs that are expected in this table were all written with the default text of
        // log(), so one comparison covers each of them whatever its name.
        for (const auto& [name, bytes] : *entries) {
            if (name != "info.txt") {
                EXPECT_EQ(bytes, "a line\n") << name;
            }
        }
        // Only the archive is left: no staging folder, no temporary file.
        EXPECT_EQ(namesIn(root_ / "Desktop"), std::set<std::string>{r.archiveName});
        EXPECT_TRUE(namesIn(root_ / "tmp").empty());
        struct stat st {};
        ASSERT_EQ(::stat(outcome.path.c_str(), &st), 0);
        // The mask drops the file type bits and keeps the nine permission bits; 0600 is read and
        // write for the owner and nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "the archive holds the logs: the person's own";
    }
}

// "line 0000\n" to "line NNNN\n": ten bytes a line.
std::string numberedLines(int count) {
    std::string text;
    char line[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "line %04d\n", i);
        text += line;
    }
    return text;
}

// Each row gives the same three logs a different byte budget. The newest log takes its share
// first, the next gets what is left and keeps its end rather than its start, and a log for which
// nothing remains is named in info.txt.
TEST_F(SupportArchiveTest, LogsBeyondTheCapAreCutOrLeftOutNewestFirstAndInfoSaysSo) {
    struct Row {
        const char* name;
        // Counts the bytes of the logs before compression and without info.txt: in the first row
        // 4500 is exactly 3000 + 1000 + 500, and nothing is cut.
        std::int64_t cap;
        std::map<std::string, std::string> logs; // what the archive holds of each log taken
        std::string notes;                       // the lines info.txt gets after its own
    };
    const std::string today = numberedLines(300), yesterday = numberedLines(100), older = numberedLines(50);
    const Row table[] = {
        {"all fit", 4500, {{"today.log", today}, {"yesterday.log", yesterday}, {"older.log", older}}, ""},
        {"cut at a line start",
         3500,
         {{"today.log", today}, {"yesterday.log", yesterday.substr(500)}},
         "log cut to its last 500 of 1000 B: yesterday.log\nlog left out: older.log (500 B)\n"},
        {"cut within a line: from the next whole one",
         3505,
         {{"today.log", today}, {"yesterday.log", yesterday.substr(500)}},
         "log cut to its last 505 of 1000 B: yesterday.log\nlog left out: older.log (500 B)\n"},
        {"the newest alone is larger than the cap",
         1000,
         {{"today.log", today.substr(2000)}},
         "log cut to its last 1000 of 3000 B: today.log\nlog left out: yesterday.log (1000 B)\n"
         "log left out: older.log (500 B)\n"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The logs are laid anew for each row but Desktop is left alone, so from the second row on
        // each save also has to replace the archive of the row before; leftovers of it would fail
        // the comparison below.
        fs::remove_all(root_ / "logs");
        fs::create_directories(root_ / "logs");
        // Names that sort the other way round than their age: the newest is taken first by its date.
        log("today.log", 60, today);
        log("yesterday.log", day, yesterday);
        log("older.log", 3 * day, older);
        SupportArchive::Request r = request("driver 1.0\n");
        r.logCap = row.cap;
        const auto outcome = SupportArchive::save(r);
        ASSERT_TRUE(outcome.saved) << outcome.reason;
        auto entries = test::readZip(outcome.path);
        ASSERT_TRUE(entries.has_value());
        EXPECT_EQ(entries->at("info.txt"), "driver 1.0\n" + row.notes);
        // With info.txt taken out, the rest can be compared as one map, which checks names, bytes
        // and the absence of further entries at once.
        entries->erase("info.txt");
        EXPECT_EQ(*entries, row.logs);
        EXPECT_TRUE(namesIn(root_ / "tmp").empty());
    }
}

TEST_F(SupportArchiveTest, ASecondSaveInTheSameMinuteReplacesTheFirstWhole) {
    log("orlix-20300308.log", day);
    log("orlix-20300309.log", 60);
    const auto first = SupportArchive::save(request("first\n"));
    ASSERT_TRUE(first.saved) << first.reason;
    // The older log is gone by the second save: an updating zip tool would have kept it in.
    fs::remove(root_ / "logs" / "orlix-20300308.log");
    const auto second = SupportArchive::save(request("second\n"));
    ASSERT_TRUE(second.saved) << second.reason;
    // The same path and a single name in Desktop rule out a numbered second file beside the first;
    // the entries checked between them rule out a merge of the two.
    EXPECT_EQ(second.path, first.path);
    const auto entries = test::readZip(second.path);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entryNames(second.path), (std::set<std::string>{"info.txt", "orlix-20300309.log"}));
    EXPECT_EQ(entries->at("info.txt"), "second\n");
    EXPECT_EQ(namesIn(root_ / "Desktop").size(), 1u);
}

TEST_F(SupportArchiveTest, NoDesktopCreatesNothing) {
    // A fresh log is present, so there would be something to save and the refusal can come from
    // the desktop alone.
    log("orlix-20300309.log", 60);
    std::ofstream(root_ / "plain-file") << "x";
    // Four ways to have no usable desktop: not known, an empty path, a path where nothing exists,
    // and a path that is a file rather than a folder. All four must give the same reason.
    const std::optional<std::string> desktops[] = {std::nullopt, std::string(), (root_ / "Gone").string(),
                                                   (root_ / "plain-file").string()};
    for (const auto& desktop : desktops) {
        SCOPED_TRACE(desktop.value_or("(none)"));
        SupportArchive::Request r = request();
        r.desktop = desktop;
        const auto outcome = SupportArchive::save(r);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.reason, SupportArchive::noDesktop);
        // A named desktop that is missing must not be created by the save.
        EXPECT_FALSE(fs::exists(root_ / "Gone"));
        EXPECT_TRUE(namesIn(root_ / "tmp").empty()) << "no staging folder made";
    }
}

// A staging folder that cannot be made, an archive that cannot be written and one that cannot be put
// in place each say so, and none leaves a file behind or touches the archive saved before.
TEST_F(SupportArchiveTest, AFailedSaveSaysWhereAndLeavesAnEarlierArchiveAsItWas) {
    log("orlix-20300309.log", 60);
    const auto earlier = SupportArchive::save(request("earlier\n"));
    ASSERT_TRUE(earlier.saved) << earlier.reason;
    // The contents are read into memory before the failures begin, so the comparison at the end is
    // with what the archive held then and not with the file itself.
    const auto earlierEntries = test::readZip(earlier.path);

    // No staging folder: its parent is gone.
    {
        SupportArchive::Request r = request();
        r.tempParent = (root_ / "no-such-tmp").string();
        const auto outcome = SupportArchive::save(r);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.reason, "cannot create the staging folder: No such file or directory");
    }
    // The archive cannot be written: the process may write no file larger than 64 KiB, and five
    // logs of 40 KiB of noise each (each of which can still be staged) make a larger archive.
    {
        // The fixed seed gives the same bytes on each run. Noise hardly compresses, so five logs
        // of 40 KiB stay near 200 KiB in the zip, well over the 64 KiB limit, while a single
        // staged copy is under it.
        std::mt19937 noise(7);
        for (int i = 0; i < 5; ++i) {
            std::string bytes(40 * 1024, '\0');
            for (char& c : bytes) c = static_cast<char>(noise());
            log("noise-" + std::to_string(i) + ".log", 60, bytes);
        }
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // A write past the limit raises SIGXFSZ, whose default action ends the process. It is
        // ignored before the limit is lowered, so that the write returns an error which the save
        // can report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Lowering the soft limit alone lets the process raise it again afterwards; a lowered hard
        // limit could not be raised without privilege.
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // No assertion stands between this save and the two lines that put the limit and the
        // signal handler back: an early return would leave the rest of the test program under the
        // small limit.
        const auto outcome = SupportArchive::save(request("later\n"));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(outcome.saved);
        // rfind with position 0 matches at the start only, so this checks the beginning of the
        // reason and leaves the detail after the colon open.
        EXPECT_EQ(outcome.reason.rfind("cannot write the archive: ", 0), 0u) << outcome.reason;
        for (int i = 0; i < 5; ++i) fs::remove(root_ / "logs" / ("noise-" + std::to_string(i) + ".log"));
    }
    // The archive cannot be put in place: a folder holds its name in a second Desktop.
    {
        // A file cannot be renamed over a folder, and the folder inside keeps this one from being
        // empty, so a plain remove of the name would fail as well.
        fs::create_directories(root_ / "Desktop2" / "Zavren-Orlix-log-20300309-0905.zip" / "inside");
        SupportArchive::Request r = request();
        r.desktop = (root_ / "Desktop2").string();
        const auto outcome = SupportArchive::save(r);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.reason.rfind("cannot put the archive in place: ", 0), 0u) << outcome.reason;
        // The blocking folder is still there, and no half-placed archive lies beside it.
        EXPECT_EQ(namesIn(root_ / "Desktop2"), std::set<std::string>{"Zavren-Orlix-log-20300309-0905.zip"});
    }
    // Checked once after all three failures: the first two aimed at this Desktop and the third at
    // the other, and none may have added a file or changed the earlier archive's entries.
    EXPECT_EQ(namesIn(root_ / "Desktop"), std::set<std::string>{"Zavren-Orlix-log-20300309-0905.zip"});
    EXPECT_EQ(test::readZip(earlier.path), earlierEntries);
    EXPECT_TRUE(namesIn(root_ / "tmp").empty()) << "the staging folder goes in every case";
}

} // namespace
} // namespace orlix
