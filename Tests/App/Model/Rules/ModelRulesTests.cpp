// Which queue names the model adopts, and how set-up results read in the log.
#include "App/Model/Rules/ModelRules.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// Feeds fixed tables to three ModelRules functions and compares what comes back: a queue name
// yields the number it is adopted under or nothing, a SetupResult yields its log text, and a
// string yields a quoted literal. The failed case of the log text shows its message in that same
// quoted form, even when it is empty.
TEST(ModelRules, AdoptedNumbers) {
    struct Case {
        std::string name;
        std::optional<std::int64_t> number;
    };
    // The bare name is number 1 and a suffix counts from 2 to 99, so "_01" yields nothing while
    // "_07" yields 7. A plus sign is accepted, a space or trailing letter is not.
    const Case cases[] = {
        {"Zavren_Orlix", 1},
        {"Zavren_Orlix_2", 2},
        {"Zavren_Orlix_07", 7},
        {"Zavren_Orlix_99", 99},
        {"Zavren_Orlix_+5", 5},
        {"Zavren_Orlix_1", std::nullopt},
        {"Zavren_Orlix_01", std::nullopt},
        {"Zavren_Orlix_100", std::nullopt},
        {"Zavren_Orlix_0", std::nullopt},
        {"Zavren_Orlix_-5", std::nullopt},
        {"Zavren_Orlix_", std::nullopt},
        {"Zavren_Orlix_+", std::nullopt},
        {"Zavren_Orlix_x", std::nullopt},
        {"Zavren_Orlix_3a", std::nullopt},
        {"Zavren_Orlix_ 3", std::nullopt},
        {"Zavren_Orlix_99999999999999999999999", std::nullopt},
        {"zavren_orlix", std::nullopt},
        {"Zavren_Orlix2", std::nullopt},
        {"Other_Printer", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelRules::adoptedNumber(c.name), c.number) << c.name;
}

TEST(ModelRules, ResultTexts) {
    EXPECT_EQ(ModelRules::logText(SetupResult::done()), "done");
    EXPECT_EQ(ModelRules::logText(SetupResult::declined()), "declined");
    EXPECT_EQ(ModelRules::logText(SetupResult::failed("error 1")), "failed(\"error 1\")");
    EXPECT_EQ(ModelRules::logText(SetupResult::failed("")), "failed(\"\")");
}

TEST(ModelRules, QuotedLiteralKeepsTheLogLineOneLine) {
    struct Case {
        std::string text;
        std::string literal;
    };
    // The NUL row passes its length, 7, because a string built from the bare literal would end at
    // "nul". The bytes C2 85 are one control character, U+0085, and give one escape; other
    // non-ASCII text stays as it is.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"lpadmin: \"x\" isn't\\here", "\"lpadmin: \\\"x\\\" isn\\'t\\\\here\""},
        {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {std::string("nul\0end", 7), "\"nul\\0end\""},
        {"esc\x1B[31m bell\x07 del\x7F", "\"esc\\u{1B}[31m bell\\u{7} del\\u{7F}\""},
        {"next\xC2\x85line", "\"next\\u{85}line\""},
        {"Büro 東京 – ok", "\"Büro 東京 – ok\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelRules::quotedLiteral(c.text), c.literal);
}

} // namespace
} // namespace orlix
