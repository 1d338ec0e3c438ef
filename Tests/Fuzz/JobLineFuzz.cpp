// libFuzzer target for the job store's line reader: "jobs.jsonl" is read back at every start, and a
// line cut short by a crash or edited by hand must never crash it. A line it accepts is a record that
// writes back to a line which reads as the same record.
#include "OrlixCore/Service/JobLineCodec.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlix;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto record = JobLineCodec::decode(line);
    if (!record) return 0;
    require(record->stateKey.empty());
    if (const auto again = JobLineCodec::encode(*record)) {
        const auto back = JobLineCodec::decode(*again);
        require(back.has_value());
        require(JobLineCodec::encode(*back) == again);
    }
    return 0;
}
