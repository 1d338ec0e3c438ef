// Version arithmetic, the install gate, the root-parts comparison and hex reading.
#include "OrlixCore/Update/AppManifest.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using Parts = std::optional<std::array<int64_t, 3>>;
using Gate = AppManifest::Gate;

// A version is exactly three non-negative numbers that fit in int64_t. A leading plus, leading
// zeros and "-0" are read as numbers, while "-2" is refused. 9223372036854775807 is the last value
// that fits; one more yields nullopt rather than a wrapped number.
TEST(AppManifestParts, Table) {
    const std::vector<std::pair<std::string, Parts>> cases{
        {"1.2.3", std::array<int64_t, 3>{1, 2, 3}},
        {"01.2.3", std::array<int64_t, 3>{1, 2, 3}},
        {"+1.2.3", std::array<int64_t, 3>{1, 2, 3}},
        {"0.0.0", std::array<int64_t, 3>{0, 0, 0}},
        {"-0.1.2", std::array<int64_t, 3>{0, 1, 2}},
        {"9223372036854775807.0.1", std::array<int64_t, 3>{9223372036854775807, 0, 1}},
        {"9223372036854775808.0.1", std::nullopt},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {"1.2.", std::nullopt},
        {".1.2", std::nullopt},
        {"1.-2.3", std::nullopt},
        {"1.2.x", std::nullopt},
        {" 1.2.3", std::nullopt},
        {"1.2.3 ", std::nullopt},
        {"1.+.3", std::nullopt},
        {"1.++2.3", std::nullopt},
        {"", std::nullopt},
        {"1.2.3\n", std::nullopt},
    };
    // Two empty optionals compare equal, so refused texts need no separate branch. The quotes in
    // the message make blanks and line feeds at the ends visible.
    for (const auto& [text, expected] : cases) EXPECT_EQ(AppManifest::parts(text), expected) << "'" << text << "'";
}

// Parts are compared as numbers from left to right, so 1.10.0 is above 1.9.9 although it sorts
// lower as text. An unreadable version ranks below 0.0.0, and two unreadable ones are equal.
TEST(AppManifestCompare, Table) {
    struct Case {
        const char* a;
        const char* b;
        // The exact result, not just its sign: -1, 0 or 1.
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"1.10.0", "1.9.9", 1},
                                           {"1.9.9", "1.10.0", -1},
                                           {"2.0.0", "2.0.0", 0},
                                           {"02.0.0", "2.0.0", 0},
                                           {"1.2.4", "1.2.3", 1},
                                           {"1.3.0", "1.2.99", 1},
                                           {"0.0.1", "0.0.0", 1},
                                           {"junk", "0.0.0", -1},
                                           {"0.0.0", "junk", 1},
                                           {"junk", "1.2", 0},
                                           {"", "", 0}}) {
        EXPECT_EQ(AppManifest::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

// The order of the checks shows where conditions overlap. A release that is not newer gives
// nothing, even after 5 attempts. Then two or more attempts give gaveUp, even when busy: {newer,
// 2, false} is not wait. Only after that does idle decide between install and wait.
TEST(AppManifestGate, Table) {
    const AppManifest newer{"1.3.0", "a.deb", std::string(64, 'a'), 10, ""};
    const AppManifest same{"1.2.0", "a.deb", std::string(64, 'a'), 10, ""};
    const AppManifest older{"1.1.9", "a.deb", std::string(64, 'a'), 10, ""};
    struct Case {
        std::optional<AppManifest> manifest;
        // Attempts already made: 0 and 1 still allow an install, 2 ends it.
        int64_t attempts;
        bool idle;
        Gate expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, 0, true, Gate::nothing}, {same, 0, true, Gate::nothing},  {same, 5, false, Gate::nothing},
        {older, 0, true, Gate::nothing},        {newer, 0, true, Gate::install}, {newer, 1, true, Gate::install},
        {newer, 0, false, Gate::wait},          {newer, 1, false, Gate::wait},   {newer, 2, true, Gate::gaveUp},
        {newer, 2, false, Gate::gaveUp},        {newer, 7, true, Gate::gaveUp},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The running version is fixed at 1.2.0, which is what makes the three manifests newer,
        // same and older.
        EXPECT_EQ(AppManifest::gate("1.2.0", c.manifest, c.attempts, c.idle), c.expected) << "case " << i;
    }
    // A running copy without a readable version takes every valid release.
    EXPECT_EQ(AppManifest::gate("0.0.0", older, 0, true), Gate::install);
}

// True needs both values present, each a 64-digit hex text, and equal regardless of case. Equality
// alone is not enough: the rows with two identical but malformed values expect false.
TEST(AppManifestAppOnly, Table) {
    // 2 + 62 = 64 digits, the one accepted length; substr(1) and an added "0" give its neighbours
    // 63 and 65.
    const std::string lower = "ab" + std::string(62, '0');
    const std::string upper = "AB" + std::string(62, '0');
    struct Case {
        // Absent and empty are separate inputs, and both must give false, even when the two sides
        // match.
        std::optional<std::string> installed;
        std::optional<std::string> incoming;
        bool expected;
    };
    // White space around the installed value is dropped, but a blank inside is not: "ab " followed
    // by 62 zeros stays malformed.
    const std::vector<Case> cases{
        {upper + "\n", lower, true},
        {"  \t" + lower + "\r\n", lower, true},
        {lower, lower, true},
        {std::nullopt, lower, false},
        {lower, std::nullopt, false},
        {std::nullopt, std::nullopt, false},
        {lower.substr(1), lower.substr(1), false},
        {lower + "0", lower + "0", false},
        {"g" + lower.substr(1), "g" + lower.substr(1), false},
        {lower, "ac" + std::string(62, '0'), false},
        {"ab " + std::string(62, '0'), "ab " + std::string(62, '0'), false},
        {"", "", false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(AppManifest::appOnly(cases[i].installed, cases[i].incoming), cases[i].expected) << "case " << i;
    }
}

TEST(AppManifestHex, Table) {
    using Bytes = std::vector<uint8_t>;
    EXPECT_EQ(AppManifest::hex("00ff10Ab"), (Bytes{0x00, 0xFF, 0x10, 0xAB}));
    // An odd last digit has no partner and is dropped: "abc" gives AB alone.
    EXPECT_EQ(AppManifest::hex("abc"), (Bytes{0xAB}));
    EXPECT_EQ(AppManifest::hex(""), Bytes{});
    EXPECT_EQ(AppManifest::hex("a"), Bytes{});
    // A pair that is not two hex digits adds nothing; the walk stays on pairs.
    EXPECT_EQ(AppManifest::hex("zz01x2ff"), (Bytes{0x01, 0xFF}));
    // "+f" must not pass as a signed number: the pair is skipped and only "0a" counts.
    EXPECT_EQ(AppManifest::hex("+f0a"), (Bytes{0x0A}));
    // A non-ASCII letter is one character of the walk, not two bytes.
    EXPECT_EQ(AppManifest::hex("\xC3\xA9"
                               "a12"),
              (Bytes{0x12}));
    // 32 pairs make 64 digits and so 32 bytes.
    std::string key;
    for (int i = 0; i < 32; ++i) key += "5e";
    const Bytes bytes = AppManifest::hex(key);
    // Parentheses are essential here: Bytes(32, 0x5E) is 32 copies, while braces would make a
    // vector of two elements.
    EXPECT_EQ(bytes, Bytes(32, 0x5E));
}

} // namespace
} // namespace orlix
