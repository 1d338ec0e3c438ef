// Reading PKEXEC_UID.
#include "App/Helpers/Raised.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace orlix::Raised {

std::optional<uid_t> by() {
    const char* value = std::getenv("PKEXEC_UID");
    if (value == nullptr) return std::nullopt;
    const std::string_view text(value);
    unsigned long long n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // A value we cannot read still means "raised": then no file can be that user's.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return static_cast<uid_t>(-1);
    return static_cast<uid_t>(n);
}

bool elevated() { return by().has_value() || ::getuid() != ::geteuid(); }

} // namespace orlix::Raised
