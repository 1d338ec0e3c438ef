// Titles from any application are flattened, trimmed and cut by
// user-perceived characters, so a long emoji title never splits a character.
#include "SpoolWire/SpoolWire.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

struct TitleCase {
    std::string in;
    std::string out;
};

TEST(CleanTitle, Table) {
    const TitleCase cases[] = {
        {"Report", "Report"},
        {"  (stdin)  ", "document"},
        {"(stdin)", "document"},
        {"(stdin) x", "(stdin) x"},
        {"(STDIN)", "(STDIN)"},
        {"", "document"},
        {"     ", "document"},
        {"\t \xC2\xA0\xE3\x80\x80", "document"}, // tab, no-break space, ideographic space
        {"a\r\nb", "a  b"},
        {"a\rb\nc", "a b c"},
        {"\r\nTitle\n", "Title"},
        {"\xE2\x80\x83x\xE2\x80\x83", "x"}, // em space (Zs) trimmed
        {"\x0Bx\x0B", "\x0Bx\x0B"},         // vertical tab is not trimmed
        {"\xE2\x80\xA8x", "\xE2\x80\xA8x"}, // line separator is not trimmed
        {"a/b\\c\"d", "a/b\\c\"d"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(SpoolWire::cleanTitle(c.in), c.out) << c.in;
}

std::string repeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

TEST(CleanTitle, KeepsFirst120UserPerceivedCharacters) {
    EXPECT_EQ(SpoolWire::cleanTitle(repeat("x", 200)), repeat("x", 120));
    EXPECT_EQ(SpoolWire::cleanTitle(repeat("x", 120)), repeat("x", 120));
    EXPECT_EQ(SpoolWire::cleanTitle(repeat("x", 119)), repeat("x", 119));
    // e + combining acute: two code points, one character.
    EXPECT_EQ(SpoolWire::cleanTitle(repeat("e\xCC\x81", 130)), repeat("e\xCC\x81", 120));
    // Family emoji joined with ZWJ: seven code points, one character.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    EXPECT_EQ(SpoolWire::cleanTitle(repeat(family, 121)), repeat(family, 120));
    // Flags are pairs of regional indicators.
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    EXPECT_EQ(SpoolWire::cleanTitle("a" + repeat(flag, 125)), "a" + repeat(flag, 119));
    // CJK counts one per character, not per byte.
    EXPECT_EQ(SpoolWire::cleanTitle(repeat("\xE6\x97\xA5", 150)), repeat("\xE6\x97\xA5", 120));
}

TEST(CleanTitle, CutComesAfterTrimming) {
    EXPECT_EQ(SpoolWire::cleanTitle(repeat(" ", 50) + repeat("y", 130)), repeat("y", 120));
}

} // namespace
} // namespace orlix
