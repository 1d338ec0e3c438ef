// Language choice, look-up with English fallback, locale and time of day.
#include "App/L10n/Localisation.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace orlix {

namespace {

// Reduces a free-form language value to one of nine codes and answers text, locale and time
// questions from it. setLanguage sends its input through match and keeps the result in code_,
// which the non-static look-ups read. From there t and tryT go through find, which tries the
// language's own table and then the English one, while upper and time go through localeId to an
// ICU locale. An unknown language becomes "en", and a time of day is still produced when ICU
// cannot make a formatter.
constexpr std::array<Language, 9> allLanguages{{
    {"en", "English"},
    {"vi", "Tiếng Việt"},
    {"zh", "中文"},
    {"my", "မြန်မာ"},
    {"hi", "हिन्दी"},
    {"ar", "العربية"},
    {"th", "ไทย"},
    {"lo", "ລາວ"},
    {"km", "ខ្មែរ"},
}};

// Latin digits where the language's own locale would pick native ones the app does not use; the
// Thai one also pins the Gregorian calendar. Burmese keeps its own digits.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> localeIds{{
    {"vi", "vi_VN"},
    {"zh", "zh_Hans_CN"},
    {"my", "my_MM"},
    {"hi", "hi_IN"},
    {"ar", "ar_IQ@numbers=latn"},
    {"th", "th_TH@calendar=gregorian;numbers=latn"},
    {"lo", "lo_LA@numbers=latn"},
    {"km", "km_KH@numbers=latn"},
}};

// Takes what is left of a value after a code. "vi_VN" leaves "_VN" and passes, "kmr" leaves "r"
// and fails; the empty test comes first because front() on an empty view is undefined.
bool endsSubtag(std::string_view rest) {
    return rest.empty() || rest.front() == '-' || rest.front() == '_' || rest.front() == '.' || rest.front() == '@';
}

} // namespace

Localisation::Localisation(PreferredLanguages preferred) : preferred_(std::move(preferred)) {}

std::span<const Language> Localisation::languages() { return allLanguages; }

std::optional<std::string_view> Localisation::localeIdOf(std::string_view code) {
    for (const auto& [c, id] : localeIds)
        if (c == code) return id;
    return std::nullopt;
}

// The result views a static literal, not value or the local copy, so it stays valid after both are
// gone.
std::string_view Localisation::match(std::string_view value) {
    std::string lower(value);
    // Folds ASCII letters by hand, so the process locale has no say and other bytes stay as they
    // are: "ZH-Hant" becomes "zh-hant" and matches "zh".
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    // A bare prefix test would read Kurmanji ("kmr") as Khmer or Erzya ("myv") as Burmese; a code
    // counts only as a whole language subtag.
    for (const Language& l : allLanguages)
        if (std::string_view(lower).starts_with(l.code) && endsSubtag(std::string_view(lower).substr(l.code.size())))
            return l.code;
    return "en";
}

// A new language needs a line here as well as in allLanguages and localeIds; without it, its texts
// silently come out in English.
const Strings::Table& Localisation::table(std::string_view code) {
    if (code == "vi") return Strings::vi();
    if (code == "zh") return Strings::zh();
    if (code == "my") return Strings::my();
    if (code == "hi") return Strings::hi();
    if (code == "ar") return Strings::ar();
    if (code == "th") return Strings::th();
    if (code == "lo") return Strings::lo();
    if (code == "km") return Strings::km();
    return Strings::en();
}

std::optional<std::string_view> Localisation::find(std::string_view code, std::string_view key) {
    return find(table(code), key);
}

std::optional<std::string_view> Localisation::find(const Strings::Table& own, std::string_view key) {
    // An entry with an empty text counts as found and does not fall back to English.
    if (auto it = own.find(key); it != own.end()) return it->second;
    const Strings::Table& english = Strings::en();
    if (auto it = english.find(key); it != english.end()) return it->second;
    return std::nullopt;
}

const std::string& Localisation::setLanguage(std::string_view language) {
    std::string value(language);
    if (value.empty()) {
        // Calling an empty std::function would throw, so a missing source counts as an empty list.
        std::vector<std::string> list = preferred_ ? preferred_() : std::vector<std::string>{};
        // Only the first preference is looked at: {"fr_FR", "vi_VN"} gives "en", because match
        // does not know "fr" and the second entry is not tried.
        value = list.empty() ? "en" : list.front();
    }
    code_ = std::string(match(value));
    return code_;
}

std::string Localisation::t(std::string_view key) const {
    auto text = find(code_, key);
    return std::string(text ? *text : key);
}

std::optional<std::string> Localisation::tryT(std::string_view key) const {
    auto text = find(code_, key);
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::string Localisation::localeId() const {
    auto id = localeIdOf(code_);
    return std::string(id ? *id : "en_US");
}

icu::Locale Localisation::locale() const { return icu::Locale(localeId().c_str()); }

std::string Localisation::upper(std::string_view text) const {
    // The length is passed because a view need not end in a null byte. The capitals can be longer
    // than the input, as "ß" becomes "SS", so the result is built as a new string.
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    u.toUpper(locale()).toUTF8String(out);
    return out;
}

std::string Localisation::time(std::chrono::system_clock::time_point date) const {
    // detectHostTimeZone hands over a new object that must be deleted, while getGMT lends a shared
    // one that must not be.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    if (!zone) return time(date, *icu::TimeZone::getGMT());
    return time(date, *zone);
}

std::string Localisation::time(std::chrono::system_clock::time_point date, const icu::TimeZone& zone) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const UDate when = static_cast<UDate>(ms);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(u"HH:mm"), locale(), status);
    if (U_SUCCESS(status)) {
        formatter.setTimeZone(zone);
        icu::UnicodeString out;
        formatter.format(when, out);
        std::string text;
        out.toUTF8String(text);
        return text;
    }
    // Without usable locale data the time is still shown, in Latin digits.
    int32_t raw = 0, dst = 0;
    UErrorCode offsetStatus = U_ZERO_ERROR;
    // The false says that the time is UTC, not local; raw and dst come back in milliseconds, the
    // unit of ms.
    zone.getOffset(when, false, raw, dst, offsetStatus);
    if (U_FAILURE(offsetStatus)) raw = dst = 0;
    // Division truncates towards zero, so a negative remainder takes one more minute off to round
    // down. At -1 ms in GMT this gives minute -1, which the next line wraps to 1439, shown as
    // 23:59.
    const long long minutes = (ms + raw + dst) / 60000 - ((ms + raw + dst) % 60000 < 0 ? 1 : 0);
    const long long ofDay = ((minutes % 1440) + 1440) % 1440;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", ofDay / 60, ofDay % 60);
    return buf;
}

} // namespace orlix
