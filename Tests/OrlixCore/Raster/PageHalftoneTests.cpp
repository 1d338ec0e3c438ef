// The halftone: the stated cases, the fast engine against the plain reference
// for every step and darkness, and the reuse and threading guarantees.
#include "OrlixCore/Raster/PageHalftone.hpp"

#include "RasterReference.hpp"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <bit>

namespace orlix {
namespace {

// Gray pages are turned into one-bit rasters here and checked in two ways: against results worked
// out by hand from the threshold matrix, and byte for byte against a slow reference. A page's gray
// values first pass through the tone curve, then a pixel or cell becomes a dot where its matrix
// threshold is at least the toned value; darkness then changes the dots. The one-shot call and the
// reusable object, which needs a load before its bits are asked for, must give the same raster.
PlacedPage uniform(const CaptPage& paper, uint8_t value) {
    PlacedPage page;
    page.page = paper;
    page.gray.assign(static_cast<size_t>(paper.widthPx * paper.lines), value);
    return page;
}

// The gray value that this tone maps to `toned`.
uint8_t grayFor(const Tone& tone, int toned) {
    // Searching the curve backwards lets a test state the toned value it needs without knowing the
    // curve. If several grays map to it, the lowest is returned.
    for (int v = 0; v < 256; ++v)
        if (tone.curve[v] == toned) return static_cast<uint8_t>(v);
    // This marks the test as failed but does not stop it, so the caller goes on with gray 0 and
    // later failures may only be consequences.
    ADD_FAILURE() << "no gray value tones to " << toned;
    return 0;
}

// The leftmost pixel is the highest bit of its byte, and a set bit is a dot. Pixel 10 is in byte 1
// and is shifted down by 7 - 2 = 5.
bool bitAt(const std::vector<uint8_t>& raster, int64_t lineSize, int64_t y, int64_t x) {
    return (raster[static_cast<size_t>(y * lineSize + x / 8)] >> (7 - x % 8)) & 1;
}

// Other tests pick steps by index, such as 0 for single pixels and 2 and 3 for cells of 4, so the
// order matters as much as the contents. The last two steps differ only in the whole flag, which
// equality must therefore compare.
TEST(Coarseness, Ladder) {
    ASSERT_EQ(Coarseness::ladder.size(), 4u);
    EXPECT_EQ(Coarseness::ladder[0], (Coarseness{1, false}));
    EXPECT_EQ(Coarseness::ladder[1], (Coarseness{2, false}));
    EXPECT_EQ(Coarseness::ladder[2], (Coarseness{4, false}));
    EXPECT_EQ(Coarseness::ladder[3], (Coarseness{4, true}));
    EXPECT_NE((Coarseness{4, true}), (Coarseness{4, false}));
}

TEST(PageHalftone, WhitePagesHaveNoDotsAndBlackPagesOnlyDots) {
    const CaptPage paper = CaptPage::A5; // 4722 lines: cell 4 leaves a last cell row of 2
    const PlacedPage white = uniform(paper, 255), black = uniform(paper, 0);
    for (int64_t d = -5; d <= 5; ++d) {
        const Tone tone(d, Tone::defaultWhitePoint);
        for (const auto& step : Coarseness::ladder) {
            const auto w = PageHalftone::bits(white, tone, step);
            const auto b = PageHalftone::bits(black, tone, step);
            ASSERT_EQ(w.size(), static_cast<size_t>(paper.rasterBytes()));
            ASSERT_EQ(b.size(), static_cast<size_t>(paper.rasterBytes()));
            EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](uint8_t v) { return v == 0; }))
                << d << " cell " << step.cell;
            // Without thinning every bit must be set, the short last cell row included. Negative
            // darkness needs the looser check below.
            if (d >= 0) {
                EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0xFF; }))
                    << d << " cell " << step.cell;
                continue;
            }
            // Thinning counts the absent neighbours beyond the page as paper, so
            // it may open the outermost pixels of a black page; only they.
            const int64_t lineSize = paper.lineSize(), k = step.cell;
            for (int64_t y = 0; y < paper.lines; ++y)
                for (int64_t x = 0; x < paper.widthPx; ++x) {
                    const bool nearEdge = y < k || y >= (paper.lines - 1) / k * k || x < k || x >= paper.widthPx - k;
                    if (!nearEdge) {
                        ASSERT_TRUE(bitAt(b, lineSize, y, x)) << d << " cell " << k << " " << y << "," << x;
                    }
                }
            if (k == 1 && d <= -3) {
                EXPECT_FALSE(bitAt(b, lineSize, 0, 0)) << "matrix value 143 is within the reach of darkness " << d;
            }
        }
    }
}

