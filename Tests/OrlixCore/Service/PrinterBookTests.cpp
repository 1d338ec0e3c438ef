// The printer book: reading (also damaged files), every change, the binding advice and racing saves.
#include "OrlixCore/Service/PrinterBook.hpp"

#include "OrlixCore/Service/Foundation/Log.hpp"

#include "Tests/Support/ManualClock.hpp"
#include "Tests/Support/StoreTestFolder.hpp"

#include <atomic>
#include <barrier>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace orlix {
namespace {

using test::ManualClock;
using test::StoreTestFolder;

// Exercises PrinterBook against a real JSON file in a temporary folder. Most tests change a book
// through one instance, then load another from the same path and compare the two, so memory and
// disk are checked together. The file is read when a book is constructed, so a log capture that
// should see reading has to exist before the book is opened. Damaged input is salvaged entry by
// entry if the array itself parses, otherwise the book starts empty; in both cases the original
// bytes must survive under a ".damaged" name.
std::string entryJson(int64_t number, const std::string& queue, const std::string& serial, double added = 1.5) {
    // std::to_string writes six decimals, so the default date appears as 1.500000. Neither text is
    // escaped: a quote or backslash in the queue name or serial would make the JSON invalid.
    return "{\"added\": " + std::to_string(added) + ", \"number\": " + std::to_string(number) + ", \"queueName\": \"" +
        queue + "\", \"serial\": \"" + serial + "\"}";
}

// The order of the entries is kept, so comparing the result with a list checks the book's order as
// well as its content.
std::vector<int64_t> numbers(const std::vector<PrinterEntry>& entries) {
    std::vector<int64_t> out;
    for (const auto& e : entries) out.push_back(e.number);
    return out;
}

// Collects the lines of the process log while it lives.
struct LogCapture {
    // The hook keeps a pointer to this object, so it must not be copied or moved while registered;
    // the mutex member already rules both out.
    LogCapture() {
        Log::setLineWritten([this](const std::string& line) {
            // The lock covers appends from several threads. Tests read the lines without it, so
            // they do so only after the calls that log have returned.
            std::lock_guard<std::mutex> g(lock);
            // The stamp takes 24 characters. A line shorter than that would make substr throw
            // std::out_of_range.
            lines.push_back(line.substr(24)); // without the stamp
        });
    }
    // Runs before the members are destroyed, so the hook is gone before the vector it appends to.
    // It clears the hook and does not restore an earlier one.
    ~LogCapture() { Log::setLineWritten(nullptr); }
    std::mutex lock;
    std::vector<std::string> lines;
};

class PrinterBookTest : public ::testing::Test {
protected:
    // Has to stay above the path: members are initialised in order of declaration, and the path is
    // built from this folder.
    StoreTestFolder tmp;
    std::string path = tmp.file("printers.json");
    // The fraction matters: comparisons with a reloaded book fail if the date loses digits on its
    // way through the file.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'741'010'709.0421234);

