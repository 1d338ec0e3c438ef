// Reading PKEXEC_UID and SUDO_UID.
#include "App/Helpers/Raised.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace orlix::Raised {
namespace {

bool isSet(const char* variable) {
    return std::getenv(variable) != nullptr;
}

std::optional<uid_t> uidIn(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr) return std::nullopt;
    const std::string_view text(value);
    unsigned long long n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return static_cast<uid_t>(n);
}

}  // namespace

std::optional<uid_t> by() {
    if (isSet("PKEXEC_UID")) {
        // A value we cannot read still means "raised": then no file can be that user's.
        return uidIn("PKEXEC_UID").value_or(static_cast<uid_t>(-1));
    }
    if (isSet("SUDO_UID")) return uidIn("SUDO_UID").value_or(static_cast<uid_t>(-1));
    return std::nullopt;
}

bool elevated() {
    return by().has_value() || ::getuid() != ::geteuid();
}

}  // namespace orlix::Raised
