// Every stream the encoder writes must decode, with the independent decoder, to the raster it
// was made from: many rasters of every kind a page produces, from fixed seeds.
#include <gtest/gtest.h>

#include "OrlixCore/Capt/CaptPage.hpp"
#include "OrlixCore/Capt/HiScoa.hpp"
#include "Tests/OrlixCore/Capt/HiScoaTestData.hpp"
#include "Tests/Support/HiScoaDecoder.hpp"

namespace orlix {
namespace {

using namespace hiscoatest;

// Encodes the raster, decodes the result and compares. The raster must hold at least lineSize *
// lines bytes, because the comparison reads that many from it.
void expectRoundTrip(const Raster& raster, size_t lineSize, size_t lines, const char* kind) {
    SCOPED_TRACE(::testing::Message() << kind << ", " << lines << " lines of " << lineSize << " bytes");
    const Bytes stream =
        HiScoa::encode(raster, static_cast<int64_t>(lines), HiScoaParams::standard(static_cast<int64_t>(lineSize)));
    // Blocks are padded to whole four-byte words, so a finished stream has no remainder.
    ASSERT_EQ(stream.size() % 4, 0u);
    try {
        const std::vector<uint8_t> decoded = decodeHiScoa(stream, lineSize, lines);
        ASSERT_EQ(decoded.size(), lineSize * lines);
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), raster.begin())) << "decoded raster differs";
    } catch (const HiScoaDecodeError& e) {
        // Records the failure without ending the test, so the remaining rasters are still tried.
        ADD_FAILURE() << e.what();
    }
}

TEST(HiScoaRoundTrip, EveryKindOfRasterAtEveryPaperWidth) {
    std::vector<size_t> lineSizes{1, 2, 7, 8, 32, 100, 1024};
    for (const CaptPage& page : CaptPage::all()) lineSizes.push_back(static_cast<size_t>(page.lineSize()));
    // Includes the empty page and both sides of 256 lines, so streams just below, at and just
    // above that height are covered.
    const size_t lineCounts[] = {0, 1, 2, 3, 17, 255, 256, 257, 300};
    uint32_t seed = 1;
    for (size_t lineSize : lineSizes) {
        for (size_t lines : lineCounts) {
            const size_t n = lineSize * lines;
            expectRoundTrip(filled(n, 0x00), lineSize, lines, "all zero");
            expectRoundTrip(filled(n, 0xFF), lineSize, lines, "all one");
            // Each generated raster takes the next seed. A new case in the middle therefore
            // changes the content of those after it.
            expectRoundTrip(randomRaster(n, seed++), lineSize, lines, "random");
            expectRoundTrip(sparseRaster(lineSize, lines, 0.01, seed++), lineSize, lines, "sparse");
            expectRoundTrip(textRaster(lineSize, lines, seed++), lineSize, lines, "text-like");
        }
    }
}

TEST(HiScoaRoundTrip, MixedContentAndAwkwardRuns) {
    uint32_t seed = 1000;
    for (int round = 0; round < 40; ++round) {
        std::mt19937 rng(seed++);
        const size_t lineSize = 1 + rng() % 600;
        // May be 0, which gives an empty raster. The stamping loop checks for that, as the
        // remainder by r.size() would otherwise divide by zero.
        const size_t lines = rng() % 301;
        Raster r = textRaster(lineSize, lines, rng());
        // Stamp in random runs, repeats at the slot distances and blocks of noise.
        for (int stamp = 0; stamp < 30 && !r.empty(); ++stamp) {
            const size_t at = rng() % r.size();
            // Up to 2999 bytes, clipped so that the stamp ends within the raster.
            const size_t len = std::min<size_t>(r.size() - at, rng() % 3000);
            const size_t pick = rng() % 4;
            // A distance of lineSize repeats the line above.
            const size_t back = std::array<size_t, 4>{1, 4, 128, lineSize}[rng() % 4];
            for (size_t k = 0; k < len; ++k) {
                // Working upwards in place matters for repeats: with back 1 each byte copies the
                // one just written, which spreads a single value over the whole stamp. Positions
                // with nothing that far back fall through to the last branch, which alternates DE
                // and DF.
                if (pick == 0) r[at + k] = 0xFF;
                else if (pick == 1) r[at + k] = static_cast<uint8_t>(rng());
                else if (pick == 2 && at + k >= back) r[at + k] = r[at + k - back];
                else r[at + k] = static_cast<uint8_t>(0xDE + (k & 1));
            }
        }
        expectRoundTrip(r, lineSize, lines, "mixed");
    }
}

TEST(HiScoaRoundTrip, FullPages) {
    const CaptPage& a4 = CaptPage::A4;
    const size_t ls = static_cast<size_t>(a4.lineSize()), lines = static_cast<size_t>(a4.lines);
    expectRoundTrip(textRaster(ls, lines, 77), ls, lines, "A4 text");
    expectRoundTrip(sparseRaster(ls, lines, 0.3, 78), ls, lines, "A4 grey");
    // A blank page of full size tests very long runs of a single value.
    const CaptPage& legal = CaptPage::Legal;
    expectRoundTrip(filled(static_cast<size_t>(legal.rasterBytes()), 0), static_cast<size_t>(legal.lineSize()),
                    static_cast<size_t>(legal.lines), "Legal blank");
}

} // namespace
} // namespace orlix
