// The log's line format, memory tail, daily files, pruning and thread safety.
#include "OrlixCore/Service/Foundation/Log.hpp"

#include "Tests/Support/ManualClock.hpp"
#include "Tests/Support/StoreTestFolder.hpp"

#include "OrlixCore/Service/Foundation/LogText.hpp"

#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>

// Present only when UndefinedBehaviorSanitizer's type check is linked in.
extern "C" void __ubsan_handle_dynamic_type_cache_miss_abort(void*, void*, void*) __attribute__((weak));
// Weak linkage lets the test program link without these functions. Their addresses are then null,
// and the descriptor test compares the addresses without ever calling them.
extern "C" void __ubsan_handle_dynamic_type_cache_miss(void*, void*, void*) __attribute__((weak));

namespace orlix {
namespace {

using test::ManualClock;
using test::StoreTestFolder;

// 2025-03-03 14:05:09.042 UTC.
constexpr double march3 = 1'741'010'709.042;

// A final line break adds no empty entry: "a\nb\n" gives two lines. Text after the last line break
// still counts as a line, so a torn last line would show up in the size checks.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The fraction of a second is dropped, so a file can look up to one second older than asked. The
// pruning cases stay a full second away from their limit, which keeps them on the intended side. A
// failed assertion here returns only from this helper, not from the calling test.
void setModified(const std::string& path, double secondsSince1970) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The clock's offset moves 14:05 UTC to 15:05 in the line, and the line itself names no time zone.
// The level is a single letter between the time and the message.
TEST(Log, LineFormatPerLevel) {
    auto clock = std::make_shared<ManualClock>(march3, 3600); // one hour east of UTC
    LogWriter log(clock);
    log.info("spool: one");
    log.warn("usb: two");
    log.error("job x: three");
    const std::vector<std::string> want = {
        "2025-03-03 15:05:09.042 I spool: one",
        "2025-03-03 15:05:09.042 W usb: two",
        "2025-03-03 15:05:09.042 E job x: three",
    };
    EXPECT_EQ(log.tail(10), want);
}

// The memory tail is trimmed in batches, not line by line. It may hold 600 lines; the 601st cuts
// it to the newest 500, so n 0 to n 100 go and n 101 becomes the oldest.
TEST(Log, RecentGrowsTo600AndIsCutBackTo500) {
    LogWriter log(std::make_shared<ManualClock>(march3));
    for (int i = 0; i < 600; ++i) log.info("n " + std::to_string(i));
    EXPECT_EQ(log.tail(1000).size(), 600u);
    log.info("n 600");
    const auto held = log.tail(1000);
    ASSERT_EQ(held.size(), 500u);
    EXPECT_EQ(held.front(), "2025-03-03 14:05:09.042 I n 101");
    EXPECT_EQ(held.back(), "2025-03-03 14:05:09.042 I n 600");
    EXPECT_EQ(log.tail(500), held);
    EXPECT_TRUE(log.tail(0).empty());
    // The tail takes the newest lines but returns them oldest first, here n 598, n 599 and n 600.
    const auto three = log.tail(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three.back(), held.back());
}

TEST(Log, LinesBeforeInitializeStayInMemoryOnly) {
    StoreTestFolder tmp;
    LogWriter log(std::make_shared<ManualClock>(march3));
    EXPECT_FALSE(log.folder());
    log.info("early");
    log.initialize(tmp.file("logs"));
    EXPECT_EQ(log.folder(), tmp.file("logs"));
    // Initializing creates the folder but no day file, and the early line is not written out
    // afterwards. The file appears with the first line logged after that.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.file("logs")));
    log.info("late");
    EXPECT_EQ(log.tail(2).size(), 2u);
    EXPECT_EQ(StoreTestFolder::read(tmp.file("logs/orlix-20250303.log")), "2025-03-03 14:05:09.042 I late\n");
    EXPECT_EQ(StoreTestFolder::mode(tmp.file("logs")), 0700u);
    EXPECT_EQ(StoreTestFolder::mode(tmp.file("logs/orlix-20250303.log")), 0600u);
}

TEST(Log, LocalMidnightStartsANewFile) {
    StoreTestFolder tmp;
    // 2025-03-03 23:59:59.999 at UTC+2 is 21:59:59.999 UTC.
    auto clock = std::make_shared<ManualClock>(1'741'039'199.999, 7200);
    LogWriter log(clock);
    log.initialize(tmp.path);
    log.info("last of the day\nsecond row");
    // One millisecond takes the local time past midnight while UTC is still at 22:00 on 3 March.
    // The file name must therefore follow the clock's local day.
    clock.get()->advance(0.001);
    log.info("first of the next");
    EXPECT_EQ(StoreTestFolder::read(tmp.file("orlix-20250303.log")),
              "2025-03-03 23:59:59.999 I last of the day\\nsecond row\n");
    EXPECT_EQ(StoreTestFolder::read(tmp.file("orlix-20250304.log")), "2025-03-04 00:00:00.000 I first of the next\n");
    EXPECT_EQ(log.tail(5).size(), 2u) << "a message with a line break is one entry";
}

TEST(Log, AppendsToTheDaysFileWithoutTruncatingIt) {
    StoreTestFolder tmp;
    // The existing content is not in the log's own format, so the writer has to append without
    // depending on what is already there.
    StoreTestFolder::write(tmp.file("orlix-20250303.log"), "earlier run\n");
    LogWriter log(std::make_shared<ManualClock>(march3));
    log.initialize(tmp.path);
    log.warn("again");
    EXPECT_EQ(StoreTestFolder::read(tmp.file("orlix-20250303.log")), "earlier run\n2025-03-03 14:05:09.042 W again\n");
}

// Of 50 lines four are written, and the fifth triggers a single notice that goes into the file
// although the cap leaves no room for that line. The other 46 are counted, and the count is
// reported in the next day's file before its first line.
TEST(Log, ADayFileStopsAtItsCapAndTheNextDayCountsWhatWasNotWritten) {
    StoreTestFolder tmp;
    auto clock = std::make_shared<ManualClock>(march3);
    LogWriter log(clock);
    log.initialize(tmp.path);
    // Each line is 24 + 10 + 1 bytes: four fit in 160, the fifth would not.
    log.setDayCap(160);
    for (int i = 0; i < 50; ++i) log.warn("spool: " + std::to_string(100 + i));
    const std::string today = tmp.file("orlix-20250303.log");
    const auto written = linesOf(StoreTestFolder::read(today));
    const std::vector<std::string> want = {
        "2025-03-03 14:05:09.042 W spool: 100",
        "2025-03-03 14:05:09.042 W spool: 101",
        "2025-03-03 14:05:09.042 W spool: 102",
        "2025-03-03 14:05:09.042 W spool: 103",
        "2025-03-03 14:05:09.042 W log: today's log has reached its cap of 160 B; further lines of today are counted, "
        "not written",
    };
    EXPECT_EQ(written, want) << "the cap is logged once, then lines are only counted";
    // Memory receives all 50 messages plus the notice. The notice was added when the fifth message
    // arrived, so the newest entry is still message 149.
    EXPECT_EQ(log.tail(600).size(), 51u) << "the lines held in memory for the about screen are all there";
    EXPECT_EQ(log.tail(1).at(0), "2025-03-03 14:05:09.042 W spool: 149");

    // A second log on the same day (the application started again) finds the file full at once.
    LogWriter again(clock);
    again.initialize(tmp.path);
    again.setDayCap(160);
    // The new writer must take the size of the existing file into account, not just what it wrote
    // itself. Its first line is therefore withheld and a second notice makes six lines in the
    // file.
    again.info("after a restart");
    EXPECT_EQ(linesOf(StoreTestFolder::read(today)).size(), 6u);
    EXPECT_EQ(linesOf(StoreTestFolder::read(today)).back(),
              "2025-03-03 14:05:09.042 W log: today's log has reached its cap of 160 B; further lines of today are "
              "counted, not written");

    // A whole day later the first writer reports only its own 46 lines; the one withheld by the
    // second writer is not in its count.
    clock->advance(86400);
    log.info("a new day");
    EXPECT_EQ(StoreTestFolder::read(tmp.file("orlix-20250304.log")),
              "2025-03-04 14:05:09.042 W log: 46 lines of 20250303 were not written (that day's log had reached its "
              "cap of 160 B)\n2025-03-04 14:05:09.042 I a new day\n");
    EXPECT_EQ(linesOf(StoreTestFolder::read(today)).size(), 6u) << "the full day's file is left as it is";
}

TEST(Log, AnUnwritableDayFileOrMissingFolderLosesOnlyTheDiskCopy) {
    StoreTestFolder tmp;
    LogWriter log(std::make_shared<ManualClock>(march3));
    log.initialize(tmp.file("logs"));
    // A directory under the day file's name makes opening it for writing fail even for root, whom
    // permission bits would not stop.
    ASSERT_TRUE(std::filesystem::create_directory(tmp.file("logs/orlix-20250303.log")));
    log.info("cannot land");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("logs/orlix-20250303.log")));
    // The second failure differs from the first: now the folder itself is gone. Both messages must
    // still be found in memory.
    std::filesystem::remove_all(tmp.file("logs"));
    log.info("folder gone");
    EXPECT_FALSE(StoreTestFolder::exists(tmp.file("logs"))) << "write never re-creates the folder";
    const auto held = log.tail(5);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1], "2025-03-03 14:05:09.042 I folder gone");
}

