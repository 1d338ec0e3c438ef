// The drawn tray icon at both sizes: the tile, the letter, the state dot with its white ring, and
// the bell dot only while notices are unseen; pixels are read where the geometry puts each part.
#include <gtest/gtest.h>

#include <QPixmap>

#include "App/Shell/TrayIcon.hpp"
#include "App/Shell/TrayLook.hpp"
#include "App/Theme/StateLooks.hpp"
#include "TestApp.hpp"

using namespace orlix;

namespace {

// A point given in the icon's own units (origin top left, after the flip), read at `pixels`.
QColor at(const QImage& image, double x, double y) {
    const double k = image.width() / double(TrayIcon::points);
    return image.pixelColor(int(x * k), int(y * k));
}

::testing::AssertionResult near(const QColor& got, const QColor& want, int tolerance = 2) {
    const bool ok = std::abs(got.red() - want.red()) <= tolerance &&
        std::abs(got.green() - want.green()) <= tolerance && std::abs(got.blue() - want.blue()) <= tolerance &&
        std::abs(got.alpha() - want.alpha()) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name(QColor::HexArgb).toStdString() << ", want "
                                         << want.name(QColor::HexArgb).toStdString();
}

bool whiteish(const QColor& c) { return c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200; }

class TrayIconTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { test::app(); }
};

} // namespace

TEST_P(TrayIconTest, PartsSitWhereTheGeometryPutsThemWithYFlipped) {
    const int pixels = GetParam();
    const QColor dot = StateLooks::tray(HeroKind::error);
    const QImage withBell = TrayIcon::render(pixels, dot, true);
    const QImage noBell = TrayIcon::render(pixels, dot, false);
    ASSERT_EQ(withBell.size(), QSize(pixels, pixels));

    // Outside the 16 x 16 tile at (1, 1) nothing is drawn; the tile's rounded corners stay clear.
    EXPECT_EQ(at(withBell, 0.2, 0.2).alpha(), 0);
    EXPECT_EQ(at(withBell, 0.2, 17.5).alpha(), 0);
    EXPECT_EQ(at(withBell, 1.2, 1.2).alpha(), 0) << "the corner radius leaves the tile's corner open";
    // The tile left of the letter.
    EXPECT_TRUE(near(at(withBell, 2.5, 9.5), TrayIcon::tile));

    // The state dot: bottom right in the icon's own units (11, 1), so its centre is 18 - 1 - 3.5 from the top.
    EXPECT_TRUE(near(at(withBell, 14.6, 13.6), dot));
    EXPECT_TRUE(near(at(noBell, 14.6, 13.6), dot));
    // The bell dot: (11, 10), so its centre is 18 - 10 - 3.5 from the top; the tile shows there without it.
    EXPECT_TRUE(near(at(withBell, 14.6, 4.6), TrayIcon::bellDot));
    EXPECT_TRUE(near(at(noBell, 14.6, 4.6), TrayIcon::tile));

    // The letter: white pixels near the middle, left of centre by the one-point shift.
    bool letter = false;
    for (double y = 7; y <= 11; y += 0.25)
        for (double x = 6; x <= 10; x += 0.25) letter = letter || whiteish(at(noBell, x, y));
    EXPECT_TRUE(letter);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, TrayIconTest, ::testing::Values(18, 36),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Pixels";
                         });

TEST(TrayIcon, TheDotsAreRingedInWhite) {
    test::app();
    const QImage image = TrayIcon::render(36, StateLooks::tray(HeroKind::ready), true);
    // At 36 pixels the one-point ring is two pixels wide, between 3 and 4 points from each centre.
    EXPECT_TRUE(whiteish(at(image, 14.6, 13.5 - 3.5))); // above the state dot's centre
    EXPECT_TRUE(whiteish(at(image, 14.6 - 3.5, 13.6))); // left of it
    EXPECT_TRUE(whiteish(at(image, 14.6, 4.5 + 3.5)));  // below the bell dot's centre
}

TEST(TrayIcon, TheIconCarriesBothSizes) {
    test::app();
    const QIcon icon = TrayIcon::image(StateLooks::tray(HeroKind::ready), false);
    const auto sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(18, 18)));
    EXPECT_TRUE(sizes.contains(QSize(36, 36)));
}

TEST(TrayLook, DotColourFollowsTheStateKind) {
    struct Case {
        HeroKind kind;
        QColor want;
    };
    const Case cases[] = {
        {HeroKind::ready, QColor::fromRgbF(0.18f, 0.62f, 0.27f)},
        {HeroKind::receiving, QColor::fromRgbF(0.17f, 0.42f, 0.69f)},
        {HeroKind::printing, QColor::fromRgbF(0.17f, 0.42f, 0.69f)},
        {HeroKind::waiting, QColor::fromRgbF(0.17f, 0.42f, 0.69f)},
        {HeroKind::attention, QColor::fromRgbF(0.91f, 0.54f, 0.10f)},
        {HeroKind::error, QColor::fromRgbF(0.75f, 0.22f, 0.17f)},
        {HeroKind::offline, QColor::fromRgbF(0.55f, 0.55f, 0.55f)},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(StateLooks::tray(c.kind), c.want, 0)) << int(c.kind);
}
