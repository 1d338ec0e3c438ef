// The time of day in each language: 24-hour "HH:mm", Latin digits except where the locale keeps its
// own (Burmese), in the system's time zone as it is at the call.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <unicode/timezone.h>

#include "App/L10n/Localisation.hpp"

using namespace orlix;
using namespace std::chrono;

namespace {

// 2030-03-09 at hh:mm UTC.
system_clock::time_point utc(int hh, int mm) { return sys_days{year{2030} / March / 9} + hours{hh} + minutes{mm}; }

// Builds a Localisation with an empty system list, so only the given code decides the language.
Localisation in(std::string_view code) {
    Localisation l([] { return std::vector<std::string>{}; });
    l.setLanguage(code);
    return l;
}

} // namespace

TEST(TimeOfDay, FivePastNineInEveryLanguage) {
    const std::unique_ptr<icu::TimeZone> gmt(icu::TimeZone::createTimeZone("Etc/GMT"));
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"en", "09:05"}, {"vi", "09:05"}, {"zh", "09:05"}, {"my", "၀၉:၀၅"}, {"hi", "09:05"},
        {"ar", "09:05"}, {"th", "09:05"}, {"lo", "09:05"}, {"km", "09:05"},
    };
    // The zone is passed in, so the machine's own zone cannot change the result.
    for (const auto& c : cases) EXPECT_EQ(in(c.code).time(utc(9, 5), *gmt), c.expected) << c.code;
}

TEST(TimeOfDay, TwentyFourHourClockAndMidnight) {
    const std::unique_ptr<icu::TimeZone> gmt(icu::TimeZone::createTimeZone("Etc/GMT"));
    for (auto code : {"en", "ar", "th", "hi"}) {
        EXPECT_EQ(in(code).time(utc(23, 59), *gmt), "23:59") << code;
        EXPECT_EQ(in(code).time(utc(0, 0), *gmt), "00:00") << code;
        // Seconds are dropped, not rounded: 12:30:59 stays 12:30.
        EXPECT_EQ(in(code).time(utc(12, 30) + seconds{59}, *gmt), "12:30") << code;
    }
    EXPECT_EQ(in("my").time(utc(23, 59), *gmt), "၂၃:၅၉");
}

TEST(TimeOfDay, LocalTimeInTheGivenZone) {
    const std::unique_ptr<icu::TimeZone> saigon(icu::TimeZone::createTimeZone("Asia/Ho_Chi_Minh"));
    const std::unique_ptr<icu::TimeZone> kolkata(icu::TimeZone::createTimeZone("Asia/Kolkata"));
    // Ho Chi Minh City is 7 hours ahead of UTC, so 02:05 becomes 09:05. Kolkata is 5:30 ahead, so
    // 03:35 gives the same. 20:00 plus 7 passes midnight and becomes 03:00.
    EXPECT_EQ(in("vi").time(utc(2, 5), *saigon), "09:05");
    EXPECT_EQ(in("hi").time(utc(3, 35), *kolkata), "09:05");
    EXPECT_EQ(in("en").time(utc(20, 0), *saigon), "03:00"); // the next day there
}

TEST(TimeOfDay, SystemZoneIsReadAtEachCall) {
    const char* before = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may not survive the setenv calls below.
    const std::string saved = before ? before : "";
    setenv("TZ", "Asia/Bangkok", 1);
    // Makes the C library read TZ again; changing the variable alone need not reach it.
    tzset();
    EXPECT_EQ(in("th").time(utc(2, 5)), "09:05");
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(in("th").time(utc(2, 5)), "02:05");
    // A variable that was not set is removed again, since an empty TZ is not the same as none.
    // Later tests in this process then see the zone they started with.
    if (before) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(TimeOfDay, LocaleOfEachLanguage) {
    const struct {
        const char* code;
        const char* id;
    } cases[] = {
        {"en", "en_US"},
        {"vi", "vi_VN"},
        {"zh", "zh_Hans_CN"},
        {"my", "my_MM"},
        {"hi", "hi_IN"},
        {"ar", "ar_IQ@numbers=latn"},
        {"th", "th_TH@calendar=gregorian;numbers=latn"},
        {"lo", "lo_LA@numbers=latn"},
        {"km", "km_KH@numbers=latn"},
    };
    // The keywords in the ids carry the rules: "numbers=latn" asks for Latin digits and
    // "calendar=gregorian" for the Gregorian calendar. Burmese has no such keyword and shows its
    // own digits.
    for (const auto& c : cases) {
        EXPECT_EQ(in(c.code).localeId(), c.id);
        EXPECT_STREQ(in(c.code).locale().getLanguage(), std::string(c.code).c_str());
    }
    // "en" gives no id here, just like the unknown "fr", although an object set to English reports
    // "en_US".
    EXPECT_EQ(Localisation::localeIdOf("en"), std::nullopt);
    EXPECT_EQ(Localisation::localeIdOf("fr"), std::nullopt);
}
