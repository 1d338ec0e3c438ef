// One left-to-right pass for the placeholders; the cut is a plain search.
#include "App/L10n/Texts.hpp"

namespace orlix::Texts {

// Fills numbered placeholders by copying the text byte by byte, and shortens a text by returning a
// view of its head.
std::string fill(std::string_view text, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The length test comes before the reads past i; "{3}" or an unclosed "{1" is copied as
        // written.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '2') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '0');
            if (index < values.size()) {
                out += values[index];
                i += 3;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

std::string_view cut(std::string_view text) {
    const auto at = text.find(dash);
    // The result points into the caller's text and must not outlive it.
    return at == std::string_view::npos ? text : text.substr(0, at);
}

} // namespace orlix::Texts
