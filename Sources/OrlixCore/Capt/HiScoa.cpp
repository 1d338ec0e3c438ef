// The band coder. One template drives both the public bit writer (single bands) and a word writer
// that scrambles 32 bits at a time into a pre-sized slot (whole pages, one band per task).
#include "OrlixCore/Capt/HiScoa.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orlix {
namespace HiScoa {

namespace {

constexpr int64_t longestCopy = 2047;

// Code words of the five reference slots (lengths in copyOpBits).
constexpr std::array<uint32_t, 5> copyOpCode{0b0, 0b1100, 0b1110, 0b11110, 0b111110};
static_assert(copyOpBits[0] <= copyOpBits[1] && copyOpBits[1] <= copyOpBits[2] && copyOpBits[2] <= copyOpBits[3] &&
                  copyOpBits[3] <= copyOpBits[4],
              "a run reaching the copy limit may end the slot search only if later slots never cost less");

constexpr uint32_t longCopyEscape = 0b11111100; // 8 bits
constexpr uint32_t zeroLiteral = 0b11111101;    // 8 bits
constexpr uint32_t endCodeWord = 0b11111110;    // 8 bits

struct NumberCode {
    uint32_t bits = 0;
    int length = 0;
};

// Codes of the numbers 0...127: after k-1 ones and a zero, 2^(k+1)-1-n in k bits, k = floor(log2 n).
constexpr std::array<NumberCode, 128> numberCodes = [] {
    std::array<NumberCode, 128> codes{};
    codes[0] = {0b111111, 6};
    codes[1] = {0b00, 2};
    codes[2] = {0b011, 3};
    codes[3] = {0b010, 3};
    for (uint32_t n = 4; n < 128; ++n) {
        const int k = std::bit_width(n) - 1;
        const uint32_t prefix = ((1u << (k - 1)) - 1) << 1;
        codes[n] = {(prefix << k) | ((1u << (k + 1)) - 1 - n), 2 * k};
    }
    return codes;
}();

int lengthBits(int64_t r) {
    if (r < 128) return numberCodes[r].length;
    const int cls = std::bit_width(static_cast<uint64_t>(r / 128)) - 1;
    return 8 + 2 + cls + numberCodes[r % 128].length;
}

// The literal cache, most recently used first.
struct LiteralCache {
#if defined(__SSE2__)
    __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed.data()));

    // Index of the first entry equal to b, or -1.
    int find(uint8_t b) const {
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(entries, _mm_set1_epi8(static_cast<char>(b)))));
        return mask ? std::countr_zero(mask) : -1;
    }

    // Entries 0...index-1 move one place back and b takes index 0; index 15 drops the oldest.
    void moveToFront(int index, uint8_t b) {
        const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i moved = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(index + 1)), lanes);
        const __m128i shifted = _mm_or_si128(_mm_slli_si128(entries, 1), _mm_cvtsi32_si128(b));
        entries = _mm_or_si128(_mm_and_si128(moved, shifted), _mm_andnot_si128(moved, entries));
    }
#else
    uint8_t entries[16];

    LiteralCache() { std::memcpy(entries, seed.data(), 16); }

    int find(uint8_t b) const {
        for (int i = 0; i < 16; ++i) {
            if (entries[i] == b) return i;
        }
        return -1;
    }

    void moveToFront(int index, uint8_t b) {
        for (int i = index; i > 0; --i) entries[i] = entries[i - 1];
        entries[0] = b;
    }
#endif
};

int literalBits(int cacheIndex, uint8_t b) {
    if (cacheIndex >= 0) return 6;
    return b != 0 ? 12 : 8;
}

template <class Writer>
void writeNumber(Writer& w, int64_t n) {
    const NumberCode& code = numberCodes[n];
    w.put(code.bits, code.length);
}

template <class Writer>
void writeCopy(Writer& w, int slot, int64_t r) {
    assert(r >= 1 && r <= longestCopy);
    if (r < 128) {
        w.put(copyOpCode[slot], copyOpBits[slot]);
        writeNumber(w, r);
        return;
    }
    const uint32_t blocks = static_cast<uint32_t>(r / 128);
    const int cls = std::bit_width(blocks) - 1;
    w.put(longCopyEscape, 8);
    w.put(static_cast<uint32_t>(cls), 2);
    w.put((2u << cls) - 1 - blocks, cls);
    w.put(copyOpCode[slot], copyOpBits[slot]);
    writeNumber(w, r % 128);
}

