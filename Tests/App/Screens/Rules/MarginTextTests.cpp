// The print card's number texts: what the margin field accepts, and how margins and darkness read.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "App/Screens/Rules/MarginText.hpp"

namespace orlix {
namespace {

// Checks the conversions between margin or darkness values and their texts through tables of
// cases, one row per case. Reading yields no value for a text it refuses, which is what
// std::nullopt stands for in a row. Writing has two forms, a rounded one for the field and an
// exact one for the log.
struct Typed {
    const char* text;
    std::optional<double> value;
};

TEST(MarginText, ReadsOnlyAWholeNumberFromZeroToTwenty) {
    // Both ends of the range belong to it, and fractions and exponents are accepted: "1e1" is 10.
    // The comma counts as a decimal point. The whole text must be the number, so a space on either
    // side or a unit makes it fail.
    const Typed table[] = {
        {"2,5", 2.5},
        {"2.5", 2.5},
        {"20", 20.0},
        {"0", 0.0},
        {"1e1", 10.0},
        {"0,25", 0.25},
        {"20.5", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"2,5,1", std::nullopt},
        {"5mm", std::nullopt},
        {"\t5", std::nullopt},
        {"-0", 0.0},
    };
    for (const Typed& row : table) {
        SCOPED_TRACE(std::string("typed \"") + row.text + "\"");
        const auto read = MarginText::read(row.text);
        ASSERT_EQ(read.has_value(), row.value.has_value());
        if (row.value) {
            EXPECT_DOUBLE_EQ(*read, *row.value);
        }
    }
}

TEST(MarginText, WritesTheFieldLikePercentGAndTheLogInTheShortestForm) {
    struct Row {
        double value;
        const char* field;
        const char* logged;
    };
    // The field keeps six significant digits, so 12.345678 becomes 12.3457; the log keeps as many
    // as the exact value needs and gives whole numbers a ".0".
    const Row table[] = {
        {5.0, "5", "5.0"},
        {2.5, "2.5", "2.5"},
        {20.0, "20", "20.0"},
        {0.0, "0", "0.0"},
        {0.1 + 0.2, "0.3", "0.30000000000000004"},
        {12.345678, "12.3457", "12.345678"},
        {0.00001, "1e-05", "1e-05"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.logged);
        EXPECT_EQ(MarginText::field(row.value), row.field);
        EXPECT_EQ(MarginText::logged(row.value), row.logged);
        // The log's text reads back as the very same number.
        EXPECT_EQ(std::stod(MarginText::logged(row.value)), row.value);
    }
}

TEST(MarginText, DarknessCarriesAPlusAboveZeroOnly) {
    const std::pair<int, const char*> table[] = {{5, "+5"}, {3, "+3"}, {1, "+1"}, {0, "0"}, {-2, "-2"}, {-5, "-5"}};
    for (const auto& [value, text] : table) EXPECT_EQ(MarginText::darkness(value), text);
}

} // namespace
} // namespace orlix