    std::unique_ptr<PrinterBook> open() { return std::make_unique<PrinterBook>(path, clock); }
    // The temporary book reads the file and is gone at the end of the statement, so the result
    // shows what is on disk and not what another instance holds in memory. With a damaged file
    // this also logs and keeps aside, like any opening.
    std::vector<PrinterEntry> reopened() { return PrinterBook(path, clock).all(); }
};

TEST_F(PrinterBookTest, SerialsAreUpperCaseOnEveryWayIn) {
    StoreTestFolder::write(path, "[" + entryJson(1, "Zavren Orlix", "ab12cd") + ", " + entryJson(2, "Two", "") + "]");
    auto book = open();
    EXPECT_EQ(book->byNumber(1)->serial, "AB12CD");
    EXPECT_EQ(book->bySerial("aB12cD")->number, 1);
    EXPECT_FALSE(book->bySerial("")) << "an empty serial never matches an unbound entry";
    book->put(3, "Three", "xy9");
    EXPECT_EQ(book->byNumber(3)->serial, "XY9");
    book->bind(2, "qq1");
    EXPECT_EQ(book->bySerial("QQ1")->number, 2);
    // The three serials now belong to entries 1, 3 and 2. If advise compared them
    // case-sensitively, they would look new and the advice would not be empty.
    EXPECT_EQ(book->advise({"ab12cd", "Xy9", "qQ1"}), BindingAdvice());
}

TEST_F(PrinterBookTest, NextNumberIsTheSmallestFree) {
    auto book = open();
    EXPECT_EQ(book->nextNumber(), 1);
    book->put(1, "a", "");
    book->put(2, "b", "");
    book->put(4, "d", "");
    // With 1, 2 and 4 taken the gap at 3 is chosen, not 5 after the highest number.
    EXPECT_EQ(book->nextNumber(), 3);
}

TEST_F(PrinterBookTest, PutKeepsABindingAndTheOrder) {
    auto book = open();
    book->put(3, "Three", "s3");
    book->put(1, "One", "");
    // An empty serial in put means "leave the binding alone", not "unbind": the name changes and
    // S3 stays. Clearing a binding takes unbind.
    book->put(3, "Renamed", "");
    EXPECT_EQ(book->byNumber(3)->serial, "S3");
    EXPECT_EQ(book->byNumber(3)->queueName, "Renamed");
    book->put(2, "Two", "S3"); // put never takes the serial from others
    // The entries went in as 3, 1, 3, 2; the book lists them by number, and putting 3 again
    // replaced its entry without adding a second.
    EXPECT_EQ(numbers(book->all()), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(book->byNumber(3)->serial, "S3");
    EXPECT_EQ(book->byNumber(1)->added, clock->now());
    EXPECT_EQ(reopened(), book->all()) << "dates with a fraction read back exactly";
    EXPECT_EQ(StoreTestFolder::mode(path), 0600u);
}

TEST_F(PrinterBookTest, BindMovesTheSerialLogsOnceAndSavesOnce) {
    auto book = open();
    book->put(1, "Zavren Orlix", "S1");
    book->put(2, "Zavren Orlix (2)", "");
    int changes = 0;
    // Registered after the two puts, as is the log capture below, so that only the effects of bind
    // are counted.
    book->setChanged([&] { ++changes; });
    LogCapture log;
    book->bind(2, "s1");
    // A serial belongs to at most one entry, so binding S1 to 2 empties entry 1 in the same step.
    // Both entries change, yet there is one announcement and one log line, which names only the
    // gaining queue.
    EXPECT_FALSE(book->byNumber(1)->bound());
    EXPECT_EQ(book->byNumber(2)->serial, "S1");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"I printers: \"Zavren Orlix (2)\" now prints to S1"}));
    EXPECT_EQ(reopened(), book->all());
}

TEST_F(PrinterBookTest, OperationsOnAMissingNumber) {
    auto book = open();
    book->put(1, "One", "S1");
    int changes = 0;
    book->setChanged([&] { ++changes; });
    LogCapture log;
    // For an unknown number bind, unbind and rename do nothing at all: no entry is created,
    // nothing is logged and nobody is told.
    book->bind(7, "S9");
    book->unbind(7);
    book->rename(7, "x");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(book->byNumber(7));
    book->remove(7);
    EXPECT_EQ(changes, 1) << "remove saves and announces even without an entry";
    book->unbind(1);
    book->rename(1, "Uno");
    // One announcement from the remove above, one from unbind and one from rename. Together they
    // leave entry 1 with a new name, no serial and its original date.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(reopened(), (std::vector<PrinterEntry>{{1, "Uno", "", clock->now()}}));
}