// cacheIndex is cache.find(b), already known to the caller.
template <class Writer>
inline void writeLiteral(Writer& w, LiteralCache& cache, int cacheIndex, uint8_t b) {
    if (cacheIndex >= 0) {
        w.put(0b100000u | static_cast<uint32_t>(cacheIndex ^ 15), 6);
        cache.moveToFront(cacheIndex, b);
        return;
    }
    if (b != 0) {
        w.put(0b110100000000u | b, 12);
    } else {
        w.put(zeroLiteral, 8);
    }
    cache.moveToFront(15, b); // the oldest entry falls out
}

// How many bytes from cur on repeat the bytes d further back, at most limit. Reads only; the two
// ranges may overlap (d < 8), which is what makes a run of the previous byte work.
inline size_t runLength(const uint8_t* cur, size_t d, size_t limit) {
    const uint8_t* ref = cur - d;
    if (cur[0] != ref[0]) return 0; // by far the most common answer on busy content
    size_t r = 0;
#if defined(__SSE2__)
    // Long runs (the paper of a page) are compared 32 bytes at a time.
    while (r + 32 <= limit) {
        const auto at = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(at(cur + r), at(ref + r)))) |
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(at(cur + r + 16), at(ref + r + 16)))) << 16;
        if (same != 0xFFFFFFFFu) return r + static_cast<size_t>(std::countr_one(same));
        r += 32;
    }
#endif
    while (r + 8 <= limit) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, cur + r, 8);
        std::memcpy(&b, ref + r, 8);
        if (const uint64_t diff = a ^ b) {
            if constexpr (std::endian::native == std::endian::little) {
                return r + static_cast<size_t>(std::countr_zero(diff) >> 3);
            } else {
                return r + static_cast<size_t>(std::countl_zero(diff) >> 3);
            }
        }
        r += 8;
    }
    while (r < limit && cur[r] == ref[r]) ++r;
    return r;
}

template <class Writer>
void codeBand(const uint8_t* band, size_t n, const HiScoaParams& params, uint8_t endCode, Writer& w) {
    assert(endCode <= 3);
    LiteralCache cache;
    int64_t dist[5] = {params.lineSize + params.l0, params.lineSize + params.l2, params.l3, params.l4, params.l5};
    const size_t copyLimit = static_cast<size_t>(maxCopy(params));

    size_t p = 0;
    while (p < n) {
        const size_t limit = std::min(n - p, copyLimit);
        int64_t bestGain = std::numeric_limits<int64_t>::min();
        int best = -1;
        size_t bestRun = 0;
        for (int i = 0; i < 5; ++i) {
            const int64_t d = dist[i];
            // A band never reaches before its own first byte, so bands decode on their own.
            if (d < 1 || d > static_cast<int64_t>(p)) continue;
            const size_t r = runLength(band + p, static_cast<size_t>(d), limit);
            if (r == 0) continue;
            const int64_t gain = 8 * static_cast<int64_t>(r) - lengthBits(static_cast<int64_t>(r)) - copyOpBits[i];
            if (gain > bestGain) {
                bestGain = gain;
                best = i;
                bestRun = r;
            }
            // No later slot can run further, and none has a cheaper code word: it cannot win.
            if (r == limit) break;
        }
        const uint8_t b = band[p];
        if (best < 0) {
            writeLiteral(w, cache, cache.find(b), b);
            ++p;
            continue;
        }
        if (bestRun == 1) {
            const int index = cache.find(b);
            if (copyOpBits[best] + 2 >= literalBits(index, b)) {
                writeLiteral(w, cache, index, b);
                ++p;
                continue;
            }
        }
        writeCopy(w, best, static_cast<int64_t>(bestRun));
        if (best == 4) std::swap(dist[2], dist[4]);
        if (best == 1) std::swap(dist[0], dist[1]);
        p += bestRun;
    }
    w.put(endCodeWord, 8);
    w.put(endCode, 2);
    w.padOnesTo32();
}

// Collects 32 bits at a time and stores them scrambled, big-endian, into memory the caller sized
// for the worst case, so the inner loop never checks capacity or allocates.
struct WordWriter {
    uint8_t* out;
    uint64_t accumulator = 0;
    int pending = 0; // 0...31 between calls

