// The test decoder itself: it must read the documented examples and refuse malformed streams
// with the right fault, never crash on garbage.
#include <gtest/gtest.h>

#include <optional>

#include "Tests/OrlixCore/Capt/HiScoaTestData.hpp"
#include "Tests/Support/HiScoaDecoder.hpp"

namespace orlix {

// GoogleTest finds PrintTo through argument-dependent lookup, so it must stay in the fault type's
// namespace and outside the unnamed one below. Failed comparisons then show the fault's name.
void PrintTo(HiScoaFault fault, std::ostream* os) { *os << faultName(fault); }

namespace {

using namespace hiscoatest;

// Turns the thrown fault into a value that can be compared, with an empty result for a stream that
// decodes. Only decode errors are caught; another exception escapes and fails the test.
std::optional<HiScoaFault> faultOf(const std::vector<uint8_t>& stream, size_t lineSize, size_t lines) {
    try {
        decodeHiScoa(stream, lineSize, lines);
        return std::nullopt;
    } catch (const HiScoaDecodeError& e) {
        return e.fault;
    }
}

// Eight bytes of line size 8 coded as literals: a zero, then seven cached zeros.
const std::string eightZeros = "11111101 101111 101111 101111 101111 101111 101111 101111";

TEST(HiScoaDecoder, ReadsTheDocumentedStreams) {
    // A page of no lines still consists of a closing block.
    EXPECT_TRUE(decodeHiScoa(closingBlock(), 592, 0).empty());
    EXPECT_EQ(decodeHiScoa(join({{0xBE, 0xBF, 0xFD, 0xB8, 0x4C, 0xA0, 0xBC, 0xBC}, closingBlock()}), 592, 1),
              filled(592, 0));
    EXPECT_EQ(decodeHiScoa(join({{0xBE, 0xBF, 0xB4, 0x33, 0x3C, 0x5C, 0xBC, 0xBC}, closingBlock()}), 592, 2),
              filled(1184, 0));
    EXPECT_EQ(decodeHiScoa(join({{0xE0, 0xB1, 0xB8, 0xAF, 0x7C, 0xCC, 0xBC, 0xBC}, closingBlock()}), 592, 1),
              filled(592, 0xFF));
    EXPECT_EQ(decodeHiScoa(join({{0xBE, 0xFD, 0xB8, 0xAC, 0xFD, 0xB8, 0xBC, 0xCC}, closingBlock()}), 8, 1),
              filled(8, 0));
    Raster rotated;
    for (int i = 0; i < 8; ++i) rotated.insert(rotated.end(), {0x01, 0x02, 0x03, 0x04});
    // The second line is the first one read from 7 bytes further on, wrapping at 32. As the first
    // line repeats every 4 bytes, the second starts with 04 01 02 03. The index stays below 32, so
    // only the finished first line is read.
    for (int i = 0; i < 32; ++i) rotated.push_back(rotated[(i + 7) % 32]);
    EXPECT_EQ(
        decodeHiScoa(join({{0x93, 0x5E, 0x41, 0x93, 0x7E, 0x47, 0xB8, 0xCC, 0x7A, 0xF9, 0x7C, 0xCC}, closingBlock()}),
                     32, 2),
        rotated);
}

// The code words are written out as bits, and their lengths have to add up to the raster. In the
// overlap case one literal 7, a copy of 4 and one cached literal make 6 bytes. In the slot case
// four literals and copies of 4, 4 and 1 make 13.
TEST(HiScoaDecoder, CodeWordsNumbersAndCache) {
    // Escapes of every class, cached literals at both ends of the cache, slot exchanges.
    EXPECT_EQ(decodeHiScoa(join({bandBits("1101 01010101  11111100 11 000 1110 111110000000  "
                                          "11111100 11 111 0 111111"),
                                 closingBlock()}),
                           1024, 3),
              filled(3072, 0x55));
    // Shows that a used cache entry moves to the front: 1000 yields FF, then AD is used, and so
    // the next FF is found under 1110, one place behind the front entry 1111.
    EXPECT_EQ(decodeHiScoa(join({bandBits("10 1111 10 1000 10 1101 10 1110"), closingBlock()}), 4, 1),
              (Raster{0xDE, 0xFF, 0xAD, 0xFF}));
    // A copy may overlap what it produces (one byte back, five bytes).
    EXPECT_EQ(decodeHiScoa(join({bandBits("1101 00000111 1110 1011 10 1111"), closingBlock()}), 6, 1),
              (Raster{7, 7, 7, 7, 7, 7}));
    // After a slot-4 copy, slot 2 holds distance 4 and slot 4 distance 1.
    EXPECT_EQ(decodeHiScoa(join({bandBits("1101 00000001 1101 00000010 1101 00000011 1101 00000100 "
                                          "111110 1011  1110 1011  111110 00"),
                                 closingBlock()}),
                           13, 1),
              (Raster{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 4}));
}

TEST(HiScoaDecoder, HonoursAnnouncedDistances) {
    // With slot 0 on distance 1 (l0 = 1 - lineSize) the stream "literal, slot-0 copy of 3" is four equal bytes.
    const auto stream = join({bandBits("1101 00001001 0 010"), closingBlock()});
    // Slot 0 reaches back by the line size plus the first number, here 4 - 3 = 1, so the copy
    // repeats the 9 three times.
    EXPECT_EQ(decodeHiScoa(stream, 4, 1, HiScoaDistances{-3, -7, 1, 128, 4}), (Raster{9, 9, 9, 9}));
    // The same stream with the default distances reaches back past the single byte written so far.
    EXPECT_EQ(faultOf(stream, 4, 1), HiScoaFault::copyBeforeBand);
}

// The rows are filled by position, and the name is shown when a case fails.
struct Rejection {
    const char* name;
    std::vector<uint8_t> stream;
    size_t lineSize, lines;
    HiScoaFault fault;
};

TEST(HiScoaDecoder, RejectsMalformedStreams) {
    // The sound band that many cases vary: bandBits closes it with an end code, and a second
    // argument replaces that code. Cases that spell out the end code or padding themselves use
    // scrambledBits instead.
    const auto good = bandBits(eightZeros);
    const auto goodStream = join({good, closingBlock()});
    // A stream that stops between blocks is missingClosingBlock, one that stops inside a block is
    // truncated. The padding cut has 8 + 8 + 2 + 6 = 24 bits, three bytes of a four-byte word. The
    // zero padding bit sits in a complete block, 50 + 8 + 2 + 1 + 35 = 96 bits, so only that bit
    // is at fault. The oversized page is just under 2 to the 56th bytes: the product fits 64 bits,
    // so the size itself has to be refused, and as a decode error, since faultOf catches nothing
    // else.
    const Rejection cases[] = {
        {"11111111 as the first code word",
         join({scrambledBits("11111111 11111111 11111111 11111111"), closingBlock()}), 8, 1,
         HiScoaFault::forbiddenCodeWord},
        {"11111111 where the end code was due",
         join({scrambledBits(eightZeros + " 11111111 11111111 111111"), closingBlock()}), 8, 1,
         HiScoaFault::forbiddenCodeWord},
        {"end code 2 after a band", join({bandBits(eightZeros, 2), closingBlock()}), 8, 1, HiScoaFault::badEndCode},
        {"end code 3 after a band", join({bandBits(eightZeros, 3), closingBlock()}), 8, 1, HiScoaFault::badEndCode},
        {"end code 2 in the closing block", join({good, bandBits("", 2)}), 8, 1, HiScoaFault::badEndCode},
        {"end code 3 in the closing block", join({good, bandBits("", 3)}), 8, 1, HiScoaFault::badEndCode},
        {"first byte a copy", join({bandBits("1110 00 " + eightZeros), closingBlock()}), 8, 1,
         HiScoaFault::copyBeforeBand},
        {"slot 0 within the first line", join({bandBits("11111101 0 00"), closingBlock()}), 8, 1,
         HiScoaFault::copyBeforeBand},
        {"slot 3 further back than the band", join({bandBits("11111101 11110 00"), closingBlock()}), 8, 1,
         HiScoaFault::copyBeforeBand},
        {"band one byte short", join({bandBits("11111101 101111 101111 101111 101111 101111 101111"), closingBlock()}),
         8, 1, HiScoaFault::wrongBandLength},
        {"band one literal long", join({bandBits(eightZeros + " 101111"), closingBlock()}), 8, 1,
         HiScoaFault::bandTooLong},
        {"copy past the band's end", join({bandBits("11111101 1110 110111"), closingBlock()}), 8, 1,
         HiScoaFault::bandTooLong},
        {"empty band", join({bandBits(""), closingBlock()}), 8, 1, HiScoaFault::wrongBandLength},
        {"closing block where a band was due", goodStream, 8, 257, HiScoaFault::wrongBandLength},
        {"no closing block", good, 8, 1, HiScoaFault::missingClosingBlock},
        {"empty stream", {}, 8, 1, HiScoaFault::missingClosingBlock},
        {"empty stream for an empty page", {}, 8, 0, HiScoaFault::missingClosingBlock},
        {"an empty band instead of the closing block", join({good, bandBits("", 0)}), 8, 1,
         HiScoaFault::missingClosingBlock},
        {"a band more than the page has", join({good, good, closingBlock()}), 8, 1, HiScoaFault::bandTooLong},
        {"cut inside a band", std::vector<uint8_t>(good.begin(), good.begin() + 3), 8, 1, HiScoaFault::truncated},
        {"cut inside the closing block", join({good, {0xBD, 0x3C}}), 8, 1, HiScoaFault::truncated},
        {"cut inside the padding", scrambledBits("11111101 11111110 00 111111"), 1, 1, HiScoaFault::truncated},
        {"bytes after the closing block", join({goodStream, {0xBC}}), 8, 1, HiScoaFault::trailingBytes},
        {"a zero bit in the padding",
         join({scrambledBits(eightZeros + " 11111110 00 0" + std::string(35, '1')), closingBlock()}), 8, 1,
         HiScoaFault::badPadding},
        {"escape followed by a literal", join({bandBits("11111101 11111100 00 10 1111 111111"), closingBlock()}), 8, 1,
         HiScoaFault::badEscape},
        {"zero-length copy", join({bandBits("11111101 1110 111111 " + eightZeros), closingBlock()}), 8, 1,
         HiScoaFault::zeroLengthCopy},
        {"line size 0", closingBlock(), 0, 0, HiScoaFault::badGeometry},
        {"a page too large to hold", closingBlock(), 65535, size_t{1} << 40, HiScoaFault::badGeometry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultOf(c.stream, c.lineSize, c.lines), c.fault);
    }
    // The counterpart of the table: the unchanged stream decodes, so the rejections come from what
    // each case altered.
    EXPECT_EQ(faultOf(goodStream, 8, 1), std::nullopt);
}

TEST(HiScoaDecoder, ErrorsSayWhereAndWhat) {
    try {
        decodeHiScoa(join({bandBits(eightZeros, 2), closingBlock()}), 8, 1);
        // Reached only if nothing was thrown; FAIL also leaves the test.
        FAIL() << "end code 2 accepted";
    } catch (const HiScoaDecodeError& e) {
        EXPECT_EQ(e.band, 0u);
        // The band's literals take 8 + 7 * 6 = 50 bits, so the reported offset is where the end
        // code begins. Bands count from 0.
        EXPECT_EQ(e.bitOffset, 50u);
        EXPECT_NE(std::string(e.what()).find("bad end code"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("end code 2"), std::string::npos) << e.what();
    }
}

TEST(HiScoaDecoder, GarbageNeverCrashes) {
    // Every outcome is a raster of the promised size or a decode error.
    const auto base = join({bandBits("1101 01010101 11111100 10 11 0 111111 1110 1000 10 1111"), closingBlock()});
    // A fixed seed, so that a failing round comes back when the same build runs again.
    std::mt19937 rng(99);
    size_t decoded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> stream;
        // Even rounds damage a valid stream, which gets deep into the decoder before going wrong;
        // odd rounds use up to 63 random bytes.
        if (round % 2 == 0) {
            stream = base;
            // One to four bits are flipped. Two flips may hit the same bit and cancel out, so an
            // undamaged stream is possible too.
            for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips) {
                stream[rng() % stream.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            }
            // The remainder is below the current size, so this always shortens the stream,
            // sometimes to nothing.
            if (rng() % 8 == 0) stream.resize(rng() % stream.size());
        } else {
            stream = randomRaster(rng() % 64, rng());
        }
        // From 1 to 600, never 0, so that rounds are not spent on a line size that is refused
        // anyway.
        const size_t lineSize = 1 + rng() % 600;
        const size_t lines = rng() % 3;
        try {
            const auto raster = decodeHiScoa(stream, lineSize, lines);
            ASSERT_EQ(raster.size(), lineSize * lines);
            ++decoded;
        } catch (const HiScoaDecodeError&) {}
    }
    // Goes into the test report for information; no particular number of successes is demanded.
    RecordProperty("decoded", static_cast<int>(decoded));
}

} // namespace
} // namespace orlix