TEST_F(PrinterBookTest, AdviceForTheSerialsOnUsb) {
    struct Case {
        const char* what;
        // Number and serial of each entry; an empty serial leaves the entry unbound.
        std::vector<std::pair<int64_t, std::string>> book;
        std::vector<std::string> seen;
        BindingAdvice want;
    };
    // The expected advice holds pairs of serial and number to bind, then new serials without an
    // entry, then a flag for an unclear choice. Known, empty and repeated serials drop out first.
    // One new serial gets the lowest unbound number: "n1" with 3 and 5 free gives N1 for 3. Two
    // new serials with one unbound entry give no pair, only the flag. With no unbound entry the
    // serials are listed upper-cased in the order seen, so "n2", "N1" stays N2, N1.
    const Case cases[] = {
        {"two new, one unbound", {{1, "A"}, {2, ""}}, {"N1", "N2"}, {{}, {}, true}},
        {"one new, unbound 3 and 5", {{1, "A"}, {3, ""}, {5, ""}}, {"n1"}, {{{"N1", 3}}, {}, false}},
        {"one new, none unbound", {{1, "A"}}, {"n1"}, {{}, {"N1"}, false}},
        {"two new, none unbound", {{1, "A"}}, {"n2", "N1"}, {{}, {"N2", "N1"}, false}},
        {"only known serials", {{1, "A"}, {2, "B"}, {3, ""}}, {"a", "B"}, {}},
        {"nothing seen", {{1, ""}}, {}, {}},
        {"the same serial twice", {{1, "A"}, {4, ""}}, {"n1", "N1", ""}, {{{"N1", 4}}, {}, false}},
        {"empty book", {}, {"x"}, {{}, {"X"}, false}},
    };
    for (const auto& c : cases) {
        // The rows share one fixture and path; without this the entries of the previous row would
        // be loaded into the next book.
        std::filesystem::remove(path);
        PrinterBook book(path, clock);
        for (const auto& [n, serial] : c.book) book.put(n, "q", serial);
        EXPECT_EQ(book.advise(c.seen), c.want) << c.what;
        EXPECT_EQ(reopened(), book.all()) << "advise binds nothing: " << c.what;
    }
}

TEST_F(PrinterBookTest, RepeatedAndOutOfRangeNumbersAreSkippedLoggedAndKeptAside) {
    // A hand-edited file: number 2 twice, then 0, -4 and 100, none of which a queue can carry.
    const std::string text = "[" + entryJson(2, "second", "b") + "," + entryJson(1, "one", "") + "," +
        entryJson(2, "third", "c") + "," + entryJson(0, "zero", "") + "," + entryJson(-4, "negative", "") + "," +
        entryJson(100, "hundred", "") + "," + entryJson(99, "last", "") + "]";
    StoreTestFolder::write(path, text);
    LogCapture log;
    auto book = open();
    // Of seven entries three remain, sorted by number. 1 and 99 are the ends of the allowed range
    // and both are accepted.
    EXPECT_EQ(numbers(book->all()), (std::vector<int64_t>{1, 2, 99}));
    EXPECT_EQ(book->byNumber(2)->queueName, "second") << "the first entry of a number is kept";
    EXPECT_EQ(book->byNumber(2)->serial, "B");
    EXPECT_FALSE(book->bySerial("C")) << "the serial of a skipped entry binds nothing";
    const std::string skipped = "W printers: " + path + ": skipped ";
    // Positions count from 1 in file order, so the second number 2 is entry 3. Each skipped entry
    // has its own line, and the file is kept aside once, after them.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{skipped + "entry 3 (number 2 again)",
                                        skipped + "entry 4 (number 0 is not from 1 to 99)",
                                        skipped + "entry 5 (number -4 is not from 1 to 99)",
                                        skipped + "entry 6 (number 100 is not from 1 to 99)",
                                        "W printers: " + path + " kept aside as " + path + ".damaged"}));
    // The first save after the damage rewrites the file from the entries in memory, so the skipped
    // ones now exist only in the kept copy.
    book->remove(2);
    EXPECT_EQ(numbers(reopened()), (std::vector<int64_t>{1, 99}));
    EXPECT_EQ(StoreTestFolder::read(path + ".damaged"), text) << "the skipped entries are not lost with the save";
}

