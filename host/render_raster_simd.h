// The rasteriser's SSE2 helpers.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "host/render_raster.h"

namespace raster {

// ---- Four pixels at a time (SSE2, the x86-64 baseline) -------------------------------------
// The same integer arithmetic as the scalar code, channel by channel in 16-bit
// lanes: every product and sum stays below 65536, so the results are identical.

// round(x / 255) per 16-bit lane, x <= 255 * 255: the scalar div255. Over
// that range (t + (t >> 8)) >> 8 with t = x + 128 equals (t * 257) >> 16,
// one multiply instead of a shift and an add.
__attribute__((always_inline)) inline __m128i div255_x8(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// (a * (256 - f) + b * f) >> 8 per lane, f and 256 - f given per lane.
__attribute__((always_inline)) inline __m128i lerp_x8(__m128i a, __m128i b, __m128i g, __m128i f) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
}

// One weight for the four lanes of each of two pixels.
__attribute__((always_inline)) inline __m128i weights_x2(uint32_t f0, uint32_t f1) {
    return _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(f0)), _mm_set1_epi16(static_cast<short>(f1)));
}

// src over dst for two pixels in 16-bit lanes, each by its own alpha: blend_over.
__attribute__((always_inline)) inline __m128i blend_over_x2(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return div255_x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Four finished texels (after the texture stage) onto the 32-bit target:
// opaque ones replace, clear ones leave the pixel, the rest blend.
template <bool kBlend>
__attribute__((always_inline)) inline void store_x4(uint32_t* dst, __m128i p) {
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    if (!kBlend) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(p, amask));
        return;
    }
    const __m128i alpha = _mm_and_si128(p, amask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, amask)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), p);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) return;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i lo = blend_over_x2(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = blend_over_x2(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), amask);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out)));
}

// Eight finished texels: store_x4 twice, with one test for the common case of
// all eight opaque.
template <bool kBlend>
__attribute__((always_inline)) inline void store_x8(uint32_t* dst, __m128i p0, __m128i p1) {
    if (kBlend && (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(p0, p1), _mm_set1_epi32(-1))) & 0x8888) == 0x8888) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), p0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), p1);
        return;
    }
    store_x4<kBlend>(dst, p0);
    store_x4<kBlend>(dst + 4, p1);
}

// Texel times diffuse for four texels: modulate.
__attribute__((always_inline)) inline __m128i modulate_x4(__m128i p, __m128i colour16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = div255_x8(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), colour16));
    const __m128i hi = div255_x8(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), colour16));
    return _mm_packus_epi16(lo, hi);
}

// Texel row `src` blended across for two pixels: the first step of blend_four.
__attribute__((always_inline)) inline __m128i across_x2(const uint32_t* src, uint32_t xa, uint32_t xb, __m128i g,
                                                        __m128i w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ta = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + xa)), zero);
    const __m128i tb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + xb)), zero);
    return lerp_x8(_mm_unpacklo_epi64(ta, tb), _mm_unpackhi_epi64(ta, tb), g, w);
}

// Bilinear texels of two pixels from one pair of texel rows: across with each
// pixel's fx, then down with fy (blend_four). x0 and x0 + 1 lie in the row.
__attribute__((always_inline)) inline __m128i bilinear_x2(const uint32_t* r0, const uint32_t* r1, uint32_t xa,
                                                          uint32_t xb, uint32_t fa, uint32_t fb, __m128i gy,
                                                          __m128i wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ta = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + xa)), zero);
    const __m128i tb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + xb)), zero);
    const __m128i ba = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + xa)), zero);
    const __m128i bb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + xb)), zero);
    const __m128i w = weights_x2(fa, fb);
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i top = lerp_x8(_mm_unpacklo_epi64(ta, tb), _mm_unpackhi_epi64(ta, tb), g, w);
    const __m128i bottom = lerp_x8(_mm_unpacklo_epi64(ba, bb), _mm_unpackhi_epi64(ba, bb), g, w);
    return lerp_x8(top, bottom, gy, wy);
}

