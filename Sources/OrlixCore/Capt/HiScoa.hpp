// Hi-SCoA: the lossless band compression the printer decodes every page from. The stream must be
// bit-exact, so the code words, costs and tie rules below are the printer's, not a choice of ours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "OrlixCore/Capt/CaptLink.hpp"
#include "OrlixCore/Capt/HiScoaParams.hpp"

namespace orlix {
namespace HiScoa {

inline constexpr int64_t bandLines = 256;
inline constexpr std::array<uint8_t, 16> seed{0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xFF,
                                              0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD, 0xBE, 0xFF};
inline constexpr std::array<int, 5> copyOpBits{1, 4, 4, 5, 6};
inline constexpr uint8_t scramble = 0x43; // XORed into every output byte

// Packs bits most significant first; between calls at most 7 bits wait in the accumulator.
struct BitWriter {
    Bytes finished; // completed bytes, not yet scrambled
    uint64_t accumulator = 0;
    int pending = 0; // bits held in the accumulator, 0...7 between calls

    // Appends the low `count` bits of value (0...32), highest first.
    void put(uint32_t value, int count);
    // Appends 1-bits until the total written is a multiple of 32.
    void padOnesTo32();
    // The finished bytes, each XORed with `x`.
    Bytes bytes(uint8_t x) const;
};

// The longest copy a band may code for these parameters (1...2047).
int64_t maxCopy(const HiScoaParams& params);

// The stream of one band: its codes, the end code word with `endCode` (0...3), padding to 32 bits,
// scrambled. Every band's stream is a multiple of 4 bytes.
Bytes encodeBand(std::span<const uint8_t> band, const HiScoaParams& params, uint8_t endCode);

// Per-band output areas kept between pages, so that compressing a job's pages (and every step of
// a coarseness ladder) touches fresh memory only once. One Buffers serves one encode at a time.
class Buffers {
    friend void encode(std::span<const uint8_t>, int64_t, const HiScoaParams&, Buffers&, Bytes&);

    // One band's scrambled stream. Sized for the worst case before the band starts and allocated
    // without initialisation, so pages of it that a band never writes cost nothing.
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        size_t capacity = 0;
        size_t size = 0;
    };
    std::vector<Slot> slots_; // slot b holds band b of the page being encoded
};

// The whole stream of a page of `lines` lines: its bands compressed in parallel, joined in order,
// then the closing block. Preconditions: lines >= 0, 1 <= lineSize <= 1024, and the raster holds
// at least lines x lineSize bytes.
Bytes encode(std::span<const uint8_t> raster, int64_t lines, const HiScoaParams& params);

// The same stream written into `out` (its capacity is kept), with `buffers` reused across calls.
void encode(std::span<const uint8_t> raster, int64_t lines, const HiScoaParams& params, Buffers& buffers, Bytes& out);

} // namespace HiScoa
} // namespace orlix
