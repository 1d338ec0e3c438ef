// Helpers for reading texts in the table tests.
#include "Tests/App/L10n/TableText.hpp"

namespace orlix::test {

// Takes table texts apart for the tests: placeholders, stray braces, UTF-8 code points and the
// short form. Each helper scans the bytes once from the left and keeps no state.
std::multiset<std::string> placeholders(std::string_view text) {
    std::multiset<std::string> out;
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}')
            out.insert(std::string(text.substr(i, 3)));
    return out;
}

bool hasStrayBrace(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{' && text[i] != '}') continue;
        // Only 0 to 2 pass here, so "{3}" is stray although placeholders() lists it.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '2' && text[i + 2] == '}') {
            i += 2;
            continue;
        }
        return true;
    }
    return false;
}

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow; -1 marks a byte that cannot lead. The en dash
        // E2 80 93 has two more and gives 0x2013.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= text.size()) return {};
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c >> 6) != 2) return {};
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string_view shortForm(std::string_view text) {
    const size_t cut = text.find(" \u2013 ");
    return cut == std::string_view::npos ? text : text.substr(0, cut);
}

} // namespace orlix::test
