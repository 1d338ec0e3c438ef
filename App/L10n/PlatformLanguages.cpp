// The environment's language preference, in the order gettext gives it.
#include "App/L10n/PlatformLanguages.hpp"

#include <cstdlib>

namespace orlix {

namespace {

// Turns four environment variables into an ordered list of languages. environmentLanguages reads
// each through env, where an unset variable becomes empty text, and preferredLanguagesFrom does
// the ordering on those values alone.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// "C.UTF-8" counts as plain C too, through its "C." prefix.
bool isPlainC(const std::string& locale) { return locale == "C" || locale == "POSIX" || locale.starts_with("C."); }

} // namespace

std::vector<std::string> preferredLanguagesFrom(const std::string& language, const std::string& lcAll,
                                                const std::string& lcMessages, const std::string& lang) {
    const std::string& messages = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    std::vector<std::string> out;
    if (!messages.empty() && isPlainC(messages)) return out;
    size_t from = 0;
    // The last entry leaves from at size + 1, which ends the loop. Empty entries are skipped:
    // "vi::en" gives "vi" and "en".
    while (from <= language.size() && !language.empty()) {
        size_t colon = language.find(':', from);
        if (colon == std::string::npos) colon = language.size();
        if (colon > from) out.push_back(language.substr(from, colon - from));
        from = colon + 1;
    }
    if (!messages.empty()) out.push_back(messages);
    return out;
}

std::vector<std::string> environmentLanguages() {
    return preferredLanguagesFrom(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
}

} // namespace orlix
