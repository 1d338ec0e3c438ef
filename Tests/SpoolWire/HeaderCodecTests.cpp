// The header line is the whole contract between the backend and the
// application: the writer's bytes are fixed exactly, and the reader refuses
// every malformed line the wire rules name.
#include "SpoolWire/SpoolWire.hpp"

#include <gtest/gtest.h>

#include <random>

namespace orlix {
namespace {

// Lets byte vectors be compared with string literals and printed readably when they differ.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A valid header with each field set. The title has a slash on purpose, because the writer escapes
// it.
SpoolWire::Header sample() {
    SpoolWire::Header h;
    h.printer = 3;
    h.title = "Report 2024/05";
    h.user = "anna";
    h.copies = 2;
    h.cupsJob = "417";
    h.size = 12345;
    return h;
}

// Members are in alphabetical order without white space, cupsJob travels as "job", and the writer
// adds "v":1 itself. A line feed ends the line.
TEST(HeaderEncode, WritesSortedCompactLineWithEscapedSolidus) {
    EXPECT_EQ(text(SpoolWire::encode(sample())),
              "{\"copies\":2,\"job\":\"417\",\"printer\":3,\"size\":12345,"
              "\"title\":\"Report 2024\\/05\",\"user\":\"anna\",\"v\":1}\n");
}

TEST(HeaderEncode, EscapesQuotesBackslashesAndControlsAndKeepsUnicodePlain) {
    SpoolWire::Header h = sample();
    // The length of 20 counts bytes, not characters: 14 single bytes, two for the accented letter
    // and four for the emoji. It must be adjusted when the literal changes.
    h.title = std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f\xC3\xA9\xF0\x9F\x98\x80", 20);
    // An empty text is still written as a member and not left out.
    h.user = "";
    h.cupsJob = "a/b";
    EXPECT_EQ(text(SpoolWire::encode(h)),
              "{\"copies\":2,\"job\":\"a\\/b\",\"printer\":3,\"size\":12345,"
              "\"title\":\"q\\\"b\\\\s\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xC3\xA9\xF0\x9F\x98\x80\","
              "\"user\":\"\",\"v\":1}\n");
}

// The stray 0xFF and the cut-off sequence after "u" each become one U+FFFD. Without this repair
// the line would hold invalid UTF-8, which decode() refuses.
TEST(HeaderEncode, RepairsInvalidUtf8InsteadOfRefusing) {
    SpoolWire::Header h = sample();
    h.title = "bad\xFFtitle";
    h.user = "u\xC3";
    const auto line = SpoolWire::encode(h);
    // The view leaves out the final line feed. The temporary string behind it lives until the
    // whole expression is finished, so it outlasts the call.
    const auto back = SpoolWire::decode(std::string_view(text(line)).substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, "bad\xEF\xBF\xBDtitle");
    EXPECT_EQ(back->user, "u\xEF\xBF\xBD");
}

// The writer does not check ranges: printer 100 is written although decode() would refuse it, so
// limits are enforced on reading. The size 2147483648 is 2^31, one more than a signed 32-bit
// integer can hold.
TEST(HeaderEncode, NegativeAndLargeNumbersAreWrittenInDecimal) {
    SpoolWire::Header h = sample();
    h.copies = -4;
    h.size = 2147483648LL;
    h.printer = 100;
    EXPECT_EQ(text(SpoolWire::encode(h)),
              "{\"copies\":-4,\"job\":\"417\",\"printer\":100,\"size\":2147483648,"
              "\"title\":\"Report 2024\\/05\",\"user\":\"anna\",\"v\":1}\n");
}

// A line with the given members spliced in; "v", "printer" and "size" valid
// unless overridden.
std::string line(const std::string& members) { return "{" + members + "}"; }

struct RefusedCase {
    // Only a label for the failure message; it has no part in the check.
    const char* why;
    std::string line;
};

// The rows cover broken JSON first, then members with a missing, wrongly typed or out-of-range
// value. For v, printer and size such a value refuses the whole line, unlike copies, which is
// corrected.
TEST(HeaderDecode, RefusesEveryMalformedHeader) {
    // Valid printer and size without "v", so rows can put in their own version; used alone it is
    // the "v missing" case.
    const std::string ok = "\"printer\":1,\"size\":10";
    // Rows with a nul are built with a length or a count, since a plain literal would end there.
    // "printer huge" is 2^64 + 1, which would wrap to the valid printer 1 if the excess bits were
    // dropped. The size 2147483649 is one above the limit, and 0.5 is cut to 0. A byte-order mark
    // is refused here, though a manifest may carry one.
    const RefusedCase cases[] = {
        {"empty", ""},
        {"not JSON", "hello"},
        {"truncated", "{\"v\":1,\"printer\":1,\"size\":10"},
        {"array", "[1,2,3]"},
        {"string", "\"v\""},
        {"number", "1"},
        {"null", "null"},
        {"trailing bytes", line("\"v\":1," + ok) + "x"},
        {"two objects", line("\"v\":1," + ok) + line("\"v\":1," + ok)},
        {"trailing nul", line("\"v\":1," + ok) + std::string(1, '\0')},
        {"nul then garbage", line("\"v\":1," + ok) + std::string(1, '\0') + "garbage"},
        {"nul inside", std::string("{\"v\":1,\0\"printer\":1,\"size\":10}", 30)},
        {"leading garbage", "x" + line("\"v\":1," + ok)},
        {"byte-order mark", "\xEF\xBB\xBF" + line("\"v\":1," + ok)},
        {"comment", line("\"v\":1,/*c*/" + ok)},
        {"trailing comma", line("\"v\":1," + ok + ",")},
        {"single quotes", "{'v':1,'printer':1,'size':10}"},
        {"raw control in string", line("\"v\":1," + ok + ",\"title\":\"a\tb\"")},
        {"invalid UTF-8 in string", line("\"v\":1," + ok + ",\"title\":\"a\xFF\"")},
        {"lone surrogate", line("\"v\":1," + ok + ",\"title\":\"\\ud800\"")},
        {"NaN", line("\"v\":NaN," + ok)},
        {"v missing", line(ok)},
        {"v 2", line("\"v\":2," + ok)},
        {"v 0", line("\"v\":0," + ok)},
        {"v quoted", line("\"v\":\"1\"," + ok)},
        {"v null", line("\"v\":null," + ok)},
        {"v array", line("\"v\":[1]," + ok)},
        {"printer missing", line("\"v\":1,\"size\":10")},
        {"printer 0", line("\"v\":1,\"printer\":0,\"size\":10")},
        {"printer 100", line("\"v\":1,\"printer\":100,\"size\":10")},
        {"printer -1", line("\"v\":1,\"printer\":-1,\"size\":10")},
        {"printer quoted", line("\"v\":1,\"printer\":\"3\",\"size\":10")},
        {"printer false", line("\"v\":1,\"printer\":false,\"size\":10")},
        {"printer huge", line("\"v\":1,\"printer\":18446744073709551617,\"size\":10")},
        {"printer 1e300", line("\"v\":1,\"printer\":1e300,\"size\":10")},
        {"size missing", line("\"v\":1,\"printer\":1")},
        {"size 0", line("\"v\":1,\"printer\":1,\"size\":0")},
        {"size 0.5", line("\"v\":1,\"printer\":1,\"size\":0.5")},
        {"size negative", line("\"v\":1,\"printer\":1,\"size\":-10")},
        {"size above 2^31", line("\"v\":1,\"printer\":1,\"size\":2147483649")},
        {"size quoted", line("\"v\":1,\"printer\":1,\"size\":\"10\"")},
        {"size object", line("\"v\":1,\"printer\":1,\"size\":{}")},
        {"size huge", line("\"v\":1,\"printer\":1,\"size\":9223372036854775808")},
        {"size -1e300", line("\"v\":1,\"printer\":1,\"size\":-1e300")},
    };
    for (const auto& c : cases) EXPECT_FALSE(SpoolWire::decode(c.line)) << c.why << ": " << c.line;
}

// The limit applies to the line handed to decode(), so a sender may emit one byte more, the line
// feed.
TEST(HeaderDecode, LengthLimitIs8192BytesWithoutTheLineFeed) {
    const std::string head = "{\"v\":1,\"printer\":1,\"size\":10,\"title\":\"";
    const std::string tail = "\"}";
    // The title is padded until head, filler and tail add up to exactly maxHeader.
    std::string exact = head + std::string(SpoolWire::maxHeader - head.size() - tail.size(), 'x') + tail;
    // By construction the size equals maxHeader, so this pins the constant itself to 8192.
    ASSERT_EQ(exact.size(), 8192u);
    // ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(SpoolWire::decode(exact));
    EXPECT_EQ(SpoolWire::decode(exact)->title.size(), 8192u - head.size() - tail.size());
    // The same line with one more x is still well-formed JSON, so only its length can cause the
    // refusal.
    std::string over = head + std::string(SpoolWire::maxHeader - head.size() - tail.size() + 1, 'x') + tail;
    ASSERT_EQ(over.size(), 8193u);
    EXPECT_FALSE(SpoolWire::decode(over));
    // White space counts toward the limit too.
    const std::string small = "{\"v\":1,\"printer\":1,\"size\":9}";
    // JSON permits leading blanks, so the two lines differ only in length: 8192 bytes pass and
    // 8193 do not.
    EXPECT_TRUE(SpoolWire::decode(std::string(8192 - small.size(), ' ') + small));
    EXPECT_FALSE(SpoolWire::decode(std::string(8193 - small.size(), ' ') + small));
}

struct AcceptedCase {
    const char* why;
    std::string line;
    // Compared as a whole, so a field the line does not mention must hold its default.
    SpoolWire::Header expected;
};

// The three numbers share a type, so the compiler cannot notice a mix-up: header(2, 1, 10) is
// printer 2, one copy, size 10. The empty defaults match what decode() yields for texts that are
// missing or not strings.
SpoolWire::Header header(std::int64_t printer, std::int64_t copies, std::int64_t size, std::string title = "",
                         std::string user = "", std::string job = "") {
    SpoolWire::Header h;
    h.printer = printer;
    h.copies = copies;
    h.size = size;
    // The texts come in by value and are moved on, which saves a second copy.
    h.title = std::move(title);
    h.user = std::move(user);
    h.cupsJob = std::move(job);
    return h;
}

// Numbers are cut toward zero before the range check: 1.7 passes as version 1, and size
// 2147483648.9 as the maximum. True counts as 1. Copies never cause a refusal here: values below 1
// or of another kind become 1, and values above 99 become 99, even 1e30.
TEST(HeaderDecode, AcceptsAndNormalisesFieldsTable) {
    // Rows append members to this valid line. Because the last duplicate wins, an appended
    // "printer":5 replaces the 2.
    const std::string base = "\"v\":1,\"printer\":2,\"size\":10";
    // In the escapes row the expected title is 8 bytes: two for the letter, four for the surrogate
    // pair joined into one emoji, one line feed and one nul. The explicit length keeps that nul.
    const AcceptedCase cases[] = {
        {"minimal", line(base), header(2, 1, 10)},
        {"white space around", " \t\r\n" + line(base) + " \n\t", header(2, 1, 10)},
        {"white space inside", "{ \"v\" : 1 , \"printer\" : 2 , \"size\" : 10 }", header(2, 1, 10)},
        {"copies 0", line(base + ",\"copies\":0"), header(2, 1, 10)},
        {"copies 1", line(base + ",\"copies\":1"), header(2, 1, 10)},
        {"copies -4", line(base + ",\"copies\":-4"), header(2, 1, 10)},
        {"copies 2", line(base + ",\"copies\":2"), header(2, 2, 10)},
        {"copies 99", line(base + ",\"copies\":99"), header(2, 99, 10)},
        {"copies 250", line(base + ",\"copies\":250"), header(2, 99, 10)},
        {"copies quoted", line(base + ",\"copies\":\"5\""), header(2, 1, 10)},
        {"copies null", line(base + ",\"copies\":null"), header(2, 1, 10)},
        {"copies fraction", line(base + ",\"copies\":3.9"), header(2, 3, 10)},
        {"copies huge", line(base + ",\"copies\":1e30"), header(2, 99, 10)},
        {"copies true", line(base + ",\"copies\":true"), header(2, 1, 10)},
        {"v true", line("\"v\":true,\"printer\":2,\"size\":10"), header(2, 1, 10)},
        {"v 1.0", line("\"v\":1.0,\"printer\":2,\"size\":10"), header(2, 1, 10)},
        {"v 1.7 cut", line("\"v\":1.7,\"printer\":2,\"size\":10"), header(2, 1, 10)},
        {"printer exponent", line("\"v\":1,\"printer\":9.9e1,\"size\":10"), header(99, 1, 10)},
        {"printer true", line("\"v\":1,\"printer\":true,\"size\":10"), header(1, 1, 10)},
        {"size 1", line("\"v\":1,\"printer\":2,\"size\":1"), header(2, 1, 1)},
        {"size max", line("\"v\":1,\"printer\":2,\"size\":2147483648"), header(2, 1, 2147483648LL)},
        {"size fraction", line("\"v\":1,\"printer\":2,\"size\":2147483648.9"), header(2, 1, 2147483648LL)},
        {"texts", line(base + ",\"title\":\"T\\/x\",\"user\":\"u\",\"job\":\"7\""), header(2, 1, 10, "T/x", "u", "7")},
        {"texts of other kinds", line(base + ",\"title\":5,\"user\":null,\"job\":[\"7\"]"), header(2, 1, 10)},
        {"escapes", line(base + ",\"title\":\"\\u00e9\\ud83d\\ude00\\n\\u0000\""),
         header(2, 1, 10, std::string("\xC3\xA9\xF0\x9F\x98\x80\n\0", 8))},
        {"other members ignored", line(base + ",\"extra\":{\"deep\":[1,2,{}]},\"x\":\"y\""), header(2, 1, 10)},
        {"duplicate member, last wins", line(base + ",\"printer\":5"), header(5, 1, 10)},
    };
    for (const auto& c : cases) {
        const auto got = SpoolWire::decode(c.line);
        // Stops before the dereference below, which would be undefined on an empty result.
        ASSERT_TRUE(got) << c.why;
        EXPECT_EQ(*got, c.expected) << c.why;
    }
}

// The byte overload must give the same header as the one that made the bytes, both without the
// line feed and with it.
TEST(HeaderDecode, ByteVectorOverloadMatchesText) {
    const auto bytes = SpoolWire::encode(sample());
    // Drops the last byte, which encode() always sets to the line feed.
    const std::vector<std::uint8_t> withoutLineFeed(bytes.begin(), bytes.end() - 1);
    ASSERT_TRUE(SpoolWire::decode(withoutLineFeed));
    EXPECT_EQ(*SpoolWire::decode(withoutLineFeed), sample());
    // The line feed belongs to the framing, not to the line.
    EXPECT_TRUE(SpoolWire::decode(bytes)); // JSON white space after the object is allowed
}

// Joins whole pieces, not random bytes, so the result is always valid UTF-8. That is a
// precondition of the round trip: encode() replaces invalid bytes, and the header read back would
// then differ.
std::string randomText(std::mt19937_64& rng) {
    // Chosen for what could break the line: quotes, backslashes, controls and JSON punctuation,
    // plus characters of two, three and four bytes. The piece of a backslash and a u would turn
    // into a broken Unicode escape if the backslash were not doubled.
    static const std::vector<std::string> pieces = {"a",
                                                    "Z",
                                                    "0",
                                                    " ",
                                                    "/",
                                                    "\\",
                                                    "\"",
                                                    "\n",
                                                    "\r",
                                                    "\t",
                                                    "\x01",
                                                    "\x7f",
                                                    "{",
                                                    "}",
                                                    ":",
                                                    ",",
                                                    "\xC3\xA9",
                                                    "\xE6\x97\xA5",
                                                    "\xF0\x9F\x98\x80",
                                                    "\xE2\x80\xA8",
                                                    "\\u",
                                                    "'"};
    std::string s;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    return s;
}

TEST(HeaderCodec, RoundTripsEveryHeaderWithinTheLimits) {
    // The fixed seed repeats the same headers on each run, so a failure can be reproduced.
    std::mt19937_64 rng(20240517);
    for (int i = 0; i < 3000; ++i) {
        SpoolWire::Header h;
        // The remainder is 0 to 98, so adding 1 gives 1 to 99. Copies follow the same pattern; a
        // value outside the range would be refused or corrected and break the equality below.
        h.printer = 1 + static_cast<std::int64_t>(rng() % 99);
        h.copies = 1 + static_cast<std::int64_t>(rng() % 99);
        // The remainder is at most maxSize - 1, so the sum covers 1 to maxSize. The cast keeps the
        // division unsigned.
        h.size = 1 + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(SpoolWire::maxSize));
        // Random draws would hardly ever hit the upper limit, so every seventh header is set to
        // it.
        if (i % 7 == 0) h.size = SpoolWire::maxSize;
        h.title = randomText(rng);
        h.user = randomText(rng);
        h.cupsJob = randomText(rng);
        const auto bytes = SpoolWire::encode(h);
        ASSERT_EQ(bytes.back(), '\n');
        const std::string body(bytes.begin(), bytes.end() - 1);
        // The line feed marks the end of the header, so one from a title must appear only in its
        // escaped form.
        ASSERT_EQ(body.find('\n'), std::string::npos) << "a line feed inside the header line";
        // The first slash must sit right behind the backslash of the first escaped one: in a\/b
        // the pair starts at 1 and the slash is at 2. Without any slash both sides are npos; the
        // conditional is needed because npos + 1 would wrap to 0.
        ASSERT_EQ(body.find('/'), body.find("\\/") == std::string::npos ? std::string::npos : body.find("\\/") + 1);
        const auto back = SpoolWire::decode(body);
        ASSERT_TRUE(back) << body;
        // Compares the complete header, so a loss in any field fails, and prints the line that
        // caused it.
        EXPECT_EQ(*back, h) << body;
    }
}

} // namespace
} // namespace orlix
