// Where a job stands; stored as the case name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlix {

enum class JobState { queued, rendering, sending, printing, held, printed, failed, canceled };

std::string_view rawValue(JobState state);
// None for any text that is not one of the eight raw values.
std::optional<JobState> jobStateFromRaw(std::string_view text);
// printed, failed and canceled end a job.
bool isTerminal(JobState state);

} // namespace orlix
