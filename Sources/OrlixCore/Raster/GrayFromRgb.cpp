// The weighting a pixel at a time, and 16 at a time where the processor has byte shuffles (SSSE3,
// chosen at run time): each colour gathered from the three input blocks with shuffles, weighed in
// 16-bit lanes (the sum is at most 256 x 255, so it never overflows).
#include "OrlixCore/Raster/GrayFromRgb.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace {

void grayPlain(const unsigned char* rgb, unsigned char* gray, int width) {
    for (int x = 0; x < width; x++, rgb += 3)
        gray[x] = static_cast<unsigned char>(((rgb[0] + 1) * 77 + (rgb[1] + 1) * 150 + (rgb[2] + 1) * 28) >> 8);
}

#if defined(__x86_64__) || defined(__i386__)

// One colour of 16 pixels from the three blocks p q s, through the shuffles m0 m1 m2.
__attribute__((target("ssse3"))) inline __m128i gather(__m128i p, __m128i q, __m128i s, __m128i m0, __m128i m1,
                                                       __m128i m2) {
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(p, m0), _mm_shuffle_epi8(q, m1)), _mm_shuffle_epi8(s, m2));
}

// The weighting of eight pixels in 16-bit lanes.
__attribute__((target("ssse3"))) inline __m128i weigh(__m128i r, __m128i g, __m128i b) {
    const __m128i one = _mm_set1_epi16(1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_add_epi16(r, one), _mm_set1_epi16(77)),
                                                      _mm_mullo_epi16(_mm_add_epi16(g, one), _mm_set1_epi16(150))),
                                        _mm_mullo_epi16(_mm_add_epi16(b, one), _mm_set1_epi16(28))),
                          8);
}

__attribute__((target("ssse3"))) void graySsse3(const unsigned char* rgb, unsigned char* gray, int width) {
    const __m128i zero = _mm_setzero_si128();
    // Where each colour of 16 pixels lies in the three blocks of 16 bytes; -1 takes nothing.
    const __m128i r0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i r1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i r2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i g0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i g1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i g2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i b0 = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
    const __m128i b2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x + 16));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x + 32));
        const __m128i r = gather(p, q, s, r0, r1, r2), g = gather(p, q, s, g0, g1, g2), b = gather(p, q, s, b0, b1, b2);
        const __m128i lo = weigh(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = weigh(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(gray + x), _mm_packus_epi16(lo, hi));
    }
    grayPlain(rgb + 3 * x, gray + x, width - x);
}

#endif

} // namespace

extern "C" void orlix_gray_from_rgb(const unsigned char* rgb, unsigned char* gray, int width) {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) {
        graySsse3(rgb, gray, width);
        return;
    }
#endif
    grayPlain(rgb, gray, width);
}
