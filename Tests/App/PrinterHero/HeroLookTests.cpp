// The illustration's per-mode values and paper cycle at pinned moments: each row names the mode, the
// phase within the period that matters and what must show then.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "App/PrinterHero/HeroLook.hpp"
#include "App/Theme/Zavren.hpp"

using namespace orlix;

namespace {

// The start of 2001: the phase of every period is 0 there, exactly.
constexpr double base = 0;

// One pinned moment and the values expected then. Rows fill the fields by position, so adding or
// reordering a field shifts the meaning of every row.
struct Row {
    const char* what;
    HeroMode mode;
    double at; // seconds after `base` (may be negative, before it)
    // An empty value means the row does not check that field, while 0 is a real expectation: `{}`
    // for the sheet offset passes whatever comes back, but 0 for the feed must match.
    std::optional<double> glow, light, halo, body, badge, feed, sheetOffset, sheetOpacity;
};

} // namespace

TEST(HeroLook, PerModeValuesAtPinnedMoments) {
    // The row at -0.2 s guards the wrap of negative times: with a 0.7 s blink the phase must be
    // -0.2 + 0.7 = 0.5, so the light is at 0.15 just as in the row at 0.5. A plain remainder would
    // keep -0.2. The halo dims with the light in attention alone, 0.6 * 0.15 = 0.09; receiving and
    // printing keep it at 0.6 while their light is at 0.15.
    const Row rows[] = {
        {"ready at the start of its 5.2 s swell", HeroMode::ready, 0, 0.55, 1.0, 0.6, 1.0, 1.0, 0, {}, 0},
        {"ready half a swell later", HeroMode::ready, 2.6, 1.0, 1.0, 0.6, 1.0, 1.0, 0, {}, 0},
        {"receiving late in its 0.7 s blink", HeroMode::receiving, 0.5, {}, 0.15, 0.6, 1, 1, 0, {}, 0},
        {"receiving early in its blink", HeroMode::receiving, 0.2, {}, 1.0, {}, {}, {}, {}, {}, {}},
        {"receiving before 2001: the phase stays non-negative",
         HeroMode::receiving,
         -0.2,
         {},
         0.15,
         {},
         {},
         {},
         {},
         {},
         {}},
        {"printing at g 0.8: sheet partly out, feeder half down",
         HeroMode::printing,
         0.8,
         {},
         0.15,
         0.6,
         1,
         1,
         2.5,
         -9.9584,
         1.0},
        {"printing at g 0.4: feeder at its lowest", HeroMode::printing, 0.4, {}, 1.0, {}, {}, {}, 5.0, {}, 1.0},
        {"printing at g 0: sheet all inside", HeroMode::printing, 0, 0.6, 1.0, {}, {}, {}, 0.0, -34.0, 1.0},
        {"printing at g 2.3: sheet out, half faded", HeroMode::printing, 2.3, {}, {}, {}, {}, {}, 0.0, 0.0, 0.5},
        {"printing at g 2.55: no sheet", HeroMode::printing, 2.55, {}, {}, {}, {}, {}, 0.0, 0.0, 0.0},
        {"waiting at the start of both swells", HeroMode::waiting, 0, 0.5, 0.35, 0.6, 1, 1, 0, {}, 0},
        {"waiting two seconds in", HeroMode::waiting, 2.0, {}, 1.0, {}, {}, {}, {}, {}, {}},
        {"attention: light on in the first half second", HeroMode::attention, 0.3, 1.0, 1.0, 0.6, 1, {}, 0, {}, 0},
        {"attention: light off, and its halo with it", HeroMode::attention, 0.7, 1.0, 0.15, 0.09, 1, {}, 0, {}, 0},
        {"attention: badge full half a breath in", HeroMode::attention, 0.9, {}, {}, {}, {}, 1.0, {}, {}, {}},
        {"error: badge at its faintest at the period's start", HeroMode::error, 0, 1.0, 1.0, 0.6, 1, 0.55, 0, {}, 0},
        {"offline: faint body, no halo, steady", HeroMode::offline, 0.3, 1.0, 1.0, 0.0, 0.45, 1.0, 0, {}, 0},
    };
    for (const auto& row : rows) {
        // USB is plugged in with no data flowing in every row, so the light's blink while
        // receiving or printing must come from the mode and the time, not from the flow flag.
        const HeroLook look = HeroLook::at({row.mode, Zavren::purple, true, false}, base + row.at);
        // Expects rather than asserts, so one run reports every field that is off, each with its
        // row and name.
        const auto near = [&](const char* field, const std::optional<double>& want, double got) {
            if (want) {
                EXPECT_NEAR(got, *want, 1e-3) << row.what << ": " << field;
            }
        };
        near("glow", row.glow, look.glowOpacity);
        near("light", row.light, look.lightLevel);
        near("halo", row.halo, look.haloOpacity);
        near("body", row.body, look.bodyOpacity);
        near("badge", row.badge, look.badgeOpacity);
        near("feed", row.feed, look.feedOffset);
        // Only the printing rows may pin the offset; in the other modes the sheet is invisible and
        // its place does not matter.
        near("sheet offset", row.sheetOffset, look.sheetOffset);
        near("sheet opacity", row.sheetOpacity, look.sheetOpacity);
    }
}