// Age is judged by the modification time, not by the date in the name: other.log carries no date
// and is still removed. With the default of 14 days, one second more deletes a file and one second
// less keeps it.
TEST(Log, InitializePrunesOldLogFilesOnly) {
    StoreTestFolder tmp;
    auto clock = std::make_shared<ManualClock>(march3);
    const double day = 86400;
    struct Case {
        const char* name;
        double age;
        bool kept;
    };
    const Case cases[] = {
        {"orlix-20250217.log", 14 * day + 1, false},
        {"other.log", 30 * day, false}, // any prefix counts
        {"orlix-20250218.log", 14 * day - 1, true},
        {"orlix-20250219.log", 13 * day, true},
        {"notes.txt", 90 * day, true}, // not a log file
        {"upper.LOG", 90 * day, true}, // the suffix is case-sensitive
        {"orlix-20250101.log.gz", 90 * day, true},
    };
    // The files must exist before initialize, because that is when pruning runs. The time is set
    // after writing, since a write would move it to the present.
    for (const auto& c : cases) {
        StoreTestFolder::write(tmp.file(c.name), "x\n");
        setModified(tmp.file(c.name), march3 - c.age);
    }
    LogWriter log(clock);
    log.initialize(tmp.path);
    for (const auto& c : cases) EXPECT_EQ(StoreTestFolder::exists(tmp.file(c.name)), c.kept) << c.name;
}