// Point-sampled pixels [0, body) of one texel row, body a multiple of four,
// none of them wrapping the row.
template <bool kWhite, bool kBlend>
__attribute__((always_inline)) inline void point_row_x4(uint32_t* dst, int32_t body, const uint32_t* r0, int64_t u,
                                                        int64_t du, __m128i colour16) {
    const int64_t one = int64_t{1} << 32;
    if (du == one || du == -one) {   // 1:1, forward or mirrored: whole texel runs
        const uint32_t* src = r0 + (u >> 32);
        int32_t i = 0;
        if (du == one) {
            for (; i + 8 <= body; i += 8) {
                __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
                if (!kWhite) {
                    p0 = modulate_x4(p0, colour16);
                    p1 = modulate_x4(p1, colour16);
                }
                store_x8<kBlend>(dst + i, p0, p1);
            }
        }
        for (; i < body; i += 4) {
            __m128i p;
            if (du == one) {
                p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            } else {
                p = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src - i - 3)), 0x1B);
            }
            if (!kWhite) p = modulate_x4(p, colour16);
            store_x4<kBlend>(dst + i, p);
        }
        return;
    }
    for (int32_t i = 0; i < body; i += 4, u += 4 * du) {
        const int64_t u1 = u + du, u2 = u1 + du, u3 = u2 + du;
        __m128i p = _mm_set_epi32(static_cast<int>(r0[u3 >> 32]), static_cast<int>(r0[u2 >> 32]),
                                  static_cast<int>(r0[u1 >> 32]), static_cast<int>(r0[u >> 32]));
        if (!kWhite) p = modulate_x4(p, colour16);
        store_x4<kBlend>(dst + i, p);
    }
}

// Whether a texel tinted by the colour (in 16-bit lanes) can come out opaque:
// not where the colour itself is translucent.
__attribute__((always_inline)) inline bool tint_may_be_opaque(__m128i colour16) {
    return _mm_extract_epi16(colour16, 3) == 255;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define RASTER_AVX2 1
// ---- Eight pixels at a time (AVX2, chosen when the program runs) ---------------------------
// The same integer steps in the same 16-bit lanes as the SSE2 helpers, so the
// same pixels (g_render_wide_simd says whether they are used).

#define RASTER_AVX2_FN __attribute__((target("avx2"), always_inline)) inline

// [texels of pixel i, texels of pixel j] from one texel row.
RASTER_AVX2_FN __m128i texel_pairs(const uint32_t* src, uint32_t i, uint32_t j) {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
    return _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(lo), reinterpret_cast<const __m64*>(src + j)));
}

// texel_pairs for four pixels: [i, j | k, l].
RASTER_AVX2_FN __m256i texel_pairs_x4(const uint32_t* src, uint32_t i, uint32_t j, uint32_t k, uint32_t l) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(texel_pairs(src, i, j)), texel_pairs(src, k, l), 1);
}

// The texels of row `row` at the eight columns `at`, by single loads: the
// processor's gather is slower than these.
RASTER_AVX2_FN __m256i texels_x8(const uint32_t* row, const int32_t* at) {
    return _mm256_setr_epi32(static_cast<int>(row[at[0]]), static_cast<int>(row[at[1]]), static_cast<int>(row[at[2]]),
                             static_cast<int>(row[at[3]]), static_cast<int>(row[at[4]]), static_cast<int>(row[at[5]]),
                             static_cast<int>(row[at[6]]), static_cast<int>(row[at[7]]));
}

// (a * g + b * f) >> 8 per 16-bit lane: lerp_x8.
RASTER_AVX2_FN __m256i lerp_x16(__m256i a, __m256i b, __m256i g, __m256i f) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

// div255_x8 on sixteen lanes.
RASTER_AVX2_FN __m256i div255_x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Texel times diffuse for eight texels: modulate_x4.
RASTER_AVX2_FN __m256i modulate_x8(__m256i p, __m256i colour16) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(div255_x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), colour16)),
                               div255_x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), colour16)));
}