// Colours are compared whole, alpha included, so they must come back as the plain theme colours:
// at this moment ready's glow has opacity 0.55, which belongs in glowOpacity and not in glowColor.
TEST(HeroLook, ColoursOfTheGlowLightAndBadgeByMode) {
    struct ColourRow {
        HeroMode mode;
        QColor accent;
        QColor glow, light, badge;
    };
    const QColor offLight = hexColor(0xFFB8B0BC);
    // A row tells the accent from a fixed colour only where the two differ. Ready with a red
    // accent shows that glow and badge follow the accent and the light does not; offline with the
    // same accent shows that nothing follows it.
    const ColourRow rows[] = {
        {HeroMode::ready, Zavren::good, Zavren::good, Zavren::good, Zavren::good},
        {HeroMode::ready, Zavren::bad, Zavren::bad, Zavren::good, Zavren::bad}, // the light is always green
        {HeroMode::printing, Zavren::purple, Zavren::purple, Zavren::purple, Zavren::purple},
        {HeroMode::error, Zavren::bad, Zavren::bad, Zavren::bad, Zavren::bad},
        {HeroMode::offline, Zavren::bad, Zavren::gray, offLight, Zavren::gray}, // whatever the accent
    };
    for (const auto& row : rows) {
        const HeroLook look = HeroLook::at({row.mode, row.accent, false, false}, base);
        EXPECT_EQ(look.glowColor, row.glow) << static_cast<int>(row.mode);
        EXPECT_EQ(look.lightColor, row.light) << static_cast<int>(row.mode);
        EXPECT_EQ(look.badgeColor, row.badge) << static_cast<int>(row.mode);
    }
}

TEST(HeroLook, OnlyPrintingMovesPaper) {
    // The modes are listed by hand, so a new one is covered only once it is added here.
    for (HeroMode mode : {HeroMode::ready, HeroMode::receiving, HeroMode::waiting, HeroMode::attention, HeroMode::error,
                          HeroMode::offline}) {
        // Moments at which printing does show paper: at 0.8 its feeder is 2.5 down and its sheet
        // partly out.
        for (double at : {0.2, 0.8, 2.0}) {
            // Plugged in and flowing, so that moving data alone is shown not to move paper.
            const HeroLook look = HeroLook::at({mode, Zavren::purple, true, true}, base + at);
            EXPECT_EQ(look.feedOffset, 0) << static_cast<int>(mode);
            EXPECT_EQ(look.sheetOpacity, 0) << static_cast<int>(mode);
        }
    }
}

// Flow counts only when the mark is plugged in. The steady row is taken at 0.7 because a blinking
// mark would be down to 0.15 then, so 1.0 there proves it does not blink.
TEST(HeroLook, UsbMarkByPresenceAndFlow) {
    struct UsbRow {
        const char* what;
        bool usb, flow;
        double at;
        // The top byte is FF in every row because QColor::rgb() reports full alpha whatever the
        // colour's own; the opacity is checked apart.
        QRgb rgb;
        double opacity;
    };
    const UsbRow rows[] = {
        {"unplugged, even with flow", false, true, 0.2, 0xFFB8B0BC, 0.35},
        {"unplugged", false, false, 0.7, 0xFFB8B0BC, 0.35},
        {"plugged, no flow: steady", true, false, 0.7, 0xFF5E185B, 1.0},
        {"plugged, flowing, first half second", true, true, 0.2, 0xFF5E185B, 1.0},
        {"plugged, flowing, second half second", true, true, 0.7, 0xFF5E185B, 0.15},
    };
    for (const auto& row : rows) {
        const QColor c = HeroLook::at({HeroMode::printing, Zavren::purple, row.usb, row.flow}, base + row.at).usbColor;
        EXPECT_EQ(c.rgb(), row.rgb) << row.what;
        // The tolerance leaves room for alpha kept in 8 bits: 0.35 would become 89 / 255, about
        // 0.349.
        EXPECT_NEAR(c.alphaF(), row.opacity, 0.01) << row.what;
    }
}
