// Where "follow the system" takes its language from. Injectable, so the choice can be tested without
// touching the process environment.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orlix {

// The user's preferred languages, most preferred first (for example "vi_VN.UTF-8", "en_GB").
using PreferredLanguages = std::function<std::vector<std::string>()>;

// The preferred languages as the environment states them, read afresh at each call: the entries of
// LANGUAGE, then the message locale (the first set of LC_ALL, LC_MESSAGES, LANG). As gettext does,
// LANGUAGE is ignored while the message locale is "C" or "POSIX", and those two are no language.
std::vector<std::string> environmentLanguages();

// The same rule over given values (an empty text counts as unset).
std::vector<std::string> preferredLanguagesFrom(const std::string& language, const std::string& lcAll,
                                                const std::string& lcMessages, const std::string& lang);

} // namespace orlix
