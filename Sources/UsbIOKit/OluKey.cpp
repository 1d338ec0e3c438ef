// Stable interface keys and serial-number text for the listing.
#include "UsbIOKit/OluKey.hpp"

#include <algorithm>
#include <string>

namespace orlix {

// Packs the path from the top byte down, so bus 1 with ports 2 and 3 gives 0x0102030000000000. The
// seventh port lands in the lowest byte; the loop stops there because a further shift would be
// negative.
uint64_t oluKey(uint8_t bus, const uint8_t* ports, int depth) {
    uint64_t key = uint64_t(bus) << 56;
    for (int i = 0; i < depth && i < 7; ++i) key |= uint64_t(ports[i]) << (48 - 8 * i);
    return key;
}

namespace {
void appendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}
} // namespace

bool oluSerialFromDescriptor(const uint8_t* desc, size_t size, char (&out)[64]) {
    out[0] = '\0';
    if (size < 2 || desc[1] != 3 /* string descriptor */) return false;
    // The descriptor's own length byte is capped by the bytes really received, and the halving
    // below ignores an odd last byte.
    size_t length = std::min<size_t>(desc[0], size);
    if (length < 2) return false;
    std::string text;
    const size_t units = (length - 2) / 2;
    auto unit = [desc](size_t i) { return uint32_t(desc[2 + 2 * i]) | uint32_t(desc[3 + 2 * i]) << 8; };
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = unit(i);
        if (u == 0) break;
        // The bound on i + 1 comes first, so a high surrogate in the last unit never reads past
        // the text. D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        appendUtf8(text, u);
    }
    // At most 63 bytes fit, as the NUL needs the last one.
    if (text.empty() || text.size() >= sizeof out) return false;
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return true;
}

} // namespace orlix
