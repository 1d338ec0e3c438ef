// The nine tables against each other: the same keys, the same placeholders, complete plural pairs,
// the cut separator where the short form relies on it, and real text in each language's own script.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "App/L10n/Localisation.hpp"
#include "App/L10n/Strings.hpp"
#include "Tests/App/L10n/TableText.hpp"

using namespace orlix;
using orlix::test::codes;

namespace {

// Compares the nine language tables entry by entry, with English as the measure for keys,
// placeholders and cut separators. Most tests walk the shared code list, read each table through
// Strings::list and take texts apart with the TableText helpers. Others pin exact English wording,
// so a changed text or a new key needs a matching change here. The last test feeds Strings::build
// its own small lists to see how it treats a repeated key.
constexpr std::string_view cutMark = " \u2013 ";

// Equal keys fall together in the set, so a list that repeats a key has more entries than its set.
// The views point at the keys of the table and copy nothing.
std::set<std::string_view> keysOf(std::string_view code) {
    std::set<std::string_view> keys;
    for (const auto& e : Strings::list(code)) keys.insert(e.key);
    return keys;
}

// Code point ranges of each language's own script (Vietnamese is written in Latin letters).
struct Script {
    // Both ends belong to the range.
    char32_t from, to;
};
// Vietnamese has no entry, and a failed find() is what sends it to the check for marked Latin
// letters. The ranges must not overlap, or a text would count as foreign in its own language: Thai
// ends at 0x0E7F and Lao starts at 0x0E80.
const std::map<std::string_view, Script> scripts{
    {"zh", {0x4E00, 0x9FFF}}, {"my", {0x1000, 0x109F}}, {"hi", {0x0900, 0x097F}}, {"ar", {0x0600, 0x06FF}},
    {"th", {0x0E00, 0x0E7F}}, {"lo", {0x0E80, 0x0EFF}}, {"km", {0x1780, 0x17FF}},
};

// Names the same in every language.
const std::set<std::string_view> sameEverywhere{"app.title", "fact.usb"};

} // namespace

TEST(StringsTables, EveryListIsWrittenInKeyOrderWithTheSameKeys) {
    const auto english = keysOf("en");
    // The count is fixed on purpose of comparison: adding or removing a key in all tables still
    // fails here until the number is changed.
    EXPECT_EQ(english.size(), 214u);
    for (auto code : codes) {
        SCOPED_TRACE(std::string(code));
        auto list = Strings::list(code);
        ASSERT_EQ(list.size(), english.size());
        // Strictly less, so two equal neighbours fail as well as two in the wrong order.
        for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].key, list[i].key) << "at " << list[i].key;
        EXPECT_EQ(keysOf(code), english);
        EXPECT_EQ(Localisation::table(code).size(), english.size());
    }
}

TEST(StringsTables, KeysAreLowerCaseDottedPaths) {
    for (const auto& e : Strings::list("en")) {
        const std::string_view k = e.key;
        // Plain ASCII ranges: a capital, an underscore or a hyphen in a key fails.
        EXPECT_TRUE(std::all_of(k.begin(), k.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
        })) << k;
        EXPECT_NE(k.find('.'), std::string_view::npos) << k;
        EXPECT_FALSE(k.starts_with('.') || k.ends_with('.') || k.find("..") != std::string_view::npos) << k;
    }
}

TEST(StringsTables, EveryKeyKeepsItsPlaceholdersInEveryLanguage) {
    for (auto code : codes) {
        SCOPED_TRACE(std::string(code));
        for (const auto& e : Strings::list(code)) {
            const auto own = test::placeholders(e.text);
            const auto english = test::placeholders(Strings::en().at(e.key));
            // Compared as sets, so a translation may change the order of its placeholders or
            // repeat one, but may not drop one or add another.
            EXPECT_EQ(std::set<std::string>(own.begin(), own.end()),
                      std::set<std::string>(english.begin(), english.end()))
                << e.key << ": " << e.text;
            EXPECT_FALSE(test::hasStrayBrace(e.text)) << e.key << ": " << e.text;
        }
    }
    // The highest placeholder, in the one text that has three.
    for (auto code : codes) {
        const auto text = Localisation::table(code).at("printer.replace.ask");
        // A multiset here, so each of the three must occur exactly once.
        EXPECT_EQ(test::placeholders(text), (std::multiset<std::string>{"{0}", "{1}", "{2}"})) << code;
    }
}