// src over dst for four pixels in 16-bit lanes, each by its own alpha: blend_over_x2.
RASTER_AVX2_FN __m256i blend_over_x4(__m256i s, __m256i d) {
    // Each pixel's alpha (its fourth 16-bit lane) into all four of its lanes, in one shuffle.
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                            7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i a = _mm256_shuffle_epi8(s, spread);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return div255_x16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)));
}

// Eight finished texels onto the 32-bit target, as store_x4 puts four: opaque
// ones replace, clear ones leave the pixel, the rest blend, all eight at once.
// may_be_opaque false: no texel can be opaque (a translucent colour), so that test is left out.
template <bool kBlend>
RASTER_AVX2_FN void store_x8_avx2(uint32_t* out, __m256i p, bool may_be_opaque = true) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (!kBlend) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(p, amask));
        return;
    }
    const __m256i alpha = _mm256_and_si256(p, amask);
    if (may_be_opaque && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, amask)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), p);
        return;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
    if (_mm256_movemask_epi8(clear) == -1) return;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    // Per 128-bit lane: pixels 0 1 (and 4 5) in lo, 2 3 (and 6 7) in hi; the pack restores the order.
    const __m256i lo = blend_over_x4(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = blend_over_x4(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(d, zero));
    const __m256i blended = _mm256_or_si256(_mm256_packus_epi16(lo, hi), amask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(blended, d, clear));
}

// ---- Sixteen pixels at a time (AVX-512BW, chosen when the program runs) -----------------------
// The same lanes again, twice as many (g_render_512_simd says whether they are used).

#define RASTER_AVX512_FN __attribute__((target("avx512f,avx512bw"), always_inline)) inline

RASTER_AVX512_FN __m512i lerp_x32(__m512i a, __m512i b, __m512i g, __m512i f) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, g), _mm512_mullo_epi16(b, f)), 8);
}

RASTER_AVX512_FN __m512i div255_x32(__m512i x) {
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

// src over dst for eight pixels in 16-bit lanes: blend_over_x2.
RASTER_AVX512_FN __m512i blend_over_x8(__m512i s, __m512i d) {
    const __m512i spread =
        _mm512_set4_epi64(0x0F0E0F0E0F0E0F0Ell, 0x0706070607060706ll, 0x0F0E0F0E0F0E0F0Ell, 0x0706070607060706ll);
    const __m512i a = _mm512_shuffle_epi8(s, spread);
    const __m512i ia = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
    return div255_x32(_mm512_add_epi16(_mm512_mullo_epi16(s, a), _mm512_mullo_epi16(d, ia)));
}

// Sixteen finished texels onto the 32-bit target, as store_x8_avx2 puts eight.
template <bool kBlend>
RASTER_AVX512_FN void store_x16_avx512(uint32_t* out, __m512i p, bool may_be_opaque) {
    const __m512i amask = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    if (!kBlend) {
        _mm512_storeu_si512(out, _mm512_or_si512(p, amask));
        return;
    }
    const __m512i alpha = _mm512_and_si512(p, amask);
    if (may_be_opaque && _mm512_cmpeq_epi32_mask(alpha, amask) == 0xFFFF) {
        _mm512_storeu_si512(out, p);
        return;
    }
    const __mmask16 clear = _mm512_cmpeq_epi32_mask(alpha, _mm512_setzero_si512());
    if (clear == 0xFFFF) return;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i d = _mm512_loadu_si512(out);
    const __m512i lo = blend_over_x8(_mm512_unpacklo_epi8(p, zero), _mm512_unpacklo_epi8(d, zero));
    const __m512i hi = blend_over_x8(_mm512_unpackhi_epi8(p, zero), _mm512_unpackhi_epi8(d, zero));
    _mm512_mask_storeu_epi32(out, static_cast<__mmask16>(~clear), _mm512_or_si512(_mm512_packus_epi16(lo, hi), amask));
}
#endif

}   // namespace raster
#endif