TEST(Log, KeepDaysIsHonouredAndHugeValuesKeepEverything) {
    StoreTestFolder tmp;
    auto clock = std::make_shared<ManualClock>(march3);
    StoreTestFolder::write(tmp.file("a.log"), "x\n");
    setModified(tmp.file("a.log"), march3 - 3 * 86400);
    LogWriter huge(clock);
    // INT64_MAX days expressed in seconds do not fit into 64 bits. Such a value has to mean that
    // nothing is old enough, and must not wrap round to a limit that deletes everything.
    huge.setKeepDays(INT64_MAX);
    huge.initialize(tmp.path);
    EXPECT_TRUE(StoreTestFolder::exists(tmp.file("a.log")));
    LogWriter two(clock);
    // The number of days has to be set before initialize to affect its pruning. The file is three
    // days old, so a limit of two removes it.
    two.setKeepDays(2);
    EXPECT_EQ(two.keepDays(), 2);
    two.initialize(tmp.path);
    EXPECT_FALSE(StoreTestFolder::exists(tmp.file("a.log")));
}

TEST(Log, LineWrittenSeesEachLineOutsideTheLock) {
    LogWriter log(std::make_shared<ManualClock>(march3));
    std::vector<std::string> seen;
    // The observer gets the complete formatted line without a line break, and by then the line is
    // already in the memory tail. The lambda refers to locals of this test.
    log.setLineWritten([&](const std::string& line) {
        seen.push_back(line);
        EXPECT_EQ(log.tail(1).back(), line); // would deadlock if called under the lock
    });
    log.info("a");
    log.error("b");
    EXPECT_EQ(seen, (std::vector<std::string>{"2025-03-03 14:05:09.042 I a", "2025-03-03 14:05:09.042 E b"}));
    // A null observer switches the callback off, so the third line is logged without reaching the
    // vector.
    log.setLineWritten(nullptr);
    log.info("c");
    EXPECT_EQ(seen.size(), 2u);
}

