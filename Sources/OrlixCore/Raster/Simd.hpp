// Thirty-two-byte blocks for the raster's inner loops. Thirty-two pixels are
// one period of the threshold matrix, so every loop of the halftone and the
// stroke weighting works a row in blocks of 32 with no per-pixel branch. On
// x86-64 a block is two SSE2 registers (the baseline every such machine has);
// elsewhere a plain byte array keeps the same results.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orlix::simd {

#if defined(__SSE2__)

struct Block {
    __m128i lo, hi;
};

inline Block load(const uint8_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))};
}
inline void store(uint8_t* p, const Block& v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), v.hi);
}
inline Block splat(uint8_t b) {
    const __m128i v = _mm_set1_epi8(static_cast<char>(b));
    return {v, v};
}
inline Block operator&(const Block& a, const Block& b) {
    return {_mm_and_si128(a.lo, b.lo), _mm_and_si128(a.hi, b.hi)};
}
inline Block operator|(const Block& a, const Block& b) { return {_mm_or_si128(a.lo, b.lo), _mm_or_si128(a.hi, b.hi)}; }
// a with the bytes of mask cleared.
inline Block andNot(const Block& a, const Block& mask) {
    return {_mm_andnot_si128(mask.lo, a.lo), _mm_andnot_si128(mask.hi, a.hi)};
}

// Comparisons of unsigned bytes give 0xFF where true, 0 where false.
inline Block le(const Block& a, const Block& b) {
    return {_mm_cmpeq_epi8(_mm_min_epu8(a.lo, b.lo), a.lo), _mm_cmpeq_epi8(_mm_min_epu8(a.hi, b.hi), a.hi)};
}
inline Block ge(const Block& a, const Block& b) {
    return {_mm_cmpeq_epi8(_mm_max_epu8(a.lo, b.lo), a.lo), _mm_cmpeq_epi8(_mm_max_epu8(a.hi, b.hi), a.hi)};
}
inline Block eq(const Block& a, const Block& b) { return {_mm_cmpeq_epi8(a.lo, b.lo), _mm_cmpeq_epi8(a.hi, b.hi)}; }
inline Block min(const Block& a, const Block& b) { return {_mm_min_epu8(a.lo, b.lo), _mm_min_epu8(a.hi, b.hi)}; }
inline bool any(const Block& v) { return _mm_movemask_epi8(_mm_or_si128(v.lo, v.hi)) != 0; }

// Packs 32 mask bytes (0 or 0xFF) into four bytes of the 1-bit raster: the
// leftmost pixel goes to the most significant bit.
inline void packBits(const Block& mask, uint8_t* out) {
    uint32_t m =
        static_cast<uint32_t>(_mm_movemask_epi8(mask.lo)) | (static_cast<uint32_t>(_mm_movemask_epi8(mask.hi)) << 16);
    // movemask puts the first pixel in the lowest bit: mirror each byte.
    m = ((m >> 1) & 0x55555555u) | ((m & 0x55555555u) << 1);
    m = ((m >> 2) & 0x33333333u) | ((m & 0x33333333u) << 2);
    m = ((m >> 4) & 0x0F0F0F0Fu) | ((m & 0x0F0F0F0Fu) << 4);
    std::memcpy(out, &m, 4); // x86 is little-endian: pixels 0..7 land in out[0]
}

#else

struct Block {
    uint8_t b[32];
};

inline Block load(const uint8_t* p) {
    Block v;
    std::memcpy(v.b, p, 32);
    return v;
}
inline void store(uint8_t* p, const Block& v) { std::memcpy(p, v.b, 32); }
inline Block splat(uint8_t b) {
    Block v;
    std::memset(v.b, b, 32);
    return v;
}
template <typename F>
inline Block each(const Block& a, const Block& b, F f) {
    Block r;
    for (int i = 0; i < 32; ++i) r.b[i] = static_cast<uint8_t>(f(a.b[i], b.b[i]));
    return r;
}
inline Block operator&(const Block& a, const Block& b) {
    return each(a, b, [](uint8_t x, uint8_t y) { return x & y; });
}
inline Block operator|(const Block& a, const Block& b) {
    return each(a, b, [](uint8_t x, uint8_t y) { return x | y; });
}
inline Block andNot(const Block& a, const Block& m) {
    return each(a, m, [](uint8_t x, uint8_t y) { return x & ~y; });
}
inline Block le(const Block& a, const Block& b) {
    return each(a, b, [](uint8_t x, uint8_t y) { return x <= y ? 0xFF : 0; });
}
inline Block ge(const Block& a, const Block& b) {
    return each(a, b, [](uint8_t x, uint8_t y) { return x >= y ? 0xFF : 0; });
}
inline Block eq(const Block& a, const Block& b) {
    return each(a, b, [](uint8_t x, uint8_t y) { return x == y ? 0xFF : 0; });
}
inline Block min(const Block& a, const Block& b) {
    return each(a, b, [](uint8_t x, uint8_t y) { return x < y ? x : y; });
}
inline bool any(const Block& v) {
    for (uint8_t x : v.b)
        if (x) return true;
    return false;
}
inline void packBits(const Block& mask, uint8_t* out) {
    for (int j = 0; j < 4; ++j) {
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i) b = static_cast<uint8_t>((b << 1) | (mask.b[j * 8 + i] & 1));
        out[j] = b;
    }
}

#endif

// Packs n (a multiple of 8) mask bytes of a row's tail, one at a time.
inline void packBitsTail(const uint8_t* mask, int64_t n, uint8_t* out) {
    for (int64_t j = 0; j < n / 8; ++j) {
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i) b = static_cast<uint8_t>((b << 1) | (mask[j * 8 + i] & 1));
        out[j] = b;
    }
}

// True when any of the n bytes at p is at most `limit`.
inline bool anyAtMost(const uint8_t* p, int64_t n, uint8_t limit) {
    int64_t x = 0;
    const Block lim = splat(limit);
    for (; x + 128 <= n; x += 128) {
        const Block m = min(min(load(p + x), load(p + x + 32)), min(load(p + x + 64), load(p + x + 96)));
        if (any(le(m, lim))) return true;
    }
    for (; x + 32 <= n; x += 32)
        if (any(le(load(p + x), lim))) return true;
    // The last bytes as one block ending at n, overlapping bytes already seen.
    if (x < n && n >= 32) return any(le(load(p + n - 32), lim));
    for (; x < n; ++x)
        if (p[x] <= limit) return true;
    return false;
}

} // namespace orlix::simd
