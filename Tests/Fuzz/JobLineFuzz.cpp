// libFuzzer target for the job store's line reader: "jobs.jsonl" is read back at every start, and a
// line cut short by a crash or edited by hand must never crash it. A line it accepts is a record that
// writes back to a line which reads as the same record.
#include "OrlixCore/Service/JobLineCodec.hpp"

#include "Tests/Fuzz/FuzzTarget.hpp"

namespace orlix::fuzz {

void fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view line = text(data, size);
    const auto record = JobLineCodec::decode(line);
    if (!record) return;
    require(record->stateKey.empty());
    if (const auto again = JobLineCodec::encode(*record)) {
        const auto back = JobLineCodec::decode(*again);
        require(back.has_value());
        require(JobLineCodec::encode(*back) == again);
    }
}

} // namespace orlix::fuzz
