// Thirty-two-byte vectors for the raster's inner loops. Thirty-two pixels are
// one period of the threshold matrix, so every loop of the halftone and the
// stroke weighting works a row in blocks of 32 with no per-pixel branch. GCC
// lowers the vectors to whatever the target has (two SSE2 registers here).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Everything here is inlined, so the calling convention of 32-byte vectors
// (which GCC warns about when AVX is off) never reaches an interface. GCC gives
// that warning at the end of the including file, so it stays off there; only
// the raster's own .cpp files include this header.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace orlix::simd {

using u8x32 = uint8_t __attribute__((vector_size(32)));

inline __attribute__((always_inline)) u8x32 load(const uint8_t* p) {
    u8x32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline __attribute__((always_inline)) void store(uint8_t* p, const u8x32& v) {
    std::memcpy(p, &v, sizeof v);
}

inline __attribute__((always_inline)) u8x32 splat(uint8_t b) {
    return u8x32{} + b;
}

// Comparisons give 0xFF where true, 0 where false.
inline __attribute__((always_inline)) u8x32 le(const u8x32& a, const u8x32& b) {
    return reinterpret_cast<u8x32>(a <= b);
}
inline __attribute__((always_inline)) u8x32 ge(const u8x32& a, const u8x32& b) {
    return reinterpret_cast<u8x32>(a >= b);
}
inline __attribute__((always_inline)) u8x32 eq(const u8x32& a, const u8x32& b) {
    return reinterpret_cast<u8x32>(a == b);
}

inline __attribute__((always_inline)) u8x32 min(const u8x32& a, const u8x32& b) {
    return a < b ? a : b;
}

// The smallest of the 32 bytes.
inline uint8_t minOf(const u8x32& v) {
    uint8_t m = 255;
    for (int i = 0; i < 32; ++i) m = v[i] < m ? v[i] : m;
    return m;
}

// Packs 32 mask bytes (0 or 0xFF) into four bytes of the 1-bit raster: the
// leftmost pixel goes to the most significant bit.
inline __attribute__((always_inline)) void packBits(const u8x32& mask, uint8_t* out) {
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    __m128i lo, hi;
    std::memcpy(&lo, &mask, 16);
    std::memcpy(&hi, reinterpret_cast<const char*>(&mask) + 16, 16);
    uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(lo)) | (static_cast<uint32_t>(_mm_movemask_epi8(hi)) << 16);
    // movemask puts the first pixel in the lowest bit: mirror each byte.
    m = ((m >> 1) & 0x55555555u) | ((m & 0x55555555u) << 1);
    m = ((m >> 2) & 0x33333333u) | ((m & 0x33333333u) << 2);
    m = ((m >> 4) & 0x0F0F0F0Fu) | ((m & 0x0F0F0F0Fu) << 4);
    std::memcpy(out, &m, 4);
#else
    for (int j = 0; j < 4; ++j) {
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i) b = static_cast<uint8_t>((b << 1) | (mask[j * 8 + i] & 1));
        out[j] = b;
    }
#endif
}

// Packs n (a multiple of 8) mask bytes of a row tail, one at a time.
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
    const u8x32 lim = splat(limit);
    for (; x + 128 <= n; x += 128) {
        const u8x32 m = min(min(load(p + x), load(p + x + 32)), min(load(p + x + 64), load(p + x + 96)));
        const u8x32 hit = le(m, lim);
        uint64_t w[4];
        std::memcpy(w, &hit, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0) return true;
    }
    for (; x < n; ++x)
        if (p[x] <= limit) return true;
    return false;
}

} // namespace orlix::simd
