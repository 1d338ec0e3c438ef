// Queue-name adoption and the set-up log text. Log lines stay one line each: a failure text with
// line breaks is written with escapes.
#include "App/Model/Rules/ModelRules.hpp"

#include <cstdio>

namespace orlix::ModelRules {

// Only the bare base name gives 1; "Zavren_Orlix_1" gives none, because a suffix must be at least
// 2. Leading zeros are accepted, so "Zavren_Orlix_007" is 7.
std::optional<std::int64_t> adoptedNumber(std::string_view name) {
    static constexpr std::string_view base = "Zavren_Orlix";
    static constexpr std::string_view prefix = "Zavren_Orlix_";
    if (name == base) return 1;
    // substr stops at the end of a shorter name, which then simply compares unequal.
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Catches the bare prefix and a sign with nothing after it.
    if (rest.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before multiplying, so value never passes 10009. For "12345", value is 1234 when
        // the 5 arrives, and the answer is none.
        if (value > 1000) return std::nullopt; // far out of range already; no overflow
        value = value * 10 + (c - '0');
    }
    // A minus sign parses but never yields a number: "-5" becomes -5 and falls below 2.
    if (negative) value = -value;
    if (value < 2 || value > lastNumber) return std::nullopt;
    return value;
}

// Works byte by byte; bytes of other multi-byte UTF-8 characters pass unchanged, so accented text
// stays readable.
std::string quotedLiteral(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u{%X}", c);
                out += buffer;
            } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
                // C1 control characters (U+0080 to U+009F), which would otherwise pass unseen.
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned char>(text[i + 1]));
                out += buffer;
                // Skips the second byte, which the escape already covers.
                ++i;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += "\"";
    return out;
}

std::string logText(const SetupResult& result) {
    switch (result.kind) {
    case SetupResult::Kind::done: return "done";
    case SetupResult::Kind::declined: return "declined";
    case SetupResult::Kind::failed: return "failed(" + quotedLiteral(result.text) + ")";
    }
    // Reached only if kind holds none of the listed values; it then reads as a failure.
    return "failed(" + quotedLiteral(result.text) + ")";
}

} // namespace orlix::ModelRules
