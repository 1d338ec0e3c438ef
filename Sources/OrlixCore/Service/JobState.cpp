// The raw values of JobState.
#include "OrlixCore/Service/JobState.hpp"

#include <array>
#include <utility>

namespace orlix {

namespace {

// These texts are stored in the job file, so changing one makes older lines unreadable. The 8 must
// match the entries: a spare slot would hold queued with an empty name, and empty text would then
// read as queued.
constexpr std::array<std::pair<JobState, std::string_view>, 8> names{{
    {JobState::queued, "queued"},
    {JobState::rendering, "rendering"},
    {JobState::sending, "sending"},
    {JobState::printing, "printing"},
    {JobState::held, "held"},
    {JobState::printed, "printed"},
    {JobState::failed, "failed"},
    {JobState::canceled, "canceled"},
}};

} // namespace

std::string_view rawValue(JobState state) {
    for (const auto& [s, name] : names)
        if (s == state) return name;
    return "queued";
}

// The match is exact, including case: "Queued" gives none.
std::optional<JobState> jobStateFromRaw(std::string_view text) {
    for (const auto& [s, name] : names)
        if (name == text) return s;
    return std::nullopt;
}

bool isTerminal(JobState state) {
    return state == JobState::printed || state == JobState::failed || state == JobState::canceled;
}

} // namespace orlix