// Toned 128 makes a dot at thresholds 128 to 254. Those are 127 values occurring four times each
// in the 32 x 32 matrix, plus a fifth 191: 127 x 4 + 1 = 509. The page holds 4 x 3 whole tiles, so
// equal counts also show that the matrix repeats without a shift.
TEST(PageHalftone, MidGrayGives509DotsInEveryBlock) {
    const Tone tone(0, Tone::defaultWhitePoint);
    const PlacedPage page = uniform(CaptPage{PaperKind::A4, 128, 96, 128, 96, 0, 0}, grayFor(tone, 128));
    const auto raster = PageHalftone::bits(page, tone, Coarseness::ladder[0]);
    for (int64_t by = 0; by < 3; ++by)
        for (int64_t bx = 0; bx < 4; ++bx) {
            int dots = 0;
            // Here x counts bytes, not pixels: a tile is 4 bytes wide and a line of 128 pixels
            // takes 16.
            for (int64_t y = 0; y < 32; ++y)
                for (int64_t x = 0; x < 4; ++x)
                    dots += std::popcount(raster[static_cast<size_t>((by * 32 + y) * 16 + bx * 4 + x)]);
            EXPECT_EQ(dots, 509) << by << "," << bx;
        }
}

TEST(PageHalftone, CellKeepsPureBlackAndWhiteUnlessWhole) {
    // Cell 0 (threshold 143) and cell 2 (threshold 64) both hold toned 0, 255,
    // 100, 100: mean 113, so cell 0 is a dot and cell 2 is not.
    const Tone tone(0, Tone::defaultWhitePoint);
    const uint8_t g100 = grayFor(tone, 100);
    PlacedPage page = uniform(CaptPage{PaperKind::A4, 8, 2, 8, 2, 0, 0}, 255);
    // Pixel c * 2 is the left one of cell c, and adding 8, the page width, reaches the cell's
    // second line.
    for (int64_t c : {0, 2}) {
        page.gray[static_cast<size_t>(c * 2)] = 0;
        page.gray[static_cast<size_t>(c * 2 + 1)] = 255;
        page.gray[static_cast<size_t>(8 + c * 2)] = g100;
        page.gray[static_cast<size_t>(8 + c * 2 + 1)] = g100;
    }
    struct Case {
        Coarseness step;
        uint8_t line0, line1;
    };
    // Pixels 0..3 are cell 0 and the white cell 1; 4..7 cell 2 and cell 3.
    const Case cases[] = {
        {{2, false}, 0b1000'1000, 0b1100'0000},
        {{2, true}, 0b1100'0000, 0b1100'0000},
    };
    // Without whole, toned 0 and 255 keep their own dot or blank and only the two 100s follow the
    // cell. Cell 0 thus gives 10 over 11, and cell 2 gives 10 over 00. With whole, all four pixels
    // follow the cell: cell 0 is filled and cell 2 is empty, black pixel included.
    for (const auto& c : cases) {
        const auto raster = PageHalftone::bits(page, tone, c.step);
        EXPECT_EQ(raster[0], c.line0) << "whole " << c.step.whole;
        EXPECT_EQ(raster[1], c.line1) << "whole " << c.step.whole;
        EXPECT_EQ(raster, reference::bits(page, tone, c.step));
    }
}

TEST(PageHalftone, ShortLastCellRowAveragesItsOwnLines) {
    // Six lines at cell 4: the second cell row has two lines. Toned 100 over it
    // gives mean 100, not 50.
    const Tone tone(0, Tone::defaultWhitePoint);
    PlacedPage page = uniform(CaptPage{PaperKind::A4, 128, 6, 128, 6, 0, 0}, grayFor(tone, 100));
    for (const auto& step : {Coarseness::ladder[2], Coarseness::ladder[3]}) {
        const auto raster = PageHalftone::bits(page, tone, step);
        for (int64_t c = 0; c < 32; ++c) {
            // The second cell row reads matrix row 1, one threshold per cell. Cell 4 has threshold
            // 89, which is no dot at mean 100 but would be one at 50, so dividing by a full cell's
            // 16 pixels would show up here.
            const bool expected = BlueNoise::table[static_cast<size_t>(32 + c)] >= 100;
            for (int64_t y = 4; y < 6; ++y)
                for (int64_t x = c * 4; x < c * 4 + 4; ++x) ASSERT_EQ(bitAt(raster, 16, y, x), expected) << c;
        }
    }
}

TEST(PageHalftone, MatchesTheReferenceForEveryStepAndDarkness) {
    // Widths: multiples of 32, with 8-, 16- and 24-pixel tails, and narrower
    // than one block; line counts that leave short cell rows.
    const std::pair<int64_t, int64_t> sizes[] = {{256, 70}, {200, 67}, {104, 33}, {328, 41}, {8, 5}, {24, 1}, {64, 3}};
    // Each size gets its own seed, so the pages differ but a failure can be repeated.
    uint32_t seed = 1;
    for (auto [w, l] : sizes) {
        const PlacedPage page = reference::randomPage(w, l, seed++);
        for (int64_t d = -5; d <= 5; ++d) {
            const Tone tone(d, Tone::defaultWhitePoint);
            for (const auto& step : Coarseness::ladder)
                ASSERT_EQ(PageHalftone::bits(page, tone, step), reference::bits(page, tone, step))
                    << w << "x" << l << " darkness " << d << " cell " << step.cell << " whole " << step.whole;
        }
    }
}

