// The kinds of look a rule chooses without Qt, which StateLooks turns into colours: the seven modes of
// the status tab's card and illustration, and the tones of the facts beside the illustration. Plain
// C++, so the status rules name them without a display.
#pragma once

#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix {

enum class HeroMode { ready, receiving, printing, waiting, attention, error, offline };

// The mode that shows a printer's state, case by case (a kind added to the service must be named here).
constexpr HeroMode heroModeOf(HeroKind kind) {
    switch (kind) {
    case HeroKind::ready: return HeroMode::ready;
    case HeroKind::receiving: return HeroMode::receiving;
    case HeroKind::printing: return HeroMode::printing;
    case HeroKind::waiting: return HeroMode::waiting;
    case HeroKind::attention: return HeroMode::attention;
    case HeroKind::error: return HeroMode::error;
    case HeroKind::offline: return HeroMode::offline;
    }
    return HeroMode::offline;
}

// How a fact's value is coloured: as any value, as the printer's name, or by the printer's link (on
// USB, held by another program, not plugged in).
enum class FactTone { plain, name, connected, inUse, unplugged };

} // namespace orlix
