// Job states, the derived values of a record and the line codec of the job file.
#include "OrlixCore/Service/JobLineCodec.hpp"
#include "OrlixCore/Service/JobRecord.hpp"

#include "Tests/Support/StoreTestFolder.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace orlix {
namespace {

using test::StoreTestFolder;

// Leaves stateKey unset, because the codec does not write it and a decoded record comes back with
// it empty. Only so can a record built here be compared whole after a round trip.
JobRecord fullRecord() {
    JobRecord r;
    r.id = "20250303140509042-a1b2c3";
    // Quotes, a line break and a two-byte character in one name make the codec escape what would
    // otherwise split or end the line.
    r.name = "Report \"Q1\"\nüber";
    r.file = "/spool/incoming/p1-x.pdf";
    r.created = Date{1'741'010'709.0421234};
    r.finished = Date{1'741'010'799.5};
    r.state = JobState::failed;
    r.pages = 12;
    r.pagesPrinted = 7;
    r.pagesSent = 3;
    r.printer = 2;
    r.printerSerial = "0000A1B2";
    r.messageKey = "job.jam";
    r.message = "paper jam";
    r.startAt = 4;
    r.otherSize = true;
    r.attempts = 1;
    r.copies = 2;
    return r;
}

TEST(JobState, RawValuesRoundTripAndUnknownTextsDoNot) {
    const std::pair<JobState, const char*> cases[] = {
        {JobState::queued, "queued"},     {JobState::rendering, "rendering"}, {JobState::sending, "sending"},
        {JobState::printing, "printing"}, {JobState::held, "held"},           {JobState::printed, "printed"},
        {JobState::failed, "failed"},     {JobState::canceled, "canceled"},
    };
    for (const auto& [state, raw] : cases) {
        EXPECT_EQ(rawValue(state), raw);
        EXPECT_EQ(jobStateFromRaw(raw), state);
        // The three states named here are the ended ones. A held job is not among them, although
        // nothing is printing.
        EXPECT_EQ(isTerminal(state),
                  state == JobState::printed || state == JobState::failed || state == JobState::canceled);
    }
    // The match is exact: a capital letter or the spelling with a double l is refused, as is an
    // empty text, so none of them falls back to some default state.
    for (const char* bad : {"Queued", "cancelled", "", "done"}) EXPECT_FALSE(jobStateFromRaw(bad)) << bad;
}

TEST(JobLineCodec, EncodesCompactlyWithSortedKeysAndWithoutStateKey) {
    JobRecord r = fullRecord();
    // Set on purpose, so that the missing key further down proves the codec leaves it out and not
    // merely that it was empty.
    r.stateKey = "state.paper";
    const auto line = JobLineCodec::encode(r);
    ASSERT_TRUE(line);
    // One record must stay on one line, since the job file separates records by LF alone.
    EXPECT_EQ(line->find('\n'), std::string::npos);
    EXPECT_NE(line->find("Report \\\"Q1\\\"\\n"), std::string::npos) << "quotes and line breaks escaped: " << *line;
    const char* keys[] = {"attempts",  "copies",     "created",       "file",      "finished", "id",
                          "message",   "messageKey", "name",          "otherSize", "pages",    "pagesPrinted",
                          "pagesSent", "printer",    "printerSerial", "startAt",   "state"};
    // Starting at 0 works for the first key too: the brace is at 0, so "attempts" is found at 1,
    // which is greater.
    size_t last = 0;
    for (const char* key : keys) {
        // The closing quote and colon are part of the search, so "pages" cannot match
        // "pagesPrinted", nor "message" match "messageKey".
        const size_t at = line->find("\"" + std::string(key) + "\":");
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_EQ(line->find("stateKey"), std::string::npos);
    EXPECT_EQ(line->front(), '{');
    EXPECT_EQ(line->find("\": "), std::string::npos) << "compact: no blank after a colon";
    EXPECT_NE(line->find("\"state\":\"failed\""), std::string::npos);
    // An absent finish date is left out altogether and not written as null, though decoding takes
    // both.
    r.finished.reset();
    EXPECT_EQ(JobLineCodec::encode(r)->find("finished"), std::string::npos);
}

TEST(JobLineCodec, EveryRecordReadsBackEqual) {
    // The fixed seed gives the generator the same sequence in each run, so a failing record can be
    // produced again.
    std::mt19937_64 random(20250303);
    std::uniform_real_distribution<double> dates(0, 4'000'000'000.0);
    for (int i = 0; i < 2000; ++i) {
        JobRecord r = fullRecord();
        r.created = Date{dates(random)};
        r.finished = (i % 3 == 0) ? std::nullopt : std::optional<Date>(Date{dates(random)});
        // The remainder runs through 0 to 7, one for each of the eight states. A ninth state would
        // need a larger divisor to be covered.
        r.state = static_cast<JobState>(i % 8);
        // The cast makes about half of these negative. They must come back unchanged, so the codec
        // itself does not clamp; the store does that when it reads the file.
        r.pages = static_cast<int64_t>(random());
        // Two bits are shifted out, so the value is at most 2^62 - 1 and negating it cannot
        // overflow.
        r.attempts = -static_cast<int64_t>(random() >> 2);
        r.otherSize = i % 2 == 0;
        const auto line = JobLineCodec::encode(r);
        ASSERT_TRUE(line);
        const auto back = JobLineCodec::decode(*line);
        ASSERT_TRUE(back) << *line;
        // Equality compares dates exactly, so the text must carry enough digits to restore the
        // very same double.
        EXPECT_EQ(*back, r) << *line;
    }
}

TEST(JobLineCodec, DecodingDemandsEveryMemberWithItsType) {
    const nlohmann::json good = nlohmann::json::parse(*JobLineCodec::encode(fullRecord()));
    // Absent and null are separate cases: remove erases the key, while a null value without it is
    // written out as null.
    struct Case {
        const char* what;
        const char* key;
        nlohmann::json value; // null with remove = true drops the member
        bool remove;
        bool decodes;
    };
    // Only finished may be absent or null. A date may be a whole number but not a text, and a
    // count must fit a signed 64-bit integer, so 2.5 and 2^64 - 1 are both refused. Unknown
    // members are ignored.
    const Case cases[] = {
        {"no finished", "finished", nullptr, true, true},
        {"finished null", "finished", nullptr, false, true},
        {"finished a text", "finished", "yesterday", false, false},
        {"no created", "created", nullptr, true, false},
        {"created null", "created", nullptr, false, false},
        {"created an integer", "created", 1741010709, false, true},
        {"created a text", "created", "1741010709", false, false},
        {"unknown state", "state", "done", false, false},
        {"state a number", "state", 5, false, false},
        {"pages a fraction", "pages", 2.5, false, false},
        {"pages beyond 64 bits", "pages", 18446744073709551615ull, false, false},
        {"copies a text", "copies", "2", false, false},
        {"otherSize a number", "otherSize", 1, false, false},
        {"no id", "id", nullptr, true, false},
        {"id a number", "id", 7, false, false},
        {"message null", "message", nullptr, false, false},
        {"printerSerial missing", "printerSerial", nullptr, true, false},
        {"an unknown member", "later", nlohmann::json::array({1, 2}), false, true},
        {"stateKey in the file", "stateKey", "state.jam", false, true},
    };
    for (const auto& c : cases) {
        nlohmann::json j = good;
        if (c.remove) j.erase(c.key);
        else j[c.key] = c.value;
        const auto r = JobLineCodec::decode(j.dump());
        EXPECT_EQ(r.has_value(), c.decodes) << c.what;
        // Also holds for the row that puts a stateKey in the file: its text is dropped, not taken
        // over.
        if (r) {
            EXPECT_EQ(r->stateKey, "") << c.what;
        }
        if (r && std::string(c.key) == "finished") {
            EXPECT_FALSE(r->finished) << c.what;
        }
    }
    // Valid JSON is not enough: the top level must be an object with the required members, and
    // nothing may follow it, as the second object in "{} {}" does.
    for (const char* bad : {"", "[]", "null", "{", "{\"id\":\"x\"}", "\"text\"", "{} {}"})
        EXPECT_FALSE(JobLineCodec::decode(bad)) << bad;
}

// The byte 0xC3 opens a two-byte sequence that never ends. Encoding reports this by an empty
// result, so a caller must check it before use.
TEST(JobLineCodec, ATextThatIsNotUtf8CannotBeEncoded) {
    JobRecord r = fullRecord();
    r.name = "bad \xc3";
    EXPECT_FALSE(JobLineCodec::encode(r));
}

TEST(JobRecord, ContinueAndPrintAgainNeedTheFile) {
    StoreTestFolder tmp;
    const std::string there = tmp.file("done.pdf");
    // Both questions look at the disk, so the file has to exist really and not just be named in
    // the record.
    StoreTestFolder::write(there, "%PDF");
    struct Case {
        const char* what;
        JobState state;
        int64_t printed;
        int64_t pages;
        bool fileThere;
        bool canContinue;
        bool canPrintAgain;
    };
    // Continuing needs a failed or canceled job with pages left: 3 of 10 will do, 10 of 10 will
    // not. Printing again needs any ended job, printed ones included. Both need the file, and a
    // job still printing or held allows neither.
    const Case cases[] = {
        {"failed half way", JobState::failed, 3, 10, true, true, true},
        {"canceled half way", JobState::canceled, 0, 2, true, true, true},
        {"failed after the last page", JobState::failed, 10, 10, true, false, true},
        {"failed, file deleted", JobState::failed, 3, 10, false, false, false},
        {"printed, file in done", JobState::printed, 10, 10, true, false, true},
        {"printed, file gone", JobState::printed, 10, 10, false, false, false},
        {"still printing", JobState::printing, 3, 10, true, false, false},
        {"held", JobState::held, 3, 10, true, false, false},
    };
    for (const auto& c : cases) {
        JobRecord r;
        r.state = c.state;
        r.pagesPrinted = c.printed;
        r.pages = c.pages;
        r.file = c.fileThere ? there : tmp.file("missing.pdf");
        EXPECT_EQ(r.canContinue(), c.canContinue) << c.what;
        EXPECT_EQ(r.canPrintAgain(), c.canPrintAgain) << c.what;
    }
}

TEST(JobRecord, EqualityCoversStateKeyAndExactDates) {
    const JobRecord a = fullRecord();
    JobRecord b = a;
    EXPECT_EQ(a, b);
    b.stateKey = "state.door";
    EXPECT_NE(a, b);
    b = a;
    // Moves the date by the smallest possible step, about 0.24 microseconds at this size, so a
    // comparison with a tolerance would fail here. The 2e9 only gives the direction.
    b.created = Date{std::nextafter(a.created.secondsSince1970, 2e9)};
    EXPECT_NE(a, b);
}

} // namespace
} // namespace orlix