TEST(StringsTables, PluralsComeInPairsAndTheOneFormHoldsTheOne) {
    const auto keys = keysOf("en");
    int pairs = 0;
    for (auto key : keys) {
        if (key.ends_with(".one")) {
            // Cuts the four characters of ".one": "a.b.one" gives "a.b", and "a.b.n" must then
            // exist. The other branch cuts two and looks for the opposite partner, with
            // "status.printing.n" excused from having one.
            const std::string stem(key.substr(0, key.size() - 4));
            EXPECT_TRUE(keys.contains(stem + ".n")) << key;
            ++pairs;
        } else if (key.ends_with(".n") && key != "status.printing.n") {
            const std::string stem(key.substr(0, key.size() - 2));
            EXPECT_TRUE(keys.contains(stem + ".one")) << key;
        }
    }
    // Counts the pairs from the ".one" side only, so no pair is counted twice.
    EXPECT_EQ(pairs, 4);
    for (auto code : codes) {
        for (const auto& e : Strings::list(code)) {
            if (e.key.ends_with(".n")) {
                // At least one {0} is needed; further placeholders are allowed, as in "Printing
                // {0}/{1}".
                EXPECT_TRUE(test::placeholders(e.text).contains("{0}")) << code << " " << e.key;
            }
            if (e.key.ends_with(".one") && e.key != "settings.queue.ok.one") {
                EXPECT_TRUE(test::placeholders(e.text).empty()) << code << " " << e.key;
                // The one form gets no value to fill in, so the number must stand in the text
                // itself, as the ASCII digit even in Burmese.
                EXPECT_NE(e.text.find('1'), std::string_view::npos) << code << " " << e.key;
            }
        }
    }
}

TEST(StringsTables, NoTextIsEmptyOrPaddedOrBroken) {
    for (auto code : codes) {
        for (const auto& e : Strings::list(code)) {
            EXPECT_FALSE(e.text.empty()) << code << " " << e.key;
            // codePoints() gives an empty list for broken UTF-8 and also for an empty text; the
            // check above tells the two apart.
            EXPECT_FALSE(test::codePoints(e.text).empty()) << code << " " << e.key << " is not UTF-8";
            EXPECT_FALSE(e.text.starts_with(' ') || e.text.ends_with(' ')) << code << " " << e.key;
            // Refuses control characters such as tab and line break, the zero-width space (0x200B)
            // and the replacement character (0xFFFD) that a failed conversion leaves behind.
            for (char32_t cp : test::codePoints(e.text))
                EXPECT_FALSE(cp < 0x20 || cp == 0x200B || cp == 0xFFFD) << code << " " << e.key;
        }
    }
}

TEST(StringsTables, TheCutSeparatorStandsExactlyWhereEnglishHasIt) {
    const std::set<std::string_view> cut{"printer.rename.same", "settings.queue.missing", "state.door", "state.jam",
                                         "state.paper",         "state.service",          "state.toner"};
    std::set<std::string_view> english;
    for (const auto& e : Strings::list("en"))
        if (e.text.find(cutMark) != std::string_view::npos) english.insert(e.key);
    // English is held to the fixed list first; the loop below then holds every language to the
    // same list, so a dash missing from or added to one translation shows up under its code and
    // key.
    EXPECT_EQ(english, cut);
    for (auto code : codes) {
        for (const auto& e : Strings::list(code)) {
            const bool has = e.text.find(cutMark) != std::string_view::npos;
            EXPECT_EQ(has, cut.contains(e.key)) << code << " " << e.key;
            if (has) {
                // A text that begins with the separator would leave nothing for the short form.
                EXPECT_FALSE(test::shortForm(e.text).empty()) << code << " " << e.key;
            }
        }
    }
}

TEST(StringsTables, ShortFormsCutAtTheEnDashOnly) {
    const auto& en = Strings::en();
    EXPECT_EQ(test::shortForm(en.at("state.paper")), "Out of paper");
    EXPECT_EQ(test::shortForm(en.at("state.jam")), "Paper jam");
    EXPECT_EQ(test::shortForm(en.at("about.upd.none")), en.at("about.upd.none")); // an em dash is no cut
    // This key is not among the cut ones, so the whole text comes back.
    EXPECT_EQ(test::shortForm(en.at("state.busy")), "USB port busy");
}

