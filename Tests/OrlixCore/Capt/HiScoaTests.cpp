// The Hi-SCoA encoder against streams spelled out code word by code word: the printer decodes
// these bits, so every example here must come out exactly.
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Capt/HiScoa.hpp"
#include "Tests/OrlixCore/Capt/HiScoaTestData.hpp"

namespace orlix {
namespace {

using namespace hiscoatest;

Bytes encodeOne(const Raster& raster, const HiScoaParams& params) {
    return HiScoa::encode(raster, static_cast<int64_t>(raster.size() / params.lineSize), params);
}

TEST(HiScoa, ZeroLinesIsTheClosingBlockAlone) {
    EXPECT_EQ(HiScoa::encode({}, 0, HiScoaParams::standard(592)), (Bytes{0xBD, 0x3C, 0xBC, 0xBC}));
    EXPECT_EQ(HiScoa::encodeBand({}, HiScoaParams::standard(592), 1), (Bytes{0xBD, 0x3C, 0xBC, 0xBC}));
    EXPECT_EQ(bandBits("", 1), closingBlock());
}

struct StreamCase {
    const char* name;
    Raster raster;
    HiScoaParams params;
    Bytes band;
};

TEST(HiScoa, StreamExamples) {
    const Bytes zeroLine{0xBE, 0xBF, 0xFD, 0xB8, 0x4C, 0xA0, 0xBC, 0xBC};
    Raster rotated;
    for (int i = 0; i < 8; ++i) rotated.insert(rotated.end(), {0x01, 0x02, 0x03, 0x04});
    for (int i = 0; i < 32; ++i) rotated.push_back(rotated[(i + 7) % 32]);
    const StreamCase cases[] = {
        {"one line of 592 zero bytes", filled(592, 0), HiScoaParams::standard(592), zeroLine},
        {"two lines of 592 zero bytes",
         filled(1184, 0),
         HiScoaParams::standard(592),
         {0xBE, 0xBF, 0xB4, 0x33, 0x3C, 0x5C, 0xBC, 0xBC}},
        {"one line of 592 bytes FF",
         filled(592, 0xFF),
         HiScoaParams::standard(592),
         {0xE0, 0xB1, 0xB8, 0xAF, 0x7C, 0xCC, 0xBC, 0xBC}},
        {"line size 8, eight zero bytes",
         filled(8, 0),
         HiScoaParams::standard(8),
         {0xBE, 0xFD, 0xB8, 0xAC, 0xFD, 0xB8, 0xBC, 0xCC}},
        {"line size 32, second line rotated by 7",
         rotated,
         HiScoaParams::standard(32),
         {0x93, 0x5E, 0x41, 0x93, 0x7E, 0x47, 0xB8, 0xCC, 0x7A, 0xF9, 0x7C, 0xCC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HiScoa::encodeBand(c.raster, c.params, 0), c.band);
        EXPECT_EQ(encodeOne(c.raster, c.params), join({c.band, closingBlock()}));
    }
    // The same examples read as code words, so a wrong byte points at the wrong word.
    EXPECT_EQ(zeroLine, bandBits("11111101  11111100 10 11 1110 111110110000"));
    EXPECT_EQ(bandBits("1101 00000001 1101 00000010 1101 00000011 1101 00000100 111110 11100011 "
                       "1100 11100110 1110 1000"),
              (Bytes{0x93, 0x5E, 0x41, 0x93, 0x7E, 0x47, 0xB8, 0xCC, 0x7A, 0xF9, 0x7C, 0xCC}));
}

TEST(HiScoa, MaxCopy) {
    for (const CaptPage& page : CaptPage::all()) EXPECT_EQ(HiScoa::maxCopy(page.hiScoa()), 2047);
    EXPECT_EQ(HiScoa::maxCopy(HiScoaParams::standard(8)), 1);
    EXPECT_EQ(HiScoa::maxCopy(HiScoaParams::standard(32)), 95);
    EXPECT_EQ(HiScoa::maxCopy(HiScoaParams::standard(1)), 1);
    EXPECT_EQ(HiScoa::maxCopy(HiScoaParams::standard(1024)), 2047);
    // 7 x 100 - 128 - 1
    EXPECT_EQ(HiScoa::maxCopy(HiScoaParams::standard(100)), 571);
    // The largest distance counts whichever slot holds it.
    EXPECT_EQ(HiScoa::maxCopy(HiScoaParams{0, -7, 1, 4, 300, 100}), 399);
}

// A band of r+1 bytes 55: a literal, then one copy of r. Every distance is 1 so slot 0 (code
// word 0) takes it; the line size divides the band and keeps the copy limit above r.
struct CopyCase {
    int64_t run;
    const char* copyBits; // after the slot-0 code word or escape
};

TEST(HiScoa, CopyLengthCoding) {
    const CopyCase cases[] = {
        {1, "0 00"},
        {2, "0 011"},
        {3, "0 010"},
        {4, "0 1011"},
        {7, "0 1000"},
        {8, "0 110111"},
        {15, "0 110000"},
        {16, "0 11101111"},
        {31, "0 11100000"},
        {32, "0 1111011111"},
        {63, "0 1111000000"},
        {64, "0 111110111111"},
        {127, "0 111110000000"},
        {128, "11111100 00 0 111111"},
        {129, "11111100 00 0 00"},
        {255, "11111100 00 0 111110000000"},
        {256, "11111100 01 1 0 111111"},
        {511, "11111100 01 0 0 111110000000"},
        {512, "11111100 10 11 0 111111"},
        {1023, "11111100 10 00 0 111110000000"},
        {1024, "11111100 11 111 0 111111"},
        {2047, "11111100 11 000 0 111110000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        const int64_t n = c.run + 1;
        int64_t lineSize = 0;
        for (int64_t ls = std::min<int64_t>(n, 1024); ls >= 1; --ls) {
            if (n % ls == 0) {
                lineSize = ls;
                break;
            }
        }
        const HiScoaParams params{1 - lineSize, 1 - lineSize, 1, 1, 1, lineSize};
        ASSERT_GE(HiScoa::maxCopy(params), c.run);
        const Bytes expected = bandBits(std::string("1101 01010101 ") + c.copyBits);
        EXPECT_EQ(HiScoa::encodeBand(filled(static_cast<size_t>(n), 0x55), params, 0), expected);
    }
}

TEST(HiScoa, RunsLongerThanTheLimitAreCutAt2047) {
    // A literal, a slot-2 copy of 2047, then from byte 2048 slot 0 (one line up) reaches the
    // band's end first and wins: 952 = 7 x 128 + 56.
    EXPECT_EQ(HiScoa::encodeBand(filled(3000, 0x55), HiScoaParams{0, 0, 1, 128, 4, 1000}, 0),
              bandBits("1101 01010101  11111100 11 000 1110 111110000000  11111100 10 00 0 1111000111"));
    EXPECT_EQ(HiScoa::encodeBand(filled(3072, 0x55), HiScoaParams::standard(1024), 0),
              bandBits("1101 01010101  11111100 11 000 1110 111110000000  11111100 11 111 0 111111"));
}

std::string literalBitsOf(const Raster& bytes) {
    std::string bits;
    for (uint8_t b : bytes) {
        bits += "1101 ";
        for (int bit = 7; bit >= 0; --bit) bits += ((b >> bit) & 1) ? '1' : '0';
        bits += ' ';
    }
    return bits;
}

struct LiteralCase {
    const char* name;
    Raster bytes;
    std::string bits;
};

TEST(HiScoa, LiteralCoding) {
    Raster distinct;
    for (uint8_t b = 1; b <= 17; ++b) distinct.push_back(b);
    Raster dropped = distinct;
    dropped.push_back(0x01);
    Raster kept = distinct;
    kept.push_back(0x02);
    std::string seventeen;
    for (int b = 1; b <= 17; ++b) {
        seventeen += "1101 ";
        for (int bit = 7; bit >= 0; --bit) seventeen += ((b >> bit) & 1) ? '1' : '0';
        seventeen += ' ';
    }
    const LiteralCase cases[] = {
        {"seed index 0", {0xDE}, "10 1111"},
        {"seed index 2", {0xBE}, "10 1101"},
        {"seed index 3", {0xEF}, "10 1100"},
        {"FF is first at index 7", {0xFF}, "10 1000"},
        {"new byte", {0x01}, "1101 00000001"},
        {"new zero byte", {0x00}, "11111101"},
        {"a new byte goes to the front", {0x01, 0x02, 0x01}, "1101 00000001 1101 00000010 10 1110"},
        {"a new zero goes to the front", {0x00, 0x01, 0x00}, "11111101 1101 00000001 10 1110"},
        {"a found byte moves to the front", {0xAD, 0xDE}, "10 1110 10 1110"},
        {"the oldest of 16 falls out", dropped, seventeen + "1101 00000001"},
        {"the 16th newest stays at index 15", kept, seventeen + "10 0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto params = HiScoaParams::standard(static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(HiScoa::encodeBand(c.bytes, params, 0), bandBits(c.bits));
    }
}

TEST(HiScoa, OneByteCopyOnlyWhenCheaperThanTheLiteral) {
    // The second 7A: a slot-2 copy costs 4 + 2 bits, the cached literal 6: the tie goes to the literal.
    EXPECT_EQ(HiScoa::encodeBand(Raster{0x7A, 0x7A}, HiScoaParams::standard(2), 0), bandBits("1101 01111010 10 1111"));
    // With slot 0 on distance 1 the copy costs 1 + 2 bits and wins.
    EXPECT_EQ(HiScoa::encodeBand(Raster{0x7A, 0x7A}, HiScoaParams{-1, -1, 1, 1, 1, 2}, 0),
              bandBits("1101 01111010 0 00"));
    // A byte gone from the cache costs 12 bits, so a one-byte slot-4 copy (6 + 2) wins; slots 2
    // and 4 then exchange distances, which the next new literal does not disturb.
    Raster r;
    for (uint8_t b = 0x01; b <= 0x14; ++b) r.push_back(b);
    const Raster head = r;
    r.push_back(0x01);
    r.push_back(0x15);
    EXPECT_EQ(HiScoa::encodeBand(r, HiScoaParams{0, -7, 1, 128, 20, 22}, 0),
              bandBits(literalBitsOf(head) + "111110 00 1101 00010101"));
}

TEST(HiScoa, SlotsOnEqualDistancesPreferTheLowerSlot) {
    // Slots 2, 3 and 4 all two bytes back: slot 2 takes the run.
    const Raster r{0x31, 0x32, 0x31, 0x32, 0x31, 0x32, 0x31, 0x32};
    EXPECT_EQ(HiScoa::encodeBand(r, HiScoaParams{0, 0, 2, 2, 2, 8}, 0),
              bandBits("1101 00110001 1101 00110010 1110 1001"));
    // Slots 0 and 1 on the same distance: slot 0 (a 1-bit code word).
    EXPECT_EQ(HiScoa::encodeBand(Raster{0x31, 0x32, 0x31, 0x32}, HiScoaParams{0, 0, 9, 9, 9, 2}, 0),
              bandBits("1101 00110001 1101 00110010 0 011"));
}

TEST(HiScoa, EqualGainsGoToTheLowerSlot) {
    // The only tie in gain between different slots: slot 0 running 127 (8 x 127 - 12 - 1) against
    // slot 3 running 128 (8 x 128 - 16 - 5). Line size 200: line 0 repeats every 72 bytes up to its
    // last byte, so at line 1 slot 0 (200 back) runs 127 and slot 3 (128 back) runs 128.
    Raster r(400, 0x71);
    for (size_t i = 0; i < 199; ++i) r[i] = static_cast<uint8_t>(1 + i % 72);
    r[199] = 0x70;
    for (size_t k = 0; k < 127; ++k) r[200 + k] = r[k];
    r[327] = 0x70;
    const Bytes band = HiScoa::encodeBand(r, HiScoaParams::standard(200), 0);
    // Line 0 is 200 new literals (2400 bits, 300 bytes); then slot 0's copy of 127, "0 1111100...".
    const Bytes expected = scrambledBits(literalBitsOf(Raster(r.begin(), r.begin() + 200)) + "01111100");
    ASSERT_GE(band.size(), expected.size());
    EXPECT_EQ(Bytes(band.begin(), band.begin() + static_cast<long>(expected.size())), expected);
}

TEST(HiScoa, SlotSwapsFollowTheWinningSlot) {
    // Line size 128, slot 1 one line up less one byte; slots 2 to 4 unusable (distance 0).
    // Line 1 is line 0 shifted left by one byte: slot 1 copies 127 and slots 0 and 1 exchange.
    // Line 2 repeats line 1, now one line up through slot 1's code word (with no exchange it would
    // be slot 0's).
    Raster r(384);
    for (size_t i = 0; i < 128; ++i) r[i] = static_cast<uint8_t>(i + 1);
    for (size_t i = 0; i < 128; ++i) r[128 + i] = r[(i + 1) % 128];
    for (size_t i = 0; i < 128; ++i) r[256 + i] = r[128 + i];
    EXPECT_EQ(HiScoa::encodeBand(r, HiScoaParams{0, -1, 0, 0, 0, 128}, 0),
              bandBits(literalBitsOf(Raster(r.begin(), r.begin() + 128)) +
                       "1100 111110000000  1101 00000001  11111100 00 1100 111111"));
}

TEST(HiScoa, BandsNeverReachIntoTheBandBefore) {
    // 512 equal lines: both bands are the same stream, each starting with a literal.
    Raster r;
    const Raster line = randomRaster(100, 7);
    for (int i = 0; i < 512; ++i) r.insert(r.end(), line.begin(), line.end());
    const auto params = HiScoaParams::standard(100);
    const Bytes band = HiScoa::encodeBand(std::span(r).first(256 * 100), params, 0);
    EXPECT_EQ(HiScoa::encode(r, 512, params), join({band, band, closingBlock()}));
    // 257 lines: a last band of one line, coded on its own.
    const Bytes lastBand = HiScoa::encodeBand(std::span(r).first(100), params, 0);
    EXPECT_EQ(HiScoa::encode(r, 257, params), join({band, lastBand, closingBlock()}));
}

TEST(HiScoa, BitWriter) {
    HiScoa::BitWriter w;
    w.put(0xFFFFFFFF, 0);
    EXPECT_TRUE(w.finished.empty());
    EXPECT_EQ(w.pending, 0);
    w.put(0b101, 3);
    EXPECT_EQ(w.pending, 3);
    w.put(0xFFFFFF00u | 0b00110, 5); // only the low 5 bits count
    EXPECT_EQ(w.finished, (Bytes{0b10100110}));
    EXPECT_EQ(w.pending, 0);
    w.put(0xDEADBEEF, 32);
    EXPECT_EQ(w.finished, (Bytes{0xA6, 0xDE, 0xAD, 0xBE, 0xEF}));
    w.put(0b1, 1);
    w.padOnesTo32();
    EXPECT_EQ(w.finished.size(), 8u);
    EXPECT_EQ(w.pending, 0);
    EXPECT_EQ(w.finished, (Bytes{0xA6, 0xDE, 0xAD, 0xBE, 0xEF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(w.bytes(0x43), (Bytes{0xE5, 0x9D, 0xEE, 0xFD, 0xAC, 0xBC, 0xBC, 0xBC}));
    EXPECT_EQ(w.bytes(0), w.finished);
    w.padOnesTo32(); // already aligned: nothing more
    EXPECT_EQ(w.finished.size(), 8u);
    HiScoa::BitWriter zeros;
    zeros.put(0, 2);
    zeros.padOnesTo32();
    EXPECT_EQ(zeros.finished, (Bytes{0x3F, 0xFF, 0xFF, 0xFF}));
}

TEST(HiScoa, PageEqualsItsBandsAtAnyThreadCount) {
    const auto params = HiScoaParams::standard(592);
    const Raster r = textRaster(592, 1000, 3);
    Bytes expected;
    for (int64_t first = 0; first < 1000; first += 256) {
        const auto lines = std::min<int64_t>(256, 1000 - first);
        const Bytes band = HiScoa::encodeBand(std::span(r).subspan(first * 592, lines * 592), params, 0);
        expected.insert(expected.end(), band.begin(), band.end());
    }
    expected.insert(expected.end(), {0xBD, 0x3C, 0xBC, 0xBC});
    EXPECT_EQ(HiScoa::encode(r, 1000, params), expected);
    {
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_EQ(HiScoa::encode(r, 1000, params), expected);
    }
    {
        tbb::global_control three(tbb::global_control::max_allowed_parallelism, 3);
        EXPECT_EQ(HiScoa::encode(r, 1000, params), expected);
    }
}

TEST(HiScoa, ReusedBuffersGiveTheSameStreams) {
    HiScoa::Buffers buffers;
    Bytes out;
    const auto wide = HiScoaParams::standard(592);
    const auto narrow = HiScoaParams::standard(408);
    const Raster random = randomRaster(592 * 600, 11);
    const Raster text = textRaster(408, 300, 12);
    const Raster blank = filled(592 * 700, 0);
    struct Step {
        const Raster* raster;
        int64_t lines;
        HiScoaParams params;
    };
    const Step steps[] = {{&random, 600, wide}, {&text, 300, narrow}, {&blank, 700, wide},
                          {&random, 3, wide},   {&blank, 0, wide},    {&random, 600, wide}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.lines);
        HiScoa::encode(*step.raster, step.lines, step.params, buffers, out);
        EXPECT_EQ(out, HiScoa::encode(*step.raster, step.lines, step.params));
    }
}

TEST(HiScoa, OnlyTheGivenLinesAreRead) {
    // The raster may be longer than lines x lineSize; the rest is not part of the page.
    Raster r = filled(592 * 3, 0);
    r.resize(592 * 4, 0xAA);
    EXPECT_EQ(HiScoa::encode(r, 3, HiScoaParams::standard(592)),
              HiScoa::encode(filled(592 * 3, 0), 3, HiScoaParams::standard(592)));
}

} // namespace
} // namespace orlix
