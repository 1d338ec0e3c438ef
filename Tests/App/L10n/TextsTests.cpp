// Filling placeholders in one pass, cutting at " – ", and capitals by the language's own rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/L10n/Localisation.hpp"
#include "App/L10n/Texts.hpp"

using namespace orlix;

TEST(Texts, FillTable) {
    struct Case {
        std::string text;
        std::vector<std::string> values;
        std::string filled;
    };
    const Case cases[] = {
        {"Hides in {0} s", {"0"}, "Hides in 0 s"},
        {"{1} on {0}, {1} again", {"Desk", "3"}, "3 on Desk, 3 again"},
        // Inserted text is never read again: a printer named "Desk {1}" keeps its name.
        {"{0} – {1}", {"Desk {1}", "ABC123"}, "Desk {1} – ABC123"},
        {"{0}{0}", {"{0}"}, "{0}{0}"},
        // A placeholder without a value stays as written; others are no placeholders at all.
        {"{0} and {2}", {"a"}, "a and {2}"},
        {"{3} {01} {x} { 0} {0", {"a", "b", "c", "d"}, "{3} {01} {x} { 0} {0"},
        {"{2}{1}{0}", {"a", "b", "c"}, "cba"},
        {"", {"a"}, ""},
        {"\xE1\x80\x80{0}", {"\xD8\xB9"}, "\xE1\x80\x80\xD8\xB9"},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts::fill(c.text, c.values), c.filled) << c.text;
}

TEST(Texts, CutTable) {
    struct Case {
        std::string text;
        std::string head;
    };
    const Case cases[] = {
        {"Out of paper \u2013 add paper and press the button", "Out of paper"},
        {"A \u2013 B \u2013 C", "A"},
        {"A - B", "A - B"},       // a hyphen is not the dash
        {"A\u2013B", "A\u2013B"}, // no blanks around it: no separator
        {" \u2013 tail", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Texts::cut(c.text), c.head) << c.text;
}

TEST(Texts, UpperFollowsTheCurrentLanguage) {
    Localisation english([] { return std::vector<std::string>{}; });
    EXPECT_EQ(english.upper("mono laser printer"), "MONO LASER PRINTER");
    EXPECT_EQ(english.upper("stra\xC3\x9F"
                            "e"),
              "STRASSE"); // ß widens to SS
    EXPECT_EQ(english.upper("i"), "I");
    Localisation vietnamese([] { return std::vector<std::string>{}; });
    vietnamese.setLanguage("vi");
    EXPECT_EQ(vietnamese.upper("m\xC3\xA1y in"), "M\xC3\x81Y IN");
    Localisation arabic([] { return std::vector<std::string>{}; });
    arabic.setLanguage("ar");
    EXPECT_EQ(arabic.upper("\xD8\xB7\xD8\xA7\xD8\xA8\xD8\xB9\xD8\xA9"), "\xD8\xB7\xD8\xA7\xD8\xA8\xD8\xB9\xD8\xA9");
}