TEST_F(PrinterBookTest, ABadEntryIsSkippedAndLoggedAndTheOthersKept) {
    // Sound entries on both sides of the bad one show that reading goes on after it; the bad one
    // is therefore reported as entry 2.
    const std::string one = entryJson(1, "one", "S1"), three = entryJson(3, "three", "s3");
    struct Case {
        std::string bad;
        std::string why;
    };
    // One bad member costs the whole entry: nothing is converted, rounded or given a default. The
    // text "2" and 2.5 are not integers, and 99999999999999999999 does not fit 64 bits, so it is
    // reported as no integer and not as out of range.
    const Case cases[] = {
        {"5", "not an object"},
        {"null", "not an object"},
        {"[]", "not an object"},
        {"{\"added\": 1, \"number\": 2, \"queueName\": \"q\"}", "no text \"serial\""},
        {"{\"added\": 1, \"number\": \"2\", \"queueName\": \"q\", \"serial\": \"\"}", "no integer \"number\""},
        {"{\"added\": \"today\", \"number\": 2, \"queueName\": \"q\", \"serial\": \"\"}", "no date \"added\""},
        {"{\"added\": 1, \"number\": 2.5, \"queueName\": \"q\", \"serial\": \"\"}", "no integer \"number\""},
        {"{\"added\": 1, \"number\": 2, \"queueName\": null, \"serial\": \"\"}", "no text \"queueName\""},
        {"{\"added\": 1, \"number\": 99999999999999999999, \"queueName\": \"q\", \"serial\": \"\"}",
         "no integer \"number\""},
        {"{\"added\": 1, \"number\": 2, \"queueName\": \"q\", \"serial\": 7}", "no text \"serial\""},
        {entryJson(1, "one again", "S9"), "number 1 again"},
        {entryJson(100, "q", ""), "number 100 is not from 1 to 99"},
        {entryJson(-5, "q", ""), "number -5 is not from 1 to 99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        // A leftover copy with other content would push this row's file to ".damaged.2" and change
        // the expected log line.
        std::filesystem::remove(path + ".damaged");
        const std::string text = "[" + one + ", " + c.bad + ", " + three + "]";
        StoreTestFolder::write(path, text);
        LogCapture log;
        auto book = open();
        EXPECT_EQ(numbers(book->all()), (std::vector<int64_t>{1, 3}));
        EXPECT_EQ(book->byNumber(3)->serial, "S3");
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{"W printers: " + path + ": skipped entry 2 (" + c.why + ")",
                                            "W printers: " + path + " kept aside as " + path + ".damaged"}));
        EXPECT_EQ(StoreTestFolder::read(path), text) << "reading never rewrites the file";
        book->put(5, "five", "");
        EXPECT_EQ(numbers(reopened()), (std::vector<int64_t>{1, 3, 5}));
        EXPECT_EQ(StoreTestFolder::read(path + ".damaged"), text) << "the bad entry is not lost with the save";
    }
    // Valid though unusual: the date 1e3 is in exponent form and there is a member the book does
    // not know.
    StoreTestFolder::write(path,
                           "[" + one +
                               ", {\"added\": 1e3, \"number\": 2, \"queueName\": \"q\", \"serial\": "
                               "\"\", \"extra\": [true]}]");
    std::filesystem::remove(path + ".damaged");
    LogCapture log;
    EXPECT_EQ(numbers(reopened()), (std::vector<int64_t>{1, 2})) << "unknown members are ignored";
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(StoreTestFolder::exists(path + ".damaged")) << "a good file is not kept aside";
}

TEST_F(PrinterBookTest, AFileThatCannotBeReadIsKeptAsideBeforeTheNextSave) {
    const std::string good = entryJson(1, "one", "S1");
    struct Case {
        std::string text;
        std::string why;
        bool unreadable = false; // no permission to read it
    };
    // Broken array syntax loses every entry, even one that is complete: "[" with a sound entry and
    // a trailing comma still gives an empty book. The binary row passes its length of 4 because
    // its first byte is zero and would otherwise end the text at once.
    const Case cases[] = {
        {"", "not a JSON array"},
        {"not json", "not a JSON array"},
        {"{\"number\": 1}", "not a JSON array"},
        {"[" + good + ",", "not a JSON array"},
        {"[" + good.substr(0, 30), "not a JSON array"},
        {std::string("\0\xff\xfe[", 4), "not a JSON array"},
        {"[" + good + "]", "Permission denied", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why + ": " + c.text);
        if (c.unreadable && ::geteuid() == 0) continue; // root reads every file
        std::filesystem::remove(path + ".damaged");
        StoreTestFolder::write(path, c.text);
        // Keeping aside has to work without reading the content, since this row expects the same
        // ".damaged" line as the others.
        if (c.unreadable) std::filesystem::permissions(path, std::filesystem::perms::none);
        LogCapture log;
        int changes = 0;
        PrinterBook book(path, clock);
        book.setChanged([&] { ++changes; });
        EXPECT_TRUE(book.all().empty());
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{"W printers: " + path + " cannot be read (" + c.why + ")",
                                            "W printers: " + path + " kept aside as " + path + ".damaged"}));
        book.put(5, "five", "");
        // The save has to put a new, readable file at the path; in the last row the old one has no
        // permissions at all.
        EXPECT_EQ(numbers(reopened()), (std::vector<int64_t>{5}));
        EXPECT_EQ(changes, 1);
        // The kept file still carries the permissions of the original, none in the last row, so
        // the test must grant itself reading first.
        std::filesystem::permissions(path + ".damaged", std::filesystem::perms::owner_read);
        EXPECT_EQ(StoreTestFolder::read(path + ".damaged"), c.text);
    }
}

