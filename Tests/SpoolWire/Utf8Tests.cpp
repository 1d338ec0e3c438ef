// Raw bytes from the command line or the wire become valid UTF-8 with one
// U+FFFD per broken sequence; valid text passes unchanged.
#include "SpoolWire/Utf8.hpp"

#include <gtest/gtest.h>

namespace orlix {
namespace {

struct RepairCase {
    std::string in;
    std::string out;
};

TEST(Utf8, RepairTable) {
    const std::string r = "\xEF\xBF\xBD";
    const RepairCase cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"gr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5 \xF0\x9F\x98\x80",
         "gr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC3", r}, // truncated at the end
        {"\xC3"
         "A",
         r + "A"},                           // the breaking byte is kept
        {"\xC0\xAF", r + r},                 // overlong lead never valid
        {"\xE0\x80\xAF", r + r + r},         // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},         // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
        {"\xE6\x97", r},                     // one maximal subpart, one replacement
        {"\xF0\x9F\x98", r},
        {"\xF0\x9F\x98"
         "x",
         r + "x"},
        {"\x80\x80", r + r}, // stray continuation bytes
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8::repaired(c.in), c.out) << c.in;
}

} // namespace
} // namespace orlix
