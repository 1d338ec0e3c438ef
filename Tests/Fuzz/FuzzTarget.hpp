// What every libFuzzer target here shares: the entry point, which hands each input to the target's
// own `fuzzOne`, and `require`, which ends the run as a crash (reported by libFuzzer with the input)
// when a property does not hold. Each target is one source file that includes this once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace orlix::fuzz {

inline void require(bool condition) {
    if (!condition) std::abort();
}

// The input as text, as the readers of outside text see it.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One input of the target.
void fuzzOne(const std::uint8_t* data, std::size_t size);

} // namespace orlix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orlix::fuzz::fuzzOne(data, size);
    return 0;
}
