// What the illustration shows at one moment: every per-mode value and the paper cycle, worked out
// from the mode, the inputs and the time t (seconds since 2001) alone. No state: the same inputs at
// the same t give the same look.
#pragma once

#include <QColor>

#include "App/Theme/StateKinds.hpp"

namespace orlix {

// The periodic helpers, of the time t.
namespace HeroTiming {

// t mod period, never negative.
double phase(double t, double period);
// lo at the start of each period, hi at its middle, back to lo: a smooth swell.
double pulse(double t, double period, double lo, double hi);
// 1 for the first `on` seconds of each period, 0.15 for the rest.
double blink(double t, double period, double on);

} // namespace HeroTiming

struct HeroInputs {
    HeroMode mode = HeroMode::ready;
    QColor accent;        // the state's colour
    bool usb = false;     // the printer is plugged in
    bool usbFlow = false; // data flows to it
};

struct HeroLook {
    double glowOpacity = 1;
    double lightLevel = 1;
    QColor lightColor;
    double haloOpacity = 0.6;
    double bodyOpacity = 1;
    double badgeOpacity = 1;
    QColor glowColor;        // of the glow
    QColor badgeColor;       // of the badge's disc
    double feedOffset = 0;   // how far the page in the feeder dips
    double sheetOffset = 0;  // how far the printed sheet still has to come out (negative: not yet out)
    double sheetOpacity = 0; // 0: no printed sheet is drawn
    QColor usbColor;         // the USB mark's colour, its opacity included

    static HeroLook at(const HeroInputs& in, double t);
};

} // namespace orlix
