// Stroke weighting: the shapes the rules are meant for, and every row of
// random pages against the plain reference.
#include "OrlixCore/Raster/StrokeWeight.hpp"

#include "RasterReference.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

// A page drawn as text: '#' ink (0), '.' paper (255).
PlacedPage drawn(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and all must be equally
    // long.
    PlacedPage page;
    const auto w = static_cast<int64_t>(rows[0].size()), l = static_cast<int64_t>(rows.size());
    page.page = CaptPage{PaperKind::A4, w, l, w, l, 0, 0};
    for (const auto& r : rows)
        for (char ch : r) page.gray.push_back(ch == '#' ? 0 : 255);
    return page;
}

// Weighs every row of the page and draws the result back as text. A value other than 0 or 255
// becomes '?', so an unexpected gray fails the comparison visibly.
std::vector<std::string> weighed(const PlacedPage& page, int64_t darkness) {
    const Tone tone(darkness, Tone::defaultWhitePoint);
    std::vector<std::string> rows;
    std::vector<uint8_t> out(static_cast<size_t>(page.width()));
    for (int64_t y = 0; y < page.lines(); ++y) {
        StrokeWeight::row(page.gray, page, tone, y, out);
        std::string r;
        for (uint8_t v : out) r += v == 0 ? '#' : v == 255 ? '.' : '?';
        rows.push_back(r);
    }
    return rows;
}

TEST(StrokeWeight, ShapesAtFullStrength) {
    // The reference writes this limit as a plain 32, so the two must change together.
    EXPECT_EQ(StrokeWeight::ink, 32);
    struct Case {
        const char* name;
        int64_t darkness;
        std::vector<std::string> in, out;
    };
    // Darkness 5 and -5 give the highest strength. In the edge case "##..", the first pixel has no
    // left neighbour and ink on its right, so it goes; the second would need ink two to its left,
    // which is off the page, so it stays.
    const std::vector<Case> cases = {
        {"thickening grows every touching paper pixel",
         5,
         {"......", "..#...", "......", "....#."},
         {"..#...", ".###..", "..#.#.", "...###"}},
        {"an isolated pixel stays when thinning", -5, {".....", "..#..", "....."}, {".....", "..#..", "....."}},
        {"a line one pixel thick loses its two ends",
         -5,
         {"............", ".##########.", "............"},
         {"............", "..########..", "............"}},
        {"a run of two loses its left pixel only", -5, {"......", "..##..", "......"}, {"......", "...#..", "......"}},
        {"a vertical run of two loses its top pixel only",
         -5,
         {"...", ".#.", ".#.", "..."},
         {"...", "...", ".#.", "..."}},
        {"runs touching the page's edges keep what an absent neighbour cannot take",
         -5,
         {"##..", "....", "...#", "...#"},
         {".#..", "....", "....", "...#"}},
        {"darkness 0 changes nothing", 0, {"#.#", ".#.", "#.#"}, {"#.#", ".#.", "#.#"}},
    };
    for (const auto& c : cases) EXPECT_EQ(weighed(drawn(c.in), c.darkness), c.out) << c.name;
}

TEST(StrokeWeight, RowsMatchTheReferenceForEveryDarkness) {
    // Widths 33, 65 and 97 end one column into a new 32-wide repeat of the noise table, and
    // heights 35 and 40 pass its 32 rows. The pages one pixel wide or one line high lack
    // neighbours on two opposite sides.
    const std::pair<int64_t, int64_t> sizes[] = {{200, 40}, {256, 35}, {64, 6}, {65, 5}, {97, 4},
                                                 {8, 3},    {1, 7},    {33, 1}, {100, 2}};
    uint32_t seed = 100;
    for (auto [w, l] : sizes) {
        const PlacedPage page = reference::randomPage(w, l, seed++);
        // Longer than the row, with 77 as a marker: the byte just after the row must still hold it
        // after each call.
        std::vector<uint8_t> out(static_cast<size_t>(w) + 5, 77);
        // The buffer is reused from row to row, so a pixel the engine failed to write would show
        // an earlier row's value.
        for (int64_t d = -5; d <= 5; ++d) {
            const Tone tone(d, Tone::defaultWhitePoint);
            for (int64_t y = 0; y < l; ++y) {
                StrokeWeight::row(page.gray, page, tone, y, out);
                const auto expected = reference::weighRow(page.gray, w, l, tone, y);
                // Only the row's own bytes are compared, since the buffer is five longer than the
                // reference's result.
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()))
                    << w << "x" << l << " darkness " << d << " row " << y;
                ASSERT_EQ(out[static_cast<size_t>(w)], 77) << "wrote past the row";
            }
        }
    }
}

// With a white point below the ink limit a pixel can be paper and ink at once;
// the rules still apply literally.
TEST(StrokeWeight, LowWhitePointFollowsTheRules) {
    const PlacedPage page = reference::randomPage(128, 12, 5);
    std::vector<uint8_t> out(128);
    for (int64_t d : {-3, 3}) {
        // With white point 20, grays 20 to 32 are both paper and ink. At darkness 3 a pixel of 25
        // beside another of 25 may turn black, as it is paper touching ink.
        const Tone tone(d, 20);
        for (int64_t y = 0; y < 12; ++y) {
            StrokeWeight::row(page.gray, page, tone, y, out);
            EXPECT_EQ(out, reference::weighRow(page.gray, 128, 12, tone, y)) << d << " " << y;
        }
    }
}

} // namespace
} // namespace orlix
