// Escaping control characters in log messages.
#include "OrlixCore/Service/Foundation/LogText.hpp"

#include <cstdio>

namespace orlix::LogText {

namespace {

void appendHex(std::string& out, const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// The code point of the three-byte sequence at `i` when it is one of the controls written as escapes:
// the line and paragraph separators and the bidirectional controls (the marks U+200E and U+200F, the
// embeddings and overrides U+202A to U+202E, the isolates U+2066 to U+2069), which would otherwise
// turn the rest of a line around on screen ("invoice\u202Egpj.exe" shown as "invoiceexe.jpg"); 0 for
// any other sequence.
unsigned threeByteControl(std::string_view message, std::size_t i) {
    if (i + 2 >= message.size() || static_cast<unsigned char>(message[i]) != 0xE2) return 0;
    const auto second = static_cast<unsigned char>(message[i + 1]);
    const auto third = static_cast<unsigned char>(message[i + 2]);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return 0;
    const unsigned point = 0x2000u + ((second & 0x3Fu) << 6) + (third & 0x3Fu);
    const bool separator = point == 0x2028 || point == 0x2029;
    const bool mark = point == 0x200E || point == 0x200F;
    const bool embedding = point >= 0x202A && point <= 0x202E;
    const bool isolate = point >= 0x2066 && point <= 0x2069;
    return separator || mark || embedding || isolate ? point : 0;
}

} // namespace

std::string escaped(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHex(out, "\\x%02X", byte);
        } else if (byte == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(message[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls (NEL among them).
            appendHex(out, "\\u%04X", static_cast<unsigned char>(message[i + 1]));
            ++i;
        } else if (const unsigned control = threeByteControl(message, i)) {
            appendHex(out, "\\u%04X", control);
            i += 2;
        } else if (byte == 0xD8 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) == 0x9C) {
            // U+061C ARABIC LETTER MARK.
            appendHex(out, "\\u%04X", 0x061Cu);
            ++i;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

} // namespace orlix::LogText
