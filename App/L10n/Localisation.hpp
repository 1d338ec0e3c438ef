// The language rules behind L10n, free of Qt: which of the nine languages a choice means, the
// look-up with its English fallback, the locale of a language and its time of day. L10n (Qt/) holds
// one of these and announces its changes; tests use it directly.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "App/L10n/PlatformLanguages.hpp"
#include "App/L10n/Strings.hpp"

namespace orlix {

struct Language {
    std::string_view code;
    std::string_view name; // written in the language itself
};

class Localisation {
public:
    explicit Localisation(PreferredLanguages preferred = environmentLanguages);

    // The nine languages in the order of the language panel.
    static std::span<const Language> languages();
    // The locale identifier of a code; none for English and for unknown codes.
    static std::optional<std::string_view> localeIdOf(std::string_view code);
    // The code a language value stands for: lower-cased, the first of the nine codes that begins it as
    // a whole language subtag (followed by nothing or by '-', '_', '.' or '@'), else "en".
    static std::string_view match(std::string_view value);
    // The table of a code; English for "en" and for any unknown code.
    static const Strings::Table& table(std::string_view code);
    // Text of a key in a code's table, else in English, else none.
    static std::optional<std::string_view> find(std::string_view code, std::string_view key);
    // The same over a given table.
    static std::optional<std::string_view> find(const Strings::Table& own, std::string_view key);
    // Right-to-left layout is for Arabic only.
    static bool rightToLeft(std::string_view code) { return code == "ar"; }

    // The current language: always one of the nine codes; "en" until a language is set.
    const std::string& code() const { return code_; }
    // Applies a choice: an empty text follows the system (its first preferred language, read now).
    // Returns the new code.
    const std::string& setLanguage(std::string_view language);

    // The text of a key, with the key itself when no table holds it (a wrong key stays visible).
    std::string t(std::string_view key) const;
    std::optional<std::string> tryT(std::string_view key) const;

    // The locale identifier of the current language ("en_US" for English) and its locale.
    std::string localeId() const;
    icu::Locale locale() const;

    // The text in capitals by the current language's rules (so no Turkish-style surprises in English,
    // and each script as its own locale writes it).
    std::string upper(std::string_view text) const;

    // Time of day as "HH:mm" in the current locale's digits, in the system's time zone as it is now.
    std::string time(std::chrono::system_clock::time_point date) const;
    // The same in a given zone.
    std::string time(std::chrono::system_clock::time_point date, const icu::TimeZone& zone) const;

private:
    PreferredLanguages preferred_; // source of the system's languages for an empty choice
    std::string code_ = "en";      // the current language code
};

} // namespace orlix
