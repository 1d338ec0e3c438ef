// The device URI that the application writes into each CUPS queue and that
// CUPS hands back to the backend: it carries nothing but the printer number.
#include "SpoolWire/SpoolWire.hpp"

#include <charconv>
#include <string>

namespace orlix::SpoolWire {

std::string deviceUri(std::int64_t printer) { return std::string(scheme) + ":/" + std::to_string(printer); }

int printer(std::optional<std::string_view> ofDeviceUri) {
    if (!ofDeviceUri) return 1;
    std::string uri(*ofDeviceUri);
    // Only ASCII letters can match the scheme, so an ASCII fold is enough.
    for (char& c : uri) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string prefix = std::string(scheme) + ":";
    if (uri.compare(0, prefix.size(), prefix) != 0) return 1;
    std::string_view rest(uri);
    rest.remove_prefix(prefix.size());
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) return 1;

    bool negative = false;
    if (rest.front() == '+' || rest.front() == '-') {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || rest.front() == '+' || rest.front() == '-') return 1;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end != rest.data() + rest.size()) return 1;
    if (negative) value = -value;
    if (value < firstPrinter || value > lastPrinter) return 1;
    return static_cast<int>(value);
}

} // namespace orlix::SpoolWire
