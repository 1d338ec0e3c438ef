// The table of per-mode values and the paper cycle of printing (a 2.6-second cycle: the feeder page
// dips and rises, the printed sheet eases out of the slot, then fades).
#include "App/PrinterHero/HeroLook.hpp"

#include <cmath>
#include <numbers>

#include "App/Theme/Zavren.hpp"

namespace orlix {

namespace HeroTiming {

// fmod keeps the sign of t, so a negative remainder is lifted by one period: phase(-1, 2.6) takes
// -1 and gives 1.6. A period of zero would give NaN.
double phase(double t, double period) {
    const double r = std::fmod(t, period);
    return r < 0 ? r + period : r;
}

// With period 5.2, lo 0.55 and hi 1, t = 1.3 is a quarter period: the cosine is 0 and the result
// is halfway, 0.775.
double pulse(double t, double period, double lo, double hi) {
    return lo + (hi - lo) * (1 - std::cos(2 * std::numbers::pi * phase(t, period) / period)) / 2;
}

double blink(double t, double period, double on) { return phase(t, period) < on ? 1.0 : 0.15; }

} // namespace HeroTiming

namespace {

using HeroTiming::blink;
using HeroTiming::pulse;

const QColor offLight = hexColor(0xFFB8B0BC);

// The two cosine halves of the feeder's dip meet at 5 when g is 0.4, so the page never jumps: g =
// 0.2 on the way down and g = 0.8 on the way up both give 2.5.
void paperCycle(HeroLook& look, double t) {
    const double pi = std::numbers::pi;
    const double g = HeroTiming::phase(t, 2.6);
    if (g < 0.4) look.feedOffset = 5 * (1 - std::cos(pi * g / 0.4)) / 2;
    else if (g < 1.2) look.feedOffset = 5 * (1 + std::cos(pi * (g - 0.4) / 0.8)) / 2;
    else look.feedOffset = 0;
    // A quarter sine starts fast and slows to rest at 1.6. The jump back to -34 in the next cycle
    // comes while the sheet's opacity is 0, from 2.5 to 2.6.
    look.sheetOffset = g < 1.6 ? -34 + 34 * std::sin((g / 1.6) * pi / 2) : 0;
    if (g < 2.1) look.sheetOpacity = 1;
    else if (g < 2.5) look.sheetOpacity = 1 - (g - 2.1) / 0.4;
    else look.sheetOpacity = 0;
}

} // namespace

// Fields a mode does not set keep the defaults of HeroLook.
HeroLook HeroLook::at(const HeroInputs& in, double t) {
    HeroLook look;
    look.lightColor = in.accent;
    look.glowColor = in.accent;
    look.badgeColor = in.accent;
    switch (in.mode) {
    case HeroMode::ready:
        look.glowOpacity = pulse(t, 5.2, 0.55, 1);
        look.lightColor = Zavren::good;
        break;
    case HeroMode::receiving:
        look.glowOpacity = pulse(t, 2.8, 0.6, 1);
        look.lightLevel = blink(t, 0.7, 0.35);
        break;
    case HeroMode::printing:
        look.glowOpacity = pulse(t, 2.8, 0.6, 1);
        look.lightLevel = blink(t, 1.2, 0.6);
        paperCycle(look, t);
        break;
    case HeroMode::waiting:
        look.glowOpacity = pulse(t, 2.4, 0.5, 0.9);
        look.lightLevel = pulse(t, 4, 0.35, 1);
        break;
    case HeroMode::attention:
    case HeroMode::error:
        look.lightLevel = blink(t, 1, 0.5);
        // Taken from the light's level so that both blink together: 0.6 when lit, 0.09 when dim.
        look.haloOpacity = 0.6 * look.lightLevel;
        look.badgeOpacity = pulse(t, 1.8, 0.55, 1);
        break;
    case HeroMode::offline:
        look.lightColor = offLight;
        look.haloOpacity = 0;
        look.bodyOpacity = 0.45;
        look.glowColor = Zavren::gray;
        look.badgeColor = Zavren::gray;
        break;
    }
    if (in.usb) look.usbColor = withOpacity(Zavren::deep, in.usbFlow ? blink(t, 1, 0.5) : 1.0);
    else look.usbColor = withOpacity(offLight, 0.35);
    return look;
}

} // namespace orlix
