// Which language a choice means, where "follow the system" looks, and the look-up's fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/L10n/Localisation.hpp"
#include "App/L10n/PlatformLanguages.hpp"

using namespace orlix;

namespace {

// Tests how a language setting becomes one of the supported codes, and how text is then looked up
// under that code. Most tests give Localisation a fixed list through this helper, whose returned
// function holds its own copy, so the machine's locale has no influence. Only the environment test
// uses the default source, and it sets the process variables itself. A choice goes through
// setLanguage(), which returns the code and keeps it for code(), t() and tryT(). Whatever cannot
// be matched ends at English, and a key found nowhere ends at the key itself or at no value.
PreferredLanguages systemSays(std::vector<std::string> list) {
    return [list] { return list; };
}

} // namespace

TEST(LanguageChoice, SetLanguageTable) {
    struct Case {
        std::string value;
        std::vector<std::string> system;
        std::string code;
    };
    // An empty value follows the system list; a named but unsupported language gives English
    // without asking the system, as "fr" with a system of "vi" shows. The language part must match
    // as a whole: "km-KH" is km, but "kmr", "myv" and "hil" are not km, my and hi, though they
    // begin with the same letters.
    const Case cases[] = {
        {"", {"vi-VN"}, "vi"},
        {"", {"vi_VN.UTF-8"}, "vi"},
        {"", {"fr-FR", "vi-VN"}, "en"}, // only the first preferred language counts
        {"", {}, "en"},
        {"", {"ar_IQ.UTF-8@latn"}, "ar"},
        {"en-US", {"vi-VN"}, "en"},
        {"en-GB", {}, "en"},
        {"zh-Hant", {}, "zh"},
        {"zh-Hant-TW", {}, "zh"},
        {"zh_CN", {}, "zh"},
        {"ar", {}, "ar"},
        {"AR", {}, "ar"},
        {"km", {}, "km"},
        {"km-KH", {}, "km"},
        {"kmr", {}, "en"}, // Kurmanji is not Khmer
        {"myv", {}, "en"}, // nor Erzya Burmese
        {"hil", {}, "en"},
        {"lo", {"th"}, "lo"},
        {"th-TH", {}, "th"},
        {"hi_IN", {}, "hi"},
        {"my", {}, "my"},
        {"fr", {"vi"}, "en"},
        {"xx-unknown", {}, "en"},
        {"e", {}, "en"},
    };
    for (const auto& c : cases) {
        Localisation l(systemSays(c.system));
        EXPECT_EQ(l.setLanguage(c.value), c.code) << "\"" << c.value << "\"";
        EXPECT_EQ(l.code(), c.code);
    }
}

TEST(LanguageChoice, FollowingTheSystemReadsItAtEachChoice) {
    std::string system = "th_TH.UTF-8";
    // Captured by reference, so assigning to the variable changes what the next reading returns.
    Localisation l([&] { return std::vector<std::string>{system}; });
    EXPECT_EQ(l.code(), "en"); // before any choice
    EXPECT_EQ(l.setLanguage(""), "th");
    system = "km_KH.UTF-8";
    EXPECT_EQ(l.code(), "th"); // not watched
    EXPECT_EQ(l.setLanguage(""), "km");
    EXPECT_EQ(l.setLanguage("vi"), "vi");
}

TEST(LanguageChoice, LanguagesInPanelOrderNamedInThemselves) {
    const std::vector<std::pair<std::string, std::string>> expected{
        {"en", "English"}, {"vi", "Tiếng Việt"}, {"zh", "中文"}, {"my", "မြန်မာ"}, {"hi", "हिन्दी"},
        {"ar", "العربية"}, {"th", "ไทย"},        {"lo", "ລາວ"},  {"km", "ខ្មែរ"},
    };
    const auto list = Localisation::languages();
    // Fatal, because the loop indexes the expected list by the position in the real one.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].code, expected[i].first);
        EXPECT_EQ(list[i].name, expected[i].second);
        EXPECT_EQ(Localisation::match(list[i].code), list[i].code); // every code chooses itself
    }
}