    void put(uint32_t value, int count) {
        accumulator = (accumulator << count) | (value & ((uint64_t{1} << count) - 1));
        pending += count;
        if (pending >= 32) {
            pending -= 32;
            const uint32_t word = static_cast<uint32_t>(accumulator >> pending) ^ 0x43434343u;
            const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                      static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
            std::memcpy(out, bytes, 4);
            out += 4;
        }
    }

    void padOnesTo32() { put(0xFFFFFFFFu, (32 - pending) & 31); }
};
static_assert(scramble == 0x43, "WordWriter scrambles four bytes at once");

// Every coded item costs at most 12 bits a raster byte; then the end code and up to 31 padding bits.
size_t worstBandBytes(size_t n) { return n + n / 2 + 16; }

const Bytes& closingBlock() {
    static const Bytes block = encodeBand({}, HiScoaParams::standard(1), 1);
    return block;
}

} // namespace

void BitWriter::put(uint32_t value, int count) {
    assert(count >= 0 && count <= 32);
    if (count == 0) return;
    accumulator = (accumulator << count) | (value & ((uint64_t{1} << count) - 1));
    pending += count;
    while (pending >= 8) {
        pending -= 8;
        finished.push_back(static_cast<uint8_t>(accumulator >> pending));
    }
}

void BitWriter::padOnesTo32() {
    while ((finished.size() * 8 + static_cast<size_t>(pending)) % 32 != 0) {
        const int missing = static_cast<int>(32 - (finished.size() * 8 + static_cast<size_t>(pending)) % 32);
        const int count = std::min(missing, 16);
        put((1u << count) - 1, count);
    }
}

Bytes BitWriter::bytes(uint8_t x) const {
    Bytes out(finished);
    for (uint8_t& b : out) b ^= x;
    return out;
}

int64_t maxCopy(const HiScoaParams& params) {
    const int64_t m =
        std::max({params.lineSize + params.l0, params.lineSize + params.l2, params.l3, params.l4, params.l5});
    return std::clamp<int64_t>(7 * params.lineSize - m - 1, 1, longestCopy);
}

Bytes encodeBand(std::span<const uint8_t> band, const HiScoaParams& params, uint8_t endCode) {
    BitWriter w;
    w.finished.reserve(band.size() / 4 + 16);
    codeBand(band.data(), band.size(), params, endCode, w);
    return w.bytes(scramble);
}

void encode(std::span<const uint8_t> raster, int64_t lines, const HiScoaParams& params, Buffers& buffers, Bytes& out) {
    assert(lines >= 0);
    assert(params.lineSize >= 1 && params.lineSize <= 1024);
    assert(raster.size() >= static_cast<size_t>(lines) * static_cast<size_t>(params.lineSize));

    const size_t lineSize = static_cast<size_t>(params.lineSize);
    const size_t bands = static_cast<size_t>((lines + bandLines - 1) / bandLines);
    if (buffers.slots_.size() < bands) buffers.slots_.resize(bands);

    tbb::parallel_for(tbb::blocked_range<size_t>(0, bands, 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t b = range.begin(); b != range.end(); ++b) {
            const size_t first = b * static_cast<size_t>(bandLines);
            const size_t count = std::min(static_cast<size_t>(lines) - first, static_cast<size_t>(bandLines));
            const size_t n = count * lineSize;
            Buffers::Slot& slot = buffers.slots_[b];
            if (slot.capacity < worstBandBytes(n)) {
                slot.data.reset(new uint8_t[worstBandBytes(n)]);
                slot.capacity = worstBandBytes(n);
            }
            WordWriter w{slot.data.get()};
            codeBand(raster.data() + first * lineSize, n, params, 0, w);
            slot.size = static_cast<size_t>(w.out - slot.data.get());
            assert(slot.size <= slot.capacity);
        }
    });

    const Bytes& closing = closingBlock();
    size_t total = closing.size();
    for (size_t b = 0; b < bands; ++b) total += buffers.slots_[b].size;
    out.clear();
    out.reserve(total);
    for (size_t b = 0; b < bands; ++b) {
        const Buffers::Slot& slot = buffers.slots_[b];
        out.insert(out.end(), slot.data.get(), slot.data.get() + slot.size);
    }
    out.insert(out.end(), closing.begin(), closing.end());
}

Bytes encode(std::span<const uint8_t> raster, int64_t lines, const HiScoaParams& params) {
    Buffers buffers;
    Bytes out;
    encode(raster, lines, params, buffers, out);
    return out;
}

} // namespace HiScoa
} // namespace orlix
