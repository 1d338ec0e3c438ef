// The one-word condition of the printer that progress reports, job records, notices and views carry.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace orlix {

// The order is relied upon where other parts say so.
enum class CaptCondition {
    ready,
    printing,
    finishing,
    waitingInit,
    warming,
    paused,
    paperOut,
    paperReloaded,
    jam,
    coverOpen,
    noCartridge,
    cleaning,
    serviceError,
};

inline constexpr std::array<CaptCondition, 13> allCaptConditions{
    CaptCondition::ready,       CaptCondition::printing,  CaptCondition::finishing,   CaptCondition::waitingInit,
    CaptCondition::warming,     CaptCondition::paused,    CaptCondition::paperOut,    CaptCondition::paperReloaded,
    CaptCondition::jam,         CaptCondition::coverOpen, CaptCondition::noCartridge, CaptCondition::cleaning,
    CaptCondition::serviceError};

// The case name, which is also how the condition is stored and sent.
std::string_view rawValue(CaptCondition condition);
// The condition whose case name is exactly `raw`; none for any other text.
std::optional<CaptCondition> captConditionFromRaw(std::string_view raw);
// Whether a person has to act at the printer.
bool needsPerson(CaptCondition condition);

} // namespace orlix
