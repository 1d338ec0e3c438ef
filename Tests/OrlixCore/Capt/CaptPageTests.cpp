// Paper geometry: the fixed table, matching a page size, and the page-parameter packet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "OrlixCore/Capt/CaptPage.hpp"

namespace orlix {
namespace {

// Expected results for one paper. They hang together: A4 has 592 bytes a line and 6776 lines,
// which makes 4011392 raster bytes.
struct GeometryRow {
    PaperKind kind;
    int64_t lineSize, rasterBytes, originXPx, originYPx;
};

TEST(CaptPage, DerivedValuesOfEveryPaper) {
    const GeometryRow rows[] = {
        {PaperKind::A4, 592, 4011392, 112, 119},    {PaperKind::A5, 408, 1926576, 116, 119},
        {PaperKind::B5, 508, 2962656, 117, 119},    {PaperKind::Letter, 592, 3766304, 182, 119},
        {PaperKind::Legal, 592, 4831904, 182, 119},
    };
    for (const auto& row : rows) {
        const CaptPage& page = CaptPage::of(row.kind);
        SCOPED_TRACE(std::string(rawValue(row.kind)));
        EXPECT_EQ(page.paper, row.kind);
        // A line is stored in whole bytes of eight pixels, so a width that isn't a multiple of 8
        // would leave a part of a byte over.
        EXPECT_EQ(page.widthPx % 8, 0);
        EXPECT_LE(page.widthPx, CaptPage::maxWidthPx);
        EXPECT_EQ(page.lineSize(), row.lineSize);
        EXPECT_EQ(page.rasterBytes(), row.rasterBytes);
        EXPECT_EQ(page.originXPx(), row.originXPx);
        EXPECT_EQ(page.originYPx(), row.originYPx);
        // The unprinted height is split evenly above and below: half of 238 is the 119 expected as
        // originYPx in each row.
        EXPECT_EQ(page.paperHeightPx - page.lines, 238);
        EXPECT_EQ(page.hiScoa(), HiScoaParams::standard(row.lineSize));
    }
    EXPECT_EQ(CaptPage::B5.originXPx(), 117);
    EXPECT_EQ(CaptPage::Letter.rasterBytes(), 3766304);
    EXPECT_EQ(CaptPage::dpi, 600);
}

TEST(CaptPage, AllListsThePapersInKindOrder) {
    const auto& all = CaptPage::all();
    // The loop below indexes both lists by the same number, so a difference in length has to stop
    // the test first.
    ASSERT_EQ(all.size(), allPaperKinds.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].paper, allPaperKinds[i]);
    EXPECT_EQ(all[0], CaptPage::A4);
    EXPECT_EQ(all[4], CaptPage::Legal);
    EXPECT_EQ(CaptPage::A4.paperWidthPt, 595.28);
    EXPECT_EQ(CaptPage::A4.paperHeightPt, 841.89);
    EXPECT_NE(CaptPage::A4, CaptPage::Letter);
    // Equality compares the sizes in points exactly: a shift of 0.0000001 makes another page. The
    // tolerance belongs to match alone.
    CaptPage shifted = CaptPage::A4;
    shifted.paperHeightPt = 841.8900001;
    EXPECT_NE(shifted, CaptPage::A4);
}

// The names stand in the order of allPaperKinds, and both directions are checked. Reading back is
// exact: another case, a trailing space or an empty text gives no kind.
TEST(CaptPage, PaperKindRawTexts) {
    const char* names[] = {"A4", "A5", "B5", "Letter", "Legal"};
    // Collects distinct kinds, so a kind listed twice would leave fewer than five here.
    std::unordered_set<PaperKind> seen;
    for (size_t i = 0; i < allPaperKinds.size(); ++i) {
        EXPECT_EQ(rawValue(allPaperKinds[i]), names[i]);
        EXPECT_EQ(paperKindFromRaw(names[i]), allPaperKinds[i]);
        seen.insert(allPaperKinds[i]);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(paperKindFromRaw("Letter"), PaperKind::Letter);
    EXPECT_EQ(paperKindFromRaw("letter"), std::nullopt);
    EXPECT_EQ(paperKindFromRaw("A3"), std::nullopt);
    EXPECT_EQ(paperKindFromRaw(""), std::nullopt);
    EXPECT_EQ(paperKindFromRaw("A4 "), std::nullopt);
}

struct MatchCase {
    const char* name;
    double width, height;
    std::optional<PaperKind> expected;
};

// Each side may be off by up to 3 points, the limit included, in either orientation: 615 by 795 is
// still Letter, 615.5 by 792 is nothing. Comparisons with NaN are false, so a check that only
// rejects differences above 3 would let NaN through.
TEST(CaptPage, MatchTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const MatchCase cases[] = {
        {"A4 portrait", 595.28, 841.89, PaperKind::A4},
        {"A4 landscape", 841.89, 595.28, PaperKind::A4},
        {"Letter", 612, 792, PaperKind::Letter},
        {"Letter, both sides exactly 3 off", 615, 795, PaperKind::Letter},
        {"Letter, short side 3.5 off", 615.5, 792, std::nullopt},
        {"Letter landscape", 792, 612, PaperKind::Letter},
        {"Legal", 612, 1008, PaperKind::Legal},
        {"A5", 419.53, 595.28, PaperKind::A5},
        {"B5", 515.91, 728.5, PaperKind::B5},
        {"A4 rounded to points", 595, 842, PaperKind::A4},
        {"A4 rounded from mm", 595.2756, 841.8898, PaperKind::A4},
        {"zero", 0, 0, std::nullopt},
        {"not a number wide", nan, 841.89, std::nullopt},
        {"not a number high", 595.28, nan, std::nullopt},
        {"both not a number", nan, nan, std::nullopt},
        {"infinite", inf, 595.28, std::nullopt},
        {"square", 1000, 1000, std::nullopt},
        {"negative", -595.28, -841.89, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto page = CaptPage::match(c.width, c.height);
        if (c.expected) {
            // Stops before the empty optional is dereferenced on the next line.
            ASSERT_TRUE(page.has_value());
            EXPECT_EQ(*page, CaptPage::of(*c.expected));
        } else {
            EXPECT_FALSE(page.has_value());
        }
    }
}

TEST(CaptPage, PageParamsOfA4IsTheTemplate) {
    // The bytes are written out here and not taken from CaptPackets::d0a9Template, so a change to
    // the template itself fails this test.
    const Bytes expected{
        0xA9, 0xD0, 0x44, 0x00, 0xA0, 0xD0, 0x2C, 0x00, 0x00, 0x00, 0x31, 0x2A, 0x02, 0x00, 0x00, 0x00, 0x1F,
        0x1F, 0x1F, 0x1F, 0x00, 0x11, 0x04, 0x00, 0x01, 0x01, 0x02, 0x00, 0x01, 0x00, 0x78, 0x00, 0x60, 0x00,
        0x50, 0x02, 0x78, 0x1A, 0x60, 0x13, 0x66, 0x1B, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA4, 0xD0, 0x0C,
        0x00, 0x01, 0x04, 0x01, 0x01, 0x00, 0xF9, 0x80, 0x00, 0xA1, 0xD0, 0x04, 0x00, 0xA2, 0xD0, 0x04, 0x00,
    };
    EXPECT_EQ(CaptPage::A4.pageParams(), expected);
}

TEST(CaptPage, PageParamsCarryEachGeometry) {
    const Bytes a4 = CaptPage::A4.pageParams();
    for (const CaptPage& page : CaptPage::all()) {
        SCOPED_TRACE(std::string(rawValue(page.paper)));
        const Bytes packet = page.pageParams();
        ASSERT_EQ(packet.size(), 68u);
        // Reads a 16-bit value, low byte first. Widening before the shift keeps the sum in the
        // type of the geometry fields.
        auto u16 = [&](size_t at) { return int64_t(packet[at]) | int64_t(packet[at + 1]) << 8; };
        EXPECT_EQ(u16(2), 68);
        EXPECT_EQ(u16(34), page.lineSize());
        EXPECT_EQ(u16(36), page.lines);
        EXPECT_EQ(u16(38), page.paperWidthPx);
        EXPECT_EQ(u16(40), page.paperHeightPx);
        for (size_t i = 0; i < packet.size(); ++i) {
            // Only offsets 34 to 41 may differ between papers. The compression distances at 52 to
            // 59 must therefore come out the same for all of them, although hiScoa() is made from
            // the line size.
            if (i < 34 || i > 41) {
                EXPECT_EQ(packet[i], a4[i]) << "offset " << i;
            }
        }
    }
    const Bytes letter = CaptPage::Letter.pageParams();
    // Literal bytes check the order independently of the lambda above: DA 18 is 0x18DA, Letter's
    // 6362 lines.
    EXPECT_EQ(Bytes(letter.begin() + 34, letter.begin() + 42), (Bytes{0x50, 0x02, 0xDA, 0x18, 0xEC, 0x13, 0xC8, 0x19}));
}

// The stream is kept as given, next to the geometry it was made for.
TEST(CaptPage, PageDataKeepsItsGeometryAndStream) {
    const CaptPageData data(CaptPage::B5, Bytes{0xBD, 0x3C, 0xBC, 0xBC});
    EXPECT_EQ(data.page, CaptPage::B5);
    EXPECT_EQ(data.compressed, (Bytes{0xBD, 0x3C, 0xBC, 0xBC}));
}

} // namespace
} // namespace orlix
