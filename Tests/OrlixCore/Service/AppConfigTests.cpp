// Reading, bounding and writing the settings file.
#include "OrlixCore/Service/AppConfig.hpp"

#include "Tests/Support/StoreTestFolder.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace orlix {
namespace {

using test::StoreTestFolder;

// Starts from the defaults, so an expected value names only the members that differ. The parameter
// is a plain function pointer, so the lambdas passed in cannot capture anything.
AppConfig with(void (*change)(AppConfig&)) {
    AppConfig c;
    change(c);
    return c;
}

// Goes through a real file, so reading and parsing are tested together.
AppConfig loadText(const std::string& text) {
    StoreTestFolder tmp;
    StoreTestFolder::write(tmp.file("config.json"), text);
    return AppConfig::load(tmp.file("config.json"));
}

TEST(AppConfig, DefaultsAndRenderOptions) {
    const AppConfig c;
    EXPECT_EQ(c.darkness, 0);
    EXPECT_TRUE(c.fullBleedFit);
    EXPECT_EQ(c.fullBleedMarginMm, 5.0);
    EXPECT_EQ(c.language, "");
    EXPECT_TRUE(c.showWindowOnPrint);
    EXPECT_FALSE(c.showWindowOnError);
    EXPECT_EQ(c.selectedSerial, "");
    EXPECT_EQ(c.keepDoneDays, 3);
    // Every value set here differs from its default, so a member that renderOptions failed to
    // carry over would be noticed.
    AppConfig d;
    d.darkness = -2;
    d.fullBleedFit = false;
    d.fullBleedMarginMm = 7.5;
    const RenderOptions r = d.renderOptions();
    EXPECT_EQ(r.darkness, -2);
    EXPECT_FALSE(r.fullBleedFit);
    EXPECT_EQ(r.fullBleedMarginMm, 7.5);
    EXPECT_EQ(r.pageBudget, 1'450'000);
    // The defaults exist in both types; this keeps them from drifting apart.
    EXPECT_EQ(RenderOptions(), AppConfig().renderOptions());
}

// A member that cannot be used falls back to its own default and leaves the others alone: a
// darkness of "3" in quotes is dropped while the language beside it is kept.
TEST(AppConfig, EachMemberIsReadOnItsOwnAndBounded) {
    struct Case {
        const char* file;
        AppConfig want;
    };
    // Out-of-range values are treated differently. Darkness is pulled to the nearest limit, so 9
    // becomes 5, but only if the number fits a signed 64-bit integer; 18446744073709551615 gives
    // the default. A margin outside 0 to 20 or an unusable day count gives the default too. 3.0
    // passes as a whole number and 3.5 does not. 106751991167300 is the largest number of days
    // whose seconds fit in a signed 64-bit integer: times 86400 it is 9223372036854720000, and one
    // more day would overflow.
    const Case cases[] = {
        {R"({"darkness": 9})", with([](AppConfig& c) { c.darkness = 5; })},
        {R"({"darkness": -9})", with([](AppConfig& c) { c.darkness = -5; })},
        {R"({"darkness": -9223372036854775808})", with([](AppConfig& c) { c.darkness = -5; })},
        {R"({"darkness": 18446744073709551615})", AppConfig()},
        {R"({"darkness": 1e300})", AppConfig()},
        {R"({"darkness": "3", "language": "de"})", with([](AppConfig& c) { c.language = "de"; })},
        {R"({"darkness": 3.5})", AppConfig()},
        {R"({"darkness": 3.0})", with([](AppConfig& c) { c.darkness = 3; })},
        {R"({"darkness": null, "keepDoneDays": 7})", with([](AppConfig& c) { c.keepDoneDays = 7; })},
        {R"({"fullBleedMarginMm": 20})", with([](AppConfig& c) { c.fullBleedMarginMm = 20; })},
        {R"({"fullBleedMarginMm": 0})", with([](AppConfig& c) { c.fullBleedMarginMm = 0; })},
        {R"({"fullBleedMarginMm": 12.25})", with([](AppConfig& c) { c.fullBleedMarginMm = 12.25; })},
        {R"({"fullBleedMarginMm": 20.5})", AppConfig()},
        {R"({"fullBleedMarginMm": -0.1})", AppConfig()},
        {R"({"fullBleedMarginMm": 1e999})", AppConfig()},
        {R"({"fullBleedMarginMm": "7"})", AppConfig()},
        {R"({"keepDoneDays": 0})", with([](AppConfig& c) { c.keepDoneDays = 0; })},
        {R"({"keepDoneDays": -4})", AppConfig()}, // would delete every printed document at start
        {R"({"keepDoneDays": -1, "language": "de"})", with([](AppConfig& c) { c.language = "de"; })},
        {R"({"keepDoneDays": 106751991167300})", with([](AppConfig& c) { c.keepDoneDays = 106751991167300; })},
        {R"({"keepDoneDays": 106751991167301})", AppConfig()},
        {R"({"keepDoneDays": -9223372036854775808})", AppConfig()},
        {R"({"keepDoneDays": 1e30})", AppConfig()},
        {R"({"keepDoneDays": 2.5})", AppConfig()},
        {R"({"fullBleedFit": 0, "showWindowOnPrint": false})", with([](AppConfig& c) { c.showWindowOnPrint = false; })},
        {R"({"showWindowOnError": "yes", "fullBleedFit": false})", with([](AppConfig& c) { c.fullBleedFit = false; })},
        {R"({"language": 5, "selectedSerial": "ab12"})", with([](AppConfig& c) { c.selectedSerial = "ab12"; })},
        {R"({"language": "vi", "unknown": [1, 2], "showWindowOnError": true})", with([](AppConfig& c) {
             c.language = "vi";
             c.showWindowOnError = true;
         })},
        {"[1, 2]", AppConfig()},
        {"", AppConfig()},
        {"not json", AppConfig()},
        {"null", AppConfig()},
        {R"("darkness")", AppConfig()},
        {R"({"darkness": 2)", AppConfig()},
        {"{\"language\": \"\xff\"}", AppConfig()},
    };
    // Text that is not a complete JSON object, including an empty file or invalid UTF-8, must load
    // as plain defaults without an exception.
    for (const auto& c : cases) EXPECT_EQ(loadText(c.file), c.want) << c.file;
}

TEST(AppConfig, MissingOrUnreadableFileGivesDefaults) {
    StoreTestFolder tmp;
    // Neither path can be read as a file, and load has to answer with a usable configuration all
    // the same.
    EXPECT_EQ(AppConfig::load(tmp.file("none.json")), AppConfig());
    EXPECT_EQ(AppConfig::load(tmp.path), AppConfig()); // a folder
}

TEST(AppConfig, SaveWritesSortedPrettyJsonAndReadsBackEqual) {
    StoreTestFolder tmp;
    // Neither folder exists yet, so save has to create both levels before it can write.
    const std::string path = tmp.file("new/support/config.json");
    AppConfig().save(path);
    EXPECT_EQ(AppConfig::load(path), AppConfig());
    // File and folder are open to their owner only.
    EXPECT_EQ(StoreTestFolder::mode(path), 0600u);
    EXPECT_EQ(StoreTestFolder::mode(tmp.file("new/support")), 0700u);

    // Each member now differs from its default, so one left out by save or load would break the
    // equality below. This second save also replaces an existing file.
    AppConfig c;
    c.darkness = -3;
    c.fullBleedFit = false;
    c.fullBleedMarginMm = 0.1 + 0.2; // a fraction that needs every digit
    c.language = "zh-Hant";
    c.showWindowOnPrint = false;
    c.showWindowOnError = true;
    c.selectedSerial = "0000A1B2C3";
    c.keepDoneDays = 30;
    c.save(path);
    EXPECT_EQ(AppConfig::load(path), c);

    const std::string text = StoreTestFolder::read(path);
    const char* keys[] = {"\"darkness\"", "\"fullBleedFit\"",   "\"fullBleedMarginMm\"", "\"keepDoneDays\"",
                          "\"language\"", "\"selectedSerial\"", "\"showWindowOnError\"", "\"showWindowOnPrint\""};
    // Each key must be found after the one before it, which proves the alphabetical order.
    // Starting at 0 works for the first key because the opening brace comes before it.
    size_t last = 0;
    for (const char* key : keys) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // Eight member lines plus one for each brace make ten, the last brace also ending in a
    // newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << "one member per line:\n" << text;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.file("new/support")))
        EXPECT_EQ(entry.path().filename(), "config.json") << "no temporary file left behind";
}

TEST(AppConfig, AFailedSaveLeavesTheOldFile) {
    StoreTestFolder tmp;
    AppConfig c;
    c.language = "fr";
    c.save(tmp.file("config.json"));
    // The language is the only difference from the saved configuration, so the failure can only
    // come from encoding it.
    AppConfig bad = c;
    bad.language = "\xff\xfe"; // not UTF-8: cannot be encoded
    bad.save(tmp.file("config.json"));
    // Loading the earlier settings back shows that the failed save neither emptied nor partly
    // overwrote the file.
    EXPECT_EQ(AppConfig::load(tmp.file("config.json")), c);
    ASSERT_TRUE(std::filesystem::create_directory(tmp.file("taken")));
    // Here the encoding succeeds and it is putting the file in place that fails; the folder must
    // survive that.
    c.save(tmp.file("taken")); // a folder stands where the file should go
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("taken")));
    // The two entries are config.json and the folder "taken"; a third would be a leftover of
    // either failed save.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path)) ++files;
    EXPECT_EQ(files, 2u) << "the temporary file is removed after a failed rename";
}

TEST(AppConfig, ResetPrintSettingsKeepsTheRest) {
    // All eight members are moved off their defaults, so both a print setting that is not reset
    // and another member that is reset by mistake would show.
    AppConfig c;
    c.darkness = 4;
    c.fullBleedFit = false;
    c.fullBleedMarginMm = 11;
    c.language = "vi";
    c.keepDoneDays = 7;
    c.selectedSerial = "S1";
    c.showWindowOnPrint = false;
    c.showWindowOnError = true;
    c.resetPrintSettings();
    // Darkness, fit and margin are left at their defaults here on purpose: those three are what
    // the reset has to restore.
    AppConfig want;
    want.language = "vi";
    want.keepDoneDays = 7;
    want.selectedSerial = "S1";
    want.showWindowOnPrint = false;
    want.showWindowOnError = true;
    EXPECT_EQ(c, want);
}

} // namespace
} // namespace orlix
