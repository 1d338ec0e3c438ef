// Repairs ill-formed UTF-8 the way the Unicode standard recommends, so the
// same bytes give the same text on every platform that follows it.
#include "SpoolWire/Utf8.hpp"

#include <cstdint>

namespace orlix::Utf8 {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte starts and the allowed range of the
// second byte; length 0 for a byte that cannot start a sequence.
struct Lead {
    int length;
    std::uint8_t low;
    std::uint8_t high;
};

Lead leadOf(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F}; // no surrogates
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F}; // nothing above U+10FFFF
    return {0, 0, 0};
}

} // namespace

std::string repaired(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const Lead lead = leadOf(b);
        if (lead.length == 0) {
            out.append(replacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool whole = true;
        for (int k = 1; k < lead.length; ++k, ++j) {
            if (j >= n) {
                whole = false;
                break;
            }
            const auto c = static_cast<std::uint8_t>(bytes[j]);
            const std::uint8_t low = k == 1 ? lead.low : 0x80;
            const std::uint8_t high = k == 1 ? lead.high : 0xBF;
            if (c < low || c > high) {
                whole = false;
                break;
            }
        }
        if (whole) {
            out.append(bytes.substr(i, static_cast<std::size_t>(lead.length)));
        } else {
            out.append(replacement); // the byte that broke the sequence is read again
        }
        i = j;
    }
    return out;
}

} // namespace orlix::Utf8
