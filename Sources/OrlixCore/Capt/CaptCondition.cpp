// Texts of the printer conditions.
#include "OrlixCore/Capt/CaptCondition.hpp"

namespace orlix {

// The switch holds the texts for both directions: the reverse lookup compares against its results,
// so a text changed here changes what is accepted too.
std::string_view rawValue(CaptCondition condition) {
    switch (condition) {
    case CaptCondition::ready: return "ready";
    case CaptCondition::printing: return "printing";
    case CaptCondition::finishing: return "finishing";
    case CaptCondition::waitingInit: return "waitingInit";
    case CaptCondition::warming: return "warming";
    case CaptCondition::paused: return "paused";
    case CaptCondition::paperOut: return "paperOut";
    case CaptCondition::paperReloaded: return "paperReloaded";
    case CaptCondition::jam: return "jam";
    case CaptCondition::coverOpen: return "coverOpen";
    case CaptCondition::noCartridge: return "noCartridge";
    case CaptCondition::cleaning: return "cleaning";
    case CaptCondition::serviceError: return "serviceError";
    }
    // Reached only by a value outside the named cases, such as a cast number.
    return "ready";
}

// Compares whole texts with case: "jam" gives jam, while "Jam" or an empty text gives nullopt. A
// condition absent from allCaptConditions would never be found.
std::optional<CaptCondition> captConditionFromRaw(std::string_view raw) {
    for (CaptCondition c : allCaptConditions) {
        if (rawValue(c) == raw) return c;
    }
    return std::nullopt;
}

bool needsPerson(CaptCondition condition) {
    switch (condition) {
    case CaptCondition::paperOut:
    case CaptCondition::jam:
    case CaptCondition::coverOpen:
    case CaptCondition::noCartridge:
    case CaptCondition::serviceError: return true;
    // A newly added condition lands here until listed above.
    default: return false;
    }
}

} // namespace orlix