TEST(StringsTables, NoTextNamesTheOtherPlatform) {
    for (auto code : codes)
        for (const auto& e : Strings::list(code)) {
            // The search minds capitals and looks inside words: "Machine" would fail, "machine"
            // passes.
            EXPECT_EQ(e.text.find("Mac"), std::string_view::npos) << code << " " << e.key;
            EXPECT_EQ(e.text.find("Finder"), std::string_view::npos) << code << " " << e.key;
        }
}

TEST(StringsTables, TranslationsAreWrittenInTheirOwnScript) {
    for (auto code : codes) {
        if (code == "en") continue;
        SCOPED_TRACE(std::string(code));
        const auto own = scripts.find(code);
        size_t latinOnly = 0;
        for (const auto& e : Strings::list(code)) {
            if (sameEverywhere.contains(e.key)) {
                // These names must equal the English, and the script checks below are skipped for
                // them.
                EXPECT_EQ(e.text, Strings::en().at(e.key));
                continue;
            }
            EXPECT_NE(e.text, Strings::en().at(e.key)) << e.key << " is an English copy";
            const auto cps = test::codePoints(e.text);
            if (own != scripts.end()) {
                // One character of the script is enough, so a text may still hold Latin names,
                // digits and placeholders.
                EXPECT_TRUE(std::any_of(cps.begin(), cps.end(),
                                        [&](char32_t c) { return c >= own->second.from && c <= own->second.to; }))
                    << e.key << ": " << e.text;
            } else if (std::none_of(cps.begin(), cps.end(), [](char32_t c) { return c >= 0xC0 && c < 0x2000; })) {
                ++latinOnly; // a few Vietnamese words ("trang", "Thay") carry no marks
            }
            // Catches a text pasted into the wrong table. Vietnamese is checked against all seven
            // ranges, the others against the six that are not their own.
            for (const auto& [other, range] : scripts) {
                if (other == code) continue;
                EXPECT_FALSE(
                    std::any_of(cps.begin(), cps.end(), [&](char32_t c) { return c >= range.from && c <= range.to; }))
                    << e.key << " holds " << other << " script: " << e.text;
            }
        }
        // Vietnamese marks stand in nearly every text of a real translation.
        EXPECT_LT(latinOnly, Strings::list(code).size() / 20);
    }
}

TEST(StringsTables, EnglishTextsAreTheSystemsOwn) {
    const std::map<std::string_view, std::string_view> given{
        {"about.app", "Zavren Orlix Driver — version {0}"},
        {"about.upd.pending",
         "Version {0} is available — it installs by itself when this computer has no print job in progress"},
        {"bell.resolved", "Resolved · after {0}"},
        {"dur.hmin", "{0} h {1} min"},
        {"hero.ready", "Ready to print"},
        {"job.linklost", "Connection lost while printing"},
        {"job.outof", "{0}/{1} sheets out"},
        {"printer.missing.title", "“{0}” is not in CUPS"},
        {"printer.replace.ask",
         "From now on “{0}” prints to the new printer (serial {1}) instead of the old one "
         "(serial {2}). Jobs waiting for it go to the new printer."},
        {"printer.today.fmt", "{0} jobs · {1} sheets"},
        {"settings.queue.missing", "Missing in CUPS: {0} – press Repair."},
        {"setup.declined", "Nothing changed: administrator permission was not given."},
        {"state.paper", "Out of paper – load paper, then press the key on the printer"},
        {"state.unplugged", "Printer not plugged in"},
        {"status.printing.n", "Printing {0}/{1}"},
        {"tray.exit", "Exit"},
        {"tray.open", "Open"},
        {"update.updating", "A required app update (v{0}) is being installed automatically — please wait..."},
        {"window.autohide", "Hides in {0} s"},
    };
    for (const auto& [key, text] : given) EXPECT_EQ(Strings::en().at(key), text) << key;
}

TEST(StringsTablesDeathTest, AKeyWrittenTwiceStopsTheProgram) {
    // The repeated key is not next to its twin, so comparing neighbours alone would not find it.
    const Strings::Entry twice[] = {{"a.b", "one"}, {"a.c", "two"}, {"a.b", "three"}};
    // The call runs in a child process, and the message is matched as a pattern against what that
    // process writes to stderr.
    EXPECT_DEATH(Strings::build(twice, "xx"), "a.b written twice");
    const Strings::Entry once[] = {{"a.b", "one"}, {"a.c", "two"}};
    EXPECT_EQ(Strings::build(once, "xx").size(), 2u);
}