// The curve is an open table that can be changed after construction, so the fast engine may not
// assume that it rises or that it reaches both ends. Changing it leaves the stored darkness as it
// was.
TEST(PageHalftone, OtherWhitePointsAndHandMadeCurvesMatchTheReference) {
    const PlacedPage page = reference::randomPage(160, 45, 77);
    Tone falling(2, 200);
    for (int i = 0; i < 256; ++i) falling.curve[i] = static_cast<uint8_t>(255 - i); // a curve that falls
    Tone raised(0, 247);
    raised.curve[0] = 3; // a curve that never reaches 0
    Tone capped(-1, 247);
    for (auto& v : capped.curve) v = std::min<uint8_t>(v, 250); // never reaches white
    for (const Tone& tone : {Tone(-4, 30), Tone(3, 255), Tone(-2, 2), falling, raised, capped})
        for (const auto& step : Coarseness::ladder)
            ASSERT_EQ(PageHalftone::bits(page, tone, step), reference::bits(page, tone, step))
                << "white point " << tone.whitePoint << " darkness " << tone.darkness << " cell " << step.cell;
}

TEST(Halftoner, ReusedAcrossPagesAndStepsGivesTheSameRasters) {
    const PlacedPage a = reference::randomPage(256, 90, 11), b = reference::randomPage(256, 90, 12);
    Halftoner halftoner;
    // 256 pixels make 32 bytes a line, for 90 lines. The buffer is never cleared between calls, so
    // bits that a call fails to write would show as leftovers of the previous raster.
    std::vector<uint8_t> out(static_cast<size_t>(90 * 32));
    struct Load {
        const PlacedPage* page;
        int64_t darkness;
    };
    // The order changes one thing at a time at first: the page at the same darkness, then the
    // darkness from 3 to -2 on the same page. Anything kept from the earlier load would give a
    // wrong raster.
    for (const Load& l : {Load{&a, 3}, Load{&b, 3}, Load{&b, -2}, Load{&a, 0}, Load{&b, 5}}) {
        const Tone tone(l.darkness, Tone::defaultWhitePoint);
        halftoner.load(*l.page, tone);
        // Coarse first, then fine, then coarse again: the weighted rows made by
        // the first call serve the others.
        for (size_t s : {2u, 0u, 3u, 1u}) {
            halftoner.bits(Coarseness::ladder[s], out);
            ASSERT_EQ(out, reference::bits(*l.page, tone, Coarseness::ladder[s]))
                << "darkness " << l.darkness << " step " << s;
        }
    }
}

TEST(PageHalftone, OutputDoesNotDependOnTheNumberOfThreads) {
    PlacedPage page = reference::randomPage(CaptPage::A4.widthPx, 2000, 3);
    // The random page describes only 2000 lines, so it is renamed to A4 and its gray filled up
    // with 128 to the full line count. The random rows stay in place because the width is the
    // same.
    page.page = CaptPage::A4;
    page.gray.resize(static_cast<size_t>(CaptPage::A4.widthPx * CaptPage::A4.lines), 128);
    for (int64_t d : {0, 3, -3}) {
        const Tone tone(d, Tone::defaultWhitePoint);
        for (const auto& step : Coarseness::ladder) {
            std::vector<uint8_t> one;
            // An arena of one keeps the work on the calling thread, which gives the serial result
            // to compare with. Execute returns only when the work is done, so the raster is
            // complete.
            tbb::task_arena(1).execute([&] { one = PageHalftone::bits(page, tone, step); });
            std::vector<uint8_t> many;
            tbb::task_arena(8).execute([&] { many = PageHalftone::bits(page, tone, step); });
            ASSERT_EQ(one, many) << d << " cell " << step.cell;
        }
    }
}

TEST(PageHalftoneDeathTest, WidthMustSuitTheCell) {
    const Tone tone(0, Tone::defaultWhitePoint);
    const PlacedPage page = uniform(CaptPage{PaperKind::A4, 12, 4, 12, 4, 0, 0}, 128);
    EXPECT_DEATH(PageHalftone::bits(page, tone, Coarseness{1, false}), "");
    // 24 pixels are whole bytes, unlike 12, and that width is accepted at every step of the
    // ladder. These two deaths therefore come from the cell: 16 does not divide 24, and 0 cannot
    // divide anything.
    const PlacedPage page24 = uniform(CaptPage{PaperKind::A4, 24, 4, 24, 4, 0, 0}, 128);
    EXPECT_DEATH(PageHalftone::bits(page24, tone, Coarseness{16, false}), "");
    EXPECT_DEATH(PageHalftone::bits(page24, tone, Coarseness{0, false}), "");
}

} // namespace
} // namespace orlix
