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
        } else if (byte == 0xE2 && i + 2 < message.size() && static_cast<unsigned char>(message[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(message[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(message[i + 2]) == 0xA9)) {
            // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR.
            appendHex(out, "\\u%04X", 0x2000u + (static_cast<unsigned char>(message[i + 2]) - 0x80u));
            i += 2;
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

} // namespace orlix::LogText
