// Interface keys from the port path and serial numbers from string descriptors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UsbIOKit/OluKey.hpp"

using orlix::oluKey;
using orlix::oluSerialFromDescriptor;

// Checks two conversions against literal results. A key holds the bus in its top byte and up to
// seven ports below it, first port highest: bus 3 with ports 1, 4, 2 gives 03 01 04 02 and then
// zeros. A serial goes from little-endian UTF-16 units to NUL-terminated UTF-8 in a 64-byte
// buffer, and the call returns true only if text came out.
TEST(OluKey, BusAndPortPathMakeTheKey) {
    const uint8_t ports[7] = {1, 4, 2, 7, 3, 5, 6};
    EXPECT_EQ(oluKey(3, ports, 0), 0x0300000000000000ull);
    EXPECT_EQ(oluKey(3, ports, 1), 0x0301000000000000ull);
    EXPECT_EQ(oluKey(3, ports, 3), 0x0301040200000000ull);
    EXPECT_EQ(oluKey(255, ports, 7), 0xFF01040207030506ull);
    // The same ports on another bus, and a parent hub versus its child, are different keys.
    EXPECT_NE(oluKey(2, ports, 3), oluKey(3, ports, 3));
    EXPECT_NE(oluKey(3, ports, 2), oluKey(3, ports, 3));
}

namespace {
std::vector<uint8_t> descriptor(const std::u16string& text, int extraLength = 0) {
    // The length byte counts the two header bytes too: "AB" gives 2 + 2 * 2 = 6. With extraLength
    // 40 it claims 46 while only 6 bytes exist.
    std::vector<uint8_t> d{uint8_t(2 + 2 * text.size() + extraLength), 3};
    for (char16_t c : text) {
        d.push_back(uint8_t(c & 0xFF));
        d.push_back(uint8_t(c >> 8));
    }
    return d;
}
} // namespace

TEST(OluKey, SerialFromStringDescriptor) {
    struct Case {
        const char* name;
        std::vector<uint8_t> desc;
        std::string want;
    };
    const std::u16string sixtyThree(63, u'A');
    const std::u16string sixtyFour(64, u'A');
    const std::vector<Case> cases = {
        {"ascii", descriptor(u"0000A1b2"), "0000A1b2"},
        {"two-byte and three-byte", descriptor(u"\u00e9\u20ac"), "\xC3\xA9\xE2\x82\xAC"},
        {"surrogate pair", descriptor(u"\U0001F600"), "\xF0\x9F\x98\x80"},
        {"lone surrogate", descriptor(std::u16string(1, char16_t(0xD800)) + u"X"),
         "\xEF\xBF\xBD"
         "X"},
        {"stops at a NUL unit", descriptor(std::u16string(u"AB") + char16_t(0) + u"C"), "AB"},
        {"63 bytes fit", descriptor(sixtyThree), std::string(63, 'A')},
        {"64 bytes do not", descriptor(sixtyFour), ""},
        {"not a string descriptor", {6, 2, 'A', 0, 'B', 0}, ""},
        {"empty", descriptor(u""), ""},
        {"length beyond the bytes read", descriptor(u"AB", 40), "AB"},
        {"truncated header", {4}, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        // Filled with a visible character so that the comparison below ends correctly only at a
        // NUL the function wrote; a refused descriptor must leave an empty string, not an
        // untouched buffer.
        std::fill(std::begin(out), std::end(out), 'x');
        const bool ok = oluSerialFromDescriptor(c.desc.data(), c.desc.size(), out);
        EXPECT_EQ(std::string(out), c.want) << c.name;
        EXPECT_EQ(ok, !c.want.empty()) << c.name;
    }
}
