// The rename rules on their own: what is saved, how characters are counted, and which names are refused.
#include "App/PrinterScreen/Rules/RenameRules.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

using RenameRules::Problem;

// Repeats UTF-8 bytes, so the size of the result is n times the unit's bytes and says nothing
// about how many characters a person sees.
std::string repeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// Line breaks must survive the trim so that problem() can refuse them: "Desk" with a line feed
// stays as it is here and is Problem::chars below. Trimming them would accept a name the person
// did not type.
TEST(RenameRules, WantedIsComposedAndTrimmedOfBlanksOnly) {
    struct Case {
        const char* name;
        std::string typed;
        std::string wanted;
    } const cases[] = {
        {"blanks around", "  Desk \t", "Desk"},
        {"no-break and ideographic spaces", "\u00A0Desk\u3000", "Desk"},
        {"inner blanks stay", " Front  desk ", "Front  desk"},
        {"a trailing line break stays", "Desk\n", "Desk\n"},
        {"a leading line break stays", "\r\nDesk", "\r\nDesk"},
        {"combining accent composed", "Cafe\u0301", "Caf\u00E9"},
        {"only blanks", " \t ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RenameRules::wanted(c.typed), c.wanted) << c.name;
}

// The unit is the grapheme cluster, not the byte or code point. The family emoji is five code
// points, three people and two joiners, yet counts as 1; the flag is two regional indicators and
// also counts as 1.
TEST(RenameRules, LengthCountsWhatAPersonSeesAsOneCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t length;
    } const cases[] = {
        {"plain", "Desk", 4},
        {"accent typed as two code points", "e\u0301", 1},
        {"accent that has no composed form", "q\u0307\u0323", 1},
        {"emoji with a skin tone", "\U0001F44D\U0001F3FD", 1},
        {"family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
        {"flag", "\U0001F1F8\U0001F1EA", 1},
        {"Thai with a vowel mark", "\u0E01\u0E34", 1},
        {"Arabic", "\u0637\u0627\u0628\u0639\u0629", 5},
        {"empty", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RenameRules::length(c.text), c.length) << c.name;
}

// A name can break several rules but gets one answer: length is judged first, then characters,
// then whether it is taken. Forty letters and a comma are 41 characters, so tooLong hides the
// comma; "Office," is refused for its comma. The NUL case passes the length 6 because the string
// would otherwise end at "Desk".
TEST(RenameRules, ProblemsInTheirOrder) {
    // The sharp s folds to "ss", so "STRASSE" matches the second name; plain lowercasing would
    // miss it.
    const std::vector<std::string> others = {"Office", "Stra\u00DFe"};
    struct Case {
        const char* name;
        std::string wanted;
        Problem problem;
    } const cases[] = {
        {"empty", "", Problem::empty},
        {"40 letters", repeat("a", 40), Problem::none},
        {"41 letters", repeat("a", 41), Problem::tooLong},
        {"40 accented letters typed as pairs", RenameRules::wanted(repeat("o\u0302\u0323", 40)), Problem::none},
        {"40 emoji", repeat("\U0001F5A8\uFE0F", 40), Problem::none},
        {"41 emoji", repeat("\U0001F5A8\uFE0F", 41), Problem::tooLong},
        {"too long wins over a comma", repeat("a", 40) + ",", Problem::tooLong},
        {"backslash", "Desk\\2", Problem::chars},
        {"comma", "Desk, left", Problem::chars},
        {"line feed", "Desk\n", Problem::chars},
        {"carriage return", "Desk\rX", Problem::chars},
        {"next line", "Desk\u0085X", Problem::chars},
        {"line separator", "Desk\u2028X", Problem::chars},
        {"paragraph separator", "Desk\u2029X", Problem::chars},
        {"NUL", std::string("Desk\0X", 6), Problem::chars},
        {"escape", "Desk\x1B[2J", Problem::chars},
        {"inner tab", "Desk\tX", Problem::chars},
        {"C1 control", "Desk\u009BX", Problem::chars},
        {"delete", "Desk\x7F", Problem::chars},
        {"another printer's name in other case", "OFFICE", Problem::taken},
        {"sharp s against its folded form", "STRASSE", Problem::taken},
        {"chars wins over taken", "Office,", Problem::chars},
        {"a free name", "Office 2", Problem::none},
        {"quotes and dollars are fine", "Bob's \"$(id)\"", Problem::none},
    };
    for (const auto& c : cases) EXPECT_EQ(RenameRules::problem(c.wanted, others), c.problem) << c.name;
}

// Both sides are composed and folded, so a capital U+00C9 equals "e" followed by U+0301. Nothing
// is trimmed here: "Desk " differs from "Desk", and callers must pass names already cleaned by
// wanted().
TEST(RenameRules, SameIgnoringCaseComparesComposedForms) {
    EXPECT_TRUE(RenameRules::sameIgnoringCase("CAF\u00C9", "cafe\u0301"));
    EXPECT_TRUE(RenameRules::sameIgnoringCase("\u0391\u0392", "\u03B1\u03B2"));
    EXPECT_FALSE(RenameRules::sameIgnoringCase("Desk", "Desk "));
    EXPECT_FALSE(RenameRules::sameIgnoringCase("Desk 1", "Desk 2"));
}

} // namespace
} // namespace orlix