TEST_F(PrinterBookTest, KeepingAsideNeverOverwritesAndKeepsTheSameFileOnce) {
    StoreTestFolder::write(path + ".damaged", "an older damaged book");
    StoreTestFolder::write(path, "[{");
    open();
    EXPECT_EQ(StoreTestFolder::read(path + ".damaged"), "an older damaged book");
    // The name ".damaged" is taken by different content, so the next free suffix is used.
    EXPECT_EQ(StoreTestFolder::read(path + ".damaged.2"), "[{");
    LogCapture log;
    open(); // a second start before anything was saved: the file is already kept
    EXPECT_EQ(log.lines.back(), "W printers: " + path + " kept aside as " + path + ".damaged.2");
    // The damaged file is still in place at the second start, but its content equals ".damaged.2",
    // so that copy is reused. Otherwise every start without a save would add another copy.
    EXPECT_FALSE(StoreTestFolder::exists(path + ".damaged.3"));
    open()->put(1, "One", "");
    EXPECT_EQ(StoreTestFolder::read(path + ".damaged.2"), "[{");
    LogCapture quiet;
    EXPECT_EQ(numbers(reopened()), (std::vector<int64_t>{1}));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(quiet.lines.empty()) << quiet.lines.front();
}

TEST_F(PrinterBookTest, AFailedSaveWarnsKeepsTheChangeAndStillAnnounces) {
    ASSERT_TRUE(std::filesystem::create_directory(path)); // a folder where the file should be
    PrinterBook book(path, clock);
    int changes = 0;
    book.setChanged([&] { ++changes; });
    // Starts after the book was opened, so that only lines from the save are counted.
    LogCapture log;
    book.put(1, "One", "");
    EXPECT_EQ(book.byNumber(1)->queueName, "One");
    EXPECT_EQ(changes, 1);
    // ASSERT rather than EXPECT, because the next line indexes the first element.
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with position 0 matches only at the very start. The rest of the line is the reason,
    // which is left open here.
    EXPECT_EQ(log.lines[0].rfind("W printers: book not saved: ", 0), 0u) << log.lines[0];
}

TEST_F(PrinterBookTest, RacingSavesLeaveTheNewestStateOnDisk) {
    auto book = open();
    constexpr int threads = 4, trials = 25;
    for (int trial = 0; trial < trials; ++trial) {
        // Every thread changes the book at the same moment, so the saves overlap.
        std::barrier start(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                start.arrive_and_wait();
                // Threads 0 and 2 put numbers 1 and 3 while threads 1 and 3 bind the same two
                // numbers, so puts and binds meet on one entry. Both binds use one serial per
                // trial, such as S7, and so also take it from each other. In the first trial a
                // bind may come before its put and do nothing, so no fixed outcome is expected.
                if (t % 2 == 0) book->put(t + 1, "t" + std::to_string(t) + " trial " + std::to_string(trial), "");
                else book->bind(t, "S" + std::to_string(trial));
            });
        for (auto& w : workers) w.join();
        // After the joins each change has returned, so its save must be done. If an older snapshot
        // were written over a newer one, the disk would lag behind memory here.
        ASSERT_EQ(reopened(), book->all()) << "trial " << trial;
    }
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path))
        EXPECT_EQ(entry.path().filename(), "printers.json") << "no temporary file left behind";
}

} // namespace
} // namespace orlix
