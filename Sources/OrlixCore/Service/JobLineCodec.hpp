// One job record as one line of "jobs.jsonl": a compact JSON object with sorted keys, dates as seconds
// since 1970. `stateKey` is never written and always empty when read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "OrlixCore/Service/JobRecord.hpp"

namespace orlix::JobLineCodec {

// The line without its LF; none when the record cannot be encoded (a text that is not UTF-8).
std::optional<std::string> encode(const JobRecord& record);
// The record of one line; none when it is not a JSON object with every member of the right type.
std::optional<JobRecord> decode(std::string_view line);

} // namespace orlix::JobLineCodec
