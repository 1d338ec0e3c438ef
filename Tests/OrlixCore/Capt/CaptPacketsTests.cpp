// Exact bytes of every fixed packet and builder, the raster chunking rule and packet names.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "OrlixCore/Capt/CaptPackets.hpp"
#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Capt/HiScoaParams.hpp"

using namespace orlix;
namespace P = orlix::CaptPackets;

namespace {

// Reads two hex digits per byte and skips spaces between bytes, so "A1 A1 04 00" gives four bytes.
// Adjacent string literals may join without a space, as in the job header test. A non-hex pair
// makes std::stoul throw, which fails the test.
Bytes hex(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i < text.size();) {
        while (i < text.size() && text[i] == ' ') ++i;
        // Trailing spaces can bring i to the end. Without this exit std::stoul would get an empty
        // string and throw.
        if (i >= text.size()) break;
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// sys_days counts from the UTC epoch, so the time point is the same whatever time zone the machine
// is set to.
std::chrono::system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    using namespace std::chrono;
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

} // namespace

TEST(CaptPackets, FixedPacketsByteForByte) {
    struct Case {
        const char* name;
        const Bytes& packet;
        const char* bytes;
    };
    const Case cases[] = {
        {"A1A1", P::A1A1, "A1 A1 04 00"},
        {"A0A8", P::A0A8, "A8 A0 04 00"},
        {"A0A1", P::A0A1, "A1 A0 04 00"},
        {"E0A0", P::E0A0, "A0 E0 04 00"},
        {"A2A1", P::A2A1, "A1 A2 04 00"},
        {"A2A2", P::A2A2, "A2 A2 04 00"},
        {"E0A2", P::E0A2, "A2 E0 04 00"},
        {"E0A3", P::E0A3, "A3 E0 04 00"},
        {"E0A4", P::E0A4, "A4 E0 04 00"},
        {"E0A6", P::E0A6, "A6 E0 04 00"},
        {"C0A4", P::C0A4, "A4 C0 04 00"},
        {"E0A5", P::E0A5, "A5 E0 14 00 EE DB EA AD 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"E1A2", P::E1A2Zero, "A2 E1 10 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"E1A2", P::E1A2Suspend, "A2 E1 10 00 00 00 06 00 00 00 00 00 00 00 00 01"},
        {"E1A2", P::E1A2PaperSettle, "A2 E1 10 00 00 00 01 02 00 00 00 00 00 00 01 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.packet, hex(c.bytes));
        // The name is the first two bytes, second one first: A8 A0 reads "A0A8". The three E1A2
        // packets therefore share one name, and a count by name can't tell them apart.
        EXPECT_EQ(P::name(c.packet), c.name);
        // The length field always equals the packet's size.
        EXPECT_EQ(c.packet[2] | (c.packet[3] << 8), static_cast<int>(c.packet.size()));
    }
}

TEST(CaptPackets, BuildersByteForByte) {
    struct Case {
        const char* what;
        Bytes packet;
        const char* bytes;
    };
    // Values go out low byte first: 258 is 0x0102 and becomes 02 01. fire keeps 16 bits, so 65537
    // becomes 1, while E0A9 keeps only the low byte: 4660 is 0x1234 and becomes 34 00.
    const Case cases[] = {
        {"A2A0 7", P::A2A0(7), "A0 A2 0C 00 07 00 1E 00 00 00 00 00"},
        {"A2A0 0", P::A2A0(0), "A0 A2 0C 00 00 00 1E 00 00 00 00 00"},
        {"fire 1", P::fire(1), "A7 E0 06 00 01 00"},
        {"fire 258", P::fire(258), "A7 E0 06 00 02 01"},
        {"fire 65537 keeps the low 16 bits", P::fire(65537), "A7 E0 06 00 01 00"},
        {"E0A9 4660", P::E0A9(4660), "A9 E0 06 00 34 00"},
        {"E0A9 5", P::E0A9(5), "A9 E0 06 00 05 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.packet, hex(c.bytes));
    }
}

TEST(CaptPackets, JobHeaderLayoutAndClamping) {
    // The page count lands at offset 8, the phase at 20, the sequence byte 2A at 22 and the time
    // from 28 on: EA 07 is 2026, then 03 0E 0F 09 1A for March 14, 15:09:26.
    const Bytes h = P::E1A1(3, P::phaseDeclare, 0x2A, utc(2026, 3, 14, 15, 9, 26));
    EXPECT_EQ(h,
              hex("A1 E1 24 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00"
                  "01 01 2A 00 00 00 00 00 EA 07 03 0E 0F 09 1A 00"));
    struct Case {
        int64_t pages;
        uint8_t expected;
    };
    // The count has one byte and is clamped, not wrapped: 300 gives 255, where cutting it to a
    // byte would give 44.
    for (Case c : {Case{300, 255}, Case{-1, 0}, Case{255, 255}, Case{0, 0}, Case{17, 17}}) {
        EXPECT_EQ(P::E1A1(c.pages, P::phaseCancel, 1, utc(2025, 12, 31, 23, 59, 59))[8], c.expected) << c.pages;
    }
    const Bytes last = P::E1A1(1, P::phaseFinalize, 9, utc(2025, 12, 31, 23, 59, 59));
    EXPECT_EQ(Bytes(last.begin() + 20, last.end()), hex("06 01 09 00 00 00 00 00 E9 07 0C 1F 17 3B 3B 00"));
    // These numbers go into the header as they are, so renumbering a phase changes what the
    // printer is told.
    EXPECT_EQ(P::phaseDeclare, 1);
    EXPECT_EQ(P::phaseRedeclare, 2);
    EXPECT_EQ(P::phaseCancel, 4);
    EXPECT_EQ(P::phaseFinalize, 6);
}

TEST(CaptPackets, PageParamsFromTheTemplate) {
    ASSERT_EQ(P::d0a9Template.size(), 68u);
    // The template already holds A4's geometry, so building A4 must change nothing: 592 is 0x0250,
    // stored as 50 02 at offset 34.
    EXPECT_EQ(P::pageParams(592, 6776, 4960, 7014, HiScoaParams::standard(592)), P::d0a9Template);
    EXPECT_EQ(CaptPage::A4.pageParams(), P::d0a9Template);
    const Bytes letter = P::pageParams(592, 6362, 5100, 6600, HiScoaParams::standard(592));
    EXPECT_EQ(Bytes(letter.begin() + 34, letter.begin() + 42), hex("50 02 DA 18 EC 13 C8 19"));
    EXPECT_EQ(letter, CaptPage::Letter.pageParams());
    // Non-standard distances land at their offsets, signed values in two's complement.
    const Bytes odd = P::pageParams(8, 3, 70, 80, HiScoaParams{-128, 127, 255, -32768, 0, 8});
    EXPECT_EQ(Bytes(odd.begin() + 34, odd.begin() + 42), hex("08 00 03 00 46 00 50 00"));
    EXPECT_EQ(odd[52], 0xFF);
    EXPECT_EQ(odd[53], 0x00);
    // -128 becomes 0x80 in one byte, and -32768 is 0x8000, stored as 00 80 at offsets 58 and 59.
    EXPECT_EQ(odd[56], 0x80);
    EXPECT_EQ(odd[57], 0x7F);
    EXPECT_EQ(odd[58], 0x00);
    EXPECT_EQ(odd[59], 0x80);
    // Everything else is the template's.
    for (size_t i : {0, 4, 8, 20, 33, 42, 47, 48, 54, 55, 60, 64, 67}) EXPECT_EQ(odd[i], P::d0a9Template[i]) << i;
}

TEST(CaptPackets, RasterChunking) {
    struct Case {
        size_t bytes;
        std::vector<size_t> packetLengths;
    };
    // A packet is a four-byte header and up to 65531 data bytes, and its length must not be a
    // multiple of 64. 60 bytes would make 64, so one byte moves to a packet of its own: 63 and 5.
    // 61 bytes make 65 and stay whole.
    const Case cases[] = {
        {0, {}},
        {1, {5}},
        {59, {63}},
        {60, {63, 5}},
        {61, {65}},
        {124, {127, 5}},
        {65531, {65535}},
        {65532, {65535, 5}},
        {2 * 65531 + 60, {65535, 65535, 63, 5}},
        {1450000, {}}, // lengths checked by rule below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Bytes data(c.bytes);
        // i * 7 alone repeats after 256 bytes. The slow i / 251 term shifts the pattern, so chunks
        // that are lost or swapped show up in the joined data.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
        const std::vector<Bytes> packets = P::raster(data);
        // An empty list means "not listed" for the big case, but for zero bytes it is the real
        // expectation: no packets at all.
        if (!c.packetLengths.empty() || c.bytes == 0) {
            std::vector<size_t> lengths;
            for (const Bytes& p : packets) lengths.push_back(p.size());
            EXPECT_EQ(lengths, c.packetLengths);
        }
        Bytes joined;
        for (const Bytes& p : packets) {
            // Stops before the header bytes are indexed, and rules out a packet without data.
            ASSERT_GE(p.size(), 5u);
            EXPECT_EQ(p[0], 0xA0);
            EXPECT_EQ(p[1], 0xC0);
            EXPECT_EQ(static_cast<size_t>(p[2] | (p[3] << 8)), p.size());
            EXPECT_LE(p.size(), 65535u);
            EXPECT_NE(p.size() % 64, 0u);
            joined.insert(joined.end(), p.begin() + 4, p.end());
        }
        EXPECT_EQ(joined, data);
    }
    EXPECT_EQ(P::raster(Bytes(65531))[0][2], 0xFF);
    EXPECT_EQ(P::raster(Bytes(65531))[0][3], 0xFF);
}

// Two bytes are enough for a name, and a wrong length field doesn't matter. With fewer than two
// the answer is "?".
TEST(CaptPackets, Names) {
    EXPECT_EQ(P::name(hex("A8 A0 33 00 10")), "A0A8");
    EXPECT_EQ(P::name(hex("A1 E1")), "E1A1");
    EXPECT_EQ(P::name(hex("0a 0b")), "0B0A");
    EXPECT_EQ(P::name(hex("A8")), "?");
    EXPECT_EQ(P::name(Bytes{}), "?");
}

// Position 3 of four bytes has no room for the second byte, and the value must fit 0 to 65535.
// Each refusal ends the process, so the death checks run it in a child.
TEST(CaptPacketsDeath, Put16RefusesValuesAndPositionsOutside) {
    Bytes b(4, 0);
    P::put16(b, 2, 0xBEEF);
    EXPECT_EQ(b, hex("00 00 EF BE"));
    EXPECT_DEATH(P::put16(b, 3, 1), "");
    EXPECT_DEATH(P::put16(b, 0, 65536), "");
    EXPECT_DEATH(P::put16(b, 0, -1), "");
}
