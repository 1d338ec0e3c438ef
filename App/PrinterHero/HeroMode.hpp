// The seven modes of the printer illustration, in the order of the print service's HeroKind, so one
// turns into the other by position.
#pragma once

#include "OrlixCore/Service/PrinterState.hpp"

namespace orlix {

enum class HeroMode { ready, receiving, printing, waiting, attention, error, offline };

inline HeroMode heroModeOf(HeroKind kind) { return static_cast<HeroMode>(static_cast<int>(kind)); }

} // namespace orlix