// Eight threads write 250 lines each, all different, which makes 2000 distinct lines. The long
// padding gives a mixed-up write more room to show. The lines come to roughly 470 kB and must all
// fit under the default day cap, which this test leaves unchanged.
TEST(Log, ManyThreadsKeepEveryLineWhole) {
    StoreTestFolder tmp;
    LogWriter log(std::make_shared<ManualClock>(march3));
    log.initialize(tmp.path);
    constexpr int threads = 8, each = 250;
    const std::string padding(200, 'p');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) log.info("t" + std::to_string(t) + " " + std::to_string(i) + " " + padding);
        });
    for (auto& w : workers) w.join();
    std::set<std::string> want;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < each; ++i)
            want.insert("2025-03-03 14:05:09.042 I t" + std::to_string(t) + " " + std::to_string(i) + " " + padding);
    const auto lines = linesOf(StoreTestFolder::read(tmp.file("orlix-20250303.log")));
    // The line count exposes duplicates, which the set comparison below would hide. The set
    // comparison exposes lost or mixed lines. Order is not checked, because it depends on how the
    // threads are scheduled.
    EXPECT_EQ(lines.size(), want.size());
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), want);
    const auto held = log.tail(1000);
    // The tail can hold from 500 to 600 lines once it has been cut, so only these bounds are
    // checked.
    EXPECT_GE(held.size(), 500u);
    EXPECT_LE(held.size(), 600u);
    for (const auto& line : held) EXPECT_EQ(want.count(line), 1u);
}

// Log is shared by the whole process, so the test looks only at its own line and does not assume
// an empty tail. The time comes from outside the test, so only the part from the level onward is
// compared.
TEST(Log, TheProcessLogKeepsLinesAndCallsItsObserver) {
    std::vector<std::string> seen;
    Log::setLineWritten([&](const std::string& line) { seen.push_back(line); });
    Log::warn("printers: shared log");
    // The observer holds a reference to a local vector and must be removed before the test ends,
    // or a later log line would write into a dead object.
    Log::setLineWritten(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find(" W printers: shared log"), std::string::npos);
    EXPECT_EQ(Log::tail(1).back(), seen[0]);
    EXPECT_EQ(Log::keepDays(), 14);
}

// The texts are std::string, not plain pointers, because a message may contain a NUL that would
// end a C string early.
struct EscapeCase {
    const char* why;
    std::string message;
    std::string written;
};