TEST(LanguageChoice, PreferredLanguagesFromTheEnvironment) {
    struct Case {
        std::string language, lcAll, lcMessages, lang;
        std::vector<std::string> expected;
    };
    // LC_ALL wins over LC_MESSAGES, and that over LANG; the locale found this way goes after the
    // entries of LANGUAGE. So "lo:th" with LANG en_US.UTF-8 gives lo, th, en_US.UTF-8. Empty parts
    // of LANGUAGE are dropped, and a C or POSIX locale gives an empty list.
    const Case cases[] = {
        {"", "", "", "vi_VN.UTF-8", {"vi_VN.UTF-8"}},
        {"", "", "km_KH.UTF-8", "vi_VN.UTF-8", {"km_KH.UTF-8"}},
        {"", "th_TH.UTF-8", "km_KH.UTF-8", "vi_VN.UTF-8", {"th_TH.UTF-8"}},
        {"lo:th", "", "", "en_US.UTF-8", {"lo", "th", "en_US.UTF-8"}},
        {":ar::", "", "", "", {"ar"}},
        {"lo:th", "C", "", "vi_VN.UTF-8", {}}, // the C locale ignores LANGUAGE
        {"", "", "", "C.UTF-8", {}},
        {"", "", "", "POSIX", {}},
        {"", "", "", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preferredLanguagesFrom(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.language << "|" << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
}

TEST(LanguageChoice, EmptyChoiceFollowsTheProcessEnvironment) {
    // These settings last for the rest of the process. The three that rank above LANG are emptied
    // first, or a value from the tester's shell would decide the result.
    setenv("LANGUAGE", "", 1);
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "hi_IN.UTF-8", 1);
    Localisation l;
    EXPECT_EQ(l.setLanguage(""), "hi");
    // German has no table, so the new reading gives English rather than keeping the Hindi chosen
    // before.
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(l.setLanguage(""), "en");
}

TEST(Lookup, CurrentTableThenEnglishThenTheKey) {
    Localisation l(systemSays({}));
    l.setLanguage("vi");
    EXPECT_EQ(l.t("tray.open"), "Mở");
    EXPECT_EQ(l.tryT("tray.exit"), "Thoát");
    // t() always gives something to show, if only the key; tryT() reports the absence, so a caller
    // can leave the line out.
    EXPECT_EQ(l.t("no.such.key"), "no.such.key");
    EXPECT_EQ(l.tryT("no.such.key"), std::nullopt);
    EXPECT_EQ(l.tryT("hint.job.failed"), std::nullopt); // advice lines joined at run time may not exist

    // A table that lacks a key falls back to the English text.
    Strings::Table partial{{"tray.open", "Abrir"}};
    EXPECT_EQ(Localisation::find(partial, "tray.open"), "Abrir");
    // The partial table has no "tray.exit", so the text comes from the English one.
    EXPECT_EQ(Localisation::find(partial, "tray.exit"), "Exit");
    EXPECT_EQ(Localisation::find(partial, "no.such.key"), std::nullopt);
}

TEST(Lookup, UnknownCodesUseTheEnglishTable) {
    // Addresses are compared, not contents: an unknown code must return the very same table, not
    // an equal copy.
    EXPECT_EQ(&Localisation::table("en"), &Strings::en());
    EXPECT_EQ(&Localisation::table("fr"), &Strings::en());
    EXPECT_EQ(&Localisation::table(""), &Strings::en());
    EXPECT_EQ(&Localisation::table("ar"), &Strings::ar());
    EXPECT_EQ(Localisation::find("fr", "tray.exit"), "Exit");
}

TEST(Lookup, EveryLanguageAnswersFromItsOwnTable) {
    for (const auto& lang : Localisation::languages()) {
        Localisation l(systemSays({}));
        l.setLanguage(lang.code);
        EXPECT_EQ(l.t("nav.settings"), Localisation::table(lang.code).at("nav.settings"));
        // English is left out because its text is "Settings"; for the others that text would mean
        // the look-up had fallen back.
        if (lang.code != "en") {
            EXPECT_NE(l.t("nav.settings"), "Settings") << lang.code;
        }
    }
}

TEST(Lookup, OnlyArabicIsRightToLeft) {
    for (const auto& lang : Localisation::languages())
        EXPECT_EQ(Localisation::rightToLeft(lang.code), lang.code == "ar") << lang.code;
    // The comparison is exact; setLanguage() is what turns "AR" into "ar".
    EXPECT_FALSE(Localisation::rightToLeft("AR")); // codes are always lower case by then
}