TEST(Log, ControlCharactersFromOutsideAreEscaped) {
    const EscapeCase cases[] = {
        {"plain text stays", "job 1: \"Q3/Q4 \xC3\xA9t\xC3\xA9\" for printer 2",
         "job 1: \"Q3/Q4 \xC3\xA9t\xC3\xA9\" for printer 2"},
        {"line feed", "a\nb", "a\\nb"},
        {"carriage return and tab", "a\r\tb", "a\\r\\tb"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"escape sequence of a terminal", "\x1B[31mred", "\\x1B[31mred"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"next line, a C1 control",
         "a\xC2\x85"
         "b",
         "a\\u0085b"},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\u2028b\\u2029"},
        {"a right-to-left override turning a file name around", "invoice \xE2\x80\xAEgpj.exe",
         "invoice \\u202Egpj.exe"},
        {"every bidirectional control",
         "\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE\xE2\x81\xA6"
         "\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         "\\u061C\\u200E\\u200F\\u202A\\u202B\\u202C\\u202D\\u202E\\u2066\\u2067\\u2068\\u2069"},
        {"their neighbours stay: zero-width joiner, narrow no-break space, word joiner, Arabic text",
         "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0\xD8\x9B\xD9\x85",
         "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA0\xD8\x9B\xD9\x85"},
        {"a cut-off override stays as broken UTF-8", "a\xE2\x80", "a\xE2\x80"},
        {"a backslash stays", "C:\\x", "C:\\x"},
        {"broken UTF-8 stays as it is", "a\xC2", "a\xC2"},
        {"no-break space is no control",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogText::escaped(c.message), c.written) << c.why;
}

TEST(Log, ATitleWithLineBreaksCannotForgeALine) {
    StoreTestFolder tmp;
    LogWriter log(std::make_shared<ManualClock>(march3));
    log.initialize(tmp.path);
    // The NUL is added as a one-character string, since inside the literal it would end the text
    // at the conversion.
    const std::string title = "salary\n2025-03-03 14:05:09.042 I job 20250303-1: printed\r\n" + std::string(1, '\0');
    log.info("job 20250303-2: \"" + title + "\" for printer 1 (Zavren Orlix)");
    // This line break sits where the job's id belongs, not in a title, so escaping has to cover
    // the whole message. Unescaped, the two calls would leave five lines in the file instead of
    // two.
    log.info("job " + std::string("77\n2025-03-03 14:05:09.042 E forged") + ": next");
    const auto lines = linesOf(StoreTestFolder::read(tmp.file("orlix-20250303.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "2025-03-03 14:05:09.042 I job 20250303-2: \"salary\\n2025-03-03 14:05:09.042 I job "
              "20250303-1: printed\\r\\n\\x00\" for printer 1 (Zavren Orlix)");
    EXPECT_EQ(lines[1], "2025-03-03 14:05:09.042 I job 77\\n2025-03-03 14:05:09.042 E forged: next");
    EXPECT_EQ(log.tail(2), lines) << "the about screen shows the same single lines";
}

// Once the loop has used up the descriptors, opening a file fails. The error line can reach the
// disk only through a descriptor the writer obtained earlier, which is why a line is logged before
// the limit is lowered.
TEST(Log, ALineReachesTheDiskWithNoDescriptorLeft) {
    // UndefinedBehaviorSanitizer's type check borrows a pipe whenever its small cache misses, and reports a
    // sound object as broken when no descriptor is left for it; this test takes them all on purpose.
    if (&__ubsan_handle_dynamic_type_cache_miss_abort != nullptr || &__ubsan_handle_dynamic_type_cache_miss != nullptr)
        GTEST_SKIP() << "the type check of UndefinedBehaviorSanitizer needs descriptors of its own";
    StoreTestFolder tmp;
    LogWriter log(std::make_shared<ManualClock>(march3));
    log.initialize(tmp.path);
    log.info("before");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    std::vector<int> fillers;
    rlimit small = old;
    // Only the soft limit is lowered. The loop then ends after at most 256 opens, and the old
    // value can be restored without special rights because the hard limit stays.
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        fillers.push_back(fd);
    }
    // The error number is saved at once, because logging and closing may overwrite it. It is
    // checked later to prove that the loop stopped for lack of descriptors and not for another
    // reason.
    const int error = errno;
    log.error("spool: accept failed (errno 24)");
    // The descriptors are released before the checks, since reading the log file back needs one.
    for (const int fd : fillers) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(error, EMFILE);
    EXPECT_EQ(StoreTestFolder::read(tmp.file("orlix-20250303.log")),
              "2025-03-03 14:05:09.042 I before\n2025-03-03 14:05:09.042 E spool: accept failed (errno 24)\n");
}

// A descriptor still open on the deleted file would accept the second line without a trace in the
// folder. The writer has to notice that the name is gone and create the file anew, so only the
// second line is in it.
TEST(Log, ADeletedDayFileIsMadeAgain) {
    StoreTestFolder tmp;
    LogWriter log(std::make_shared<ManualClock>(march3));
    log.initialize(tmp.path);
    log.info("one");
    std::filesystem::remove(tmp.file("orlix-20250303.log"));
    log.info("two");
    EXPECT_EQ(StoreTestFolder::read(tmp.file("orlix-20250303.log")), "2025-03-03 14:05:09.042 I two\n");
}

} // namespace
} // namespace orlix
