// The fast 2D span: affine texture steps, one colour, depth always passing.
#include <algorithm>
#include <cstring>

#include "host/render_raster.h"
#include "host/render_raster_simd.h"

namespace raster {
namespace {

#if defined(__SSE2__)
// The body of a 2D span on a 32-bit target whose texel row holds (v fixed) and
// whose texels never wrap: four pixels at a time. Returns the pixels drawn (a
// multiple of four; none when the span wraps the texture).
template <bool kWhite, bool kBlend, bool kBilinear>
int32_t span_affine_x4(uint32_t* dst, int32_t n, const Sampler& smp, int64_t u, int64_t v, int64_t du, uint32_t color) {
    // Rounds down to a multiple of four: a span of 10 gives a body of 8, and the caller draws the
    // last 2.
    const int32_t body = n & ~3;
    // Bilinear filtering measures from texel centres, so half a texel comes off first. For u =
    // 3.25 this gives 2.75: texels 2 and 3, with weight 0.75 * 256 = 192 on texel 3.
    if (kBilinear) {
        u -= int64_t{1} << 31;
        v -= int64_t{1} << 31;
    }
    // u moves in a straight line, so its smallest and largest texels lie at the two ends and
    // checking those covers the whole body. The shift rounds down, so u = -0.25 becomes -1 and is
    // refused.
    const int64_t first = u >> 32, last = (u + du * (body - 1)) >> 32;
    // Bilinear also reads the texel to the right, so the left one must stop one short of the row's
    // end: 62 where wmask is 63.
    const int64_t limit = kBilinear ? static_cast<int64_t>(smp.wmask) - 1 : static_cast<int64_t>(smp.wmask);
    // Nothing has been written at this point, so returning 0 lets span_affine draw the whole span
    // by a path that wraps.
    if (body == 0 || std::min(first, last) < 0 || std::max(first, last) > limit) return 0;
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
    // Only u has to stay inside the texture; the row is fixed, so v is wrapped here once.
    const uint32_t y0 = static_cast<uint32_t>(v >> 32) & smp.hmask;
    const uint32_t* const r0 = smp.texels + (y0 << smp.shift);
    if (kBilinear) {
        const uint32_t fy = static_cast<uint32_t>(v >> 24) & 0xFF;
        const uint32_t* const r1 = smp.texels + (((y0 + 1) & smp.hmask) << smp.shift);
        // The two weights add up to 256, so a blended lane is at most 255 * 256 = 65280 and still
        // fits in 16 unsigned bits.
        const __m128i wy = _mm_set1_epi16(static_cast<short>(fy)), gy = _mm_set1_epi16(static_cast<short>(256 - fy));
        for (int32_t i = 0; i < body; i += 4, u += 4 * du) {
            const int64_t u1 = u + du, u2 = u1 + du, u3 = u2 + du;
            const __m128i lo =
                bilinear_x2(r0, r1, static_cast<uint32_t>(u >> 32), static_cast<uint32_t>(u1 >> 32),
                            static_cast<uint32_t>(u >> 24) & 0xFF, static_cast<uint32_t>(u1 >> 24) & 0xFF, gy, wy);
            const __m128i hi =
                bilinear_x2(r0, r1, static_cast<uint32_t>(u2 >> 32), static_cast<uint32_t>(u3 >> 32),
                            static_cast<uint32_t>(u2 >> 24) & 0xFF, static_cast<uint32_t>(u3 >> 24) & 0xFF, gy, wy);
            __m128i p = _mm_packus_epi16(lo, hi);
            if (!kWhite) p = modulate_x4(p, colour16);
            store_x4<kBlend>(dst + i, p);
        }
        return body;
    }
    point_row_x4<kWhite, kBlend>(dst, body, r0, u, du, colour16);
    return body;
}
#endif

// Puts one modulated texel on its pixel: opaque texels replace it, clear ones
// leave it, the rest blend over it; a 16-bit target keeps 5-6-5 colour.
template <bool kSixteen, bool kBlend>
inline void store_texel(uint32_t* pixel, uint32_t t) {
    const uint32_t a = t >> 24;
    // Without blending the texel's alpha is ignored and the pixel is written as opaque, even for a
    // clear texel.
    if (!kBlend || a == 255) {
        *pixel = kSixteen ? render_quantise_565(t | 0xFF000000u) : (t | 0xFF000000u);
    } else if (a != 0) {
        const uint32_t out = blend_over(t, *pixel, a);
        *pixel = kSixteen ? render_quantise_565(out) : out;
    }
}

// Draws n pixels from dst on, with u and v as 32.32 texel positions of the first one. The special
// cases come first, and a case that cannot take the span, or only takes part of it, hands the rest
// down with dst, n and u moved on to match. The per-pixel loop at the end handles what no earlier
// case accepts.
template <bool kWhite, bool kSixteen, bool kBlend, bool kBilinear>
void span_affine(uint32_t* dst, int32_t n, const Sampler& smp, bool textured, int64_t u, int64_t v, int64_t du,
                 int64_t dv, uint32_t color) {
    // With red, green and blue all 255 the tint can change nothing but alpha; this is worked out
    // once per span and handed to modulate_fast.
    const bool alpha_only = (color & 0x00FFFFFFu) == 0x00FFFFFFu;
    if (!textured) {
        uint32_t c = color;
        uint32_t a = c >> 24;
        for (int32_t i = 0; i < n; ++i) {
            uint32_t out = !kBlend || a == 255 ? (c | 0xFF000000u) : a == 0 ? dst[i] : blend_over(c, dst[i], a);
            dst[i] = kSixteen ? render_quantise_565(out) : out;
        }
        return;
    }
#if defined(__SSE2__)
    // Leaves 0 to 3 pixels for the code below, or the whole span when it would wrap. v needs no
    // step afterwards because dv is 0.
    if (!kSixteen && dv == 0) {
        const int32_t done = span_affine_x4<kWhite, kBlend, kBilinear>(dst, n, smp, u, v, du, color);
        dst += done;
        n -= done;
        u += du * done;
        if (n == 0) return;
    }
#endif
    // At exactly one texel per pixel the fraction of u never changes, so the texel index moves by
    // exactly one each time and u itself need not be tracked.
    if (!kBilinear && dv == 0 && (du == (int64_t{1} << 32) || du == -(int64_t{1} << 32))) {
        // A 1:1 row copy, forward or mirrored.
        const uint32_t* row = smp.texels + ((static_cast<uint32_t>(v >> 32) & smp.hmask) << smp.shift);
        const int32_t step = du > 0 ? 1 : -1;
        const int64_t first = u >> 32, last = first + static_cast<int64_t>(step) * (n - 1);
        if (std::min(first, last) >= 0 && std::max(first, last) <= static_cast<int64_t>(smp.wmask)) {
            const uint32_t* src = row + first;   // no wrap inside this span
            int32_t i = 0;
            // Moving four at once needs texels in pixel order, no tint and no 5-6-5 rounding.
            if (kWhite && !kSixteen && step == 1) {
                // Runs of four opaque or four clear texels move at once.
                for (; i + 4 <= n; i += 4, src += 4) {
                    const uint32_t t0 = src[0], t1 = src[1], t2 = src[2], t3 = src[3];
                    // The AND has 0xFF on top only if all four alphas are 255; such texels already
                    // hold the final pixel value and can be copied as they are.
                    if ((t0 & t1 & t2 & t3) >> 24 == 0xFF) {
                        std::memcpy(dst + i, src, 16);
                        continue;
                    }
                    // The OR has zero on top only if all four alphas are 0. This skip needs
                    // kBlend, since without it clear texels are still written as opaque.
                    if (kBlend && (t0 | t1 | t2 | t3) >> 24 == 0) continue;
                    const uint32_t ts[4] = {t0, t1, t2, t3};
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t a = ts[k] >> 24;
                        if (!kBlend || a == 255)
                            dst[i + k] = ts[k] | 0xFF000000u;
                        else if (a != 0)
                            dst[i + k] = blend_over(ts[k], dst[i + k], a);
                    }
                }
            }
            // Takes up i and src where the loop above stopped, or draws the whole span if that
            // loop did not run.
            for (; i < n; ++i, src += step) {
                uint32_t t = *src;
                if (!kWhite) t = modulate_fast(t, color, alpha_only);
                store_texel<kSixteen, kBlend>(&dst[i], t);
            }
            return;
        }
        // A negative start or a step of -1 works as unsigned arithmetic because the mask keeps
        // just the low bits: with wmask 63, a first texel of -1 reads texel 63, and a forward step
        // then reads texel 0.
        uint32_t x = static_cast<uint32_t>(first);
        for (int32_t i = 0; i < n; ++i, x += static_cast<uint32_t>(step)) {
            uint32_t t = row[x & smp.wmask];
            if (!kWhite) t = modulate_fast(t, color, alpha_only);
            store_texel<kSixteen, kBlend>(&dst[i], t);
        }
        return;
    }
    if (kBilinear && dv == 0) {
        // One pair of texel rows for the whole span.
        const int64_t vv = v - (int64_t{1} << 31);
        const uint32_t fy = static_cast<uint32_t>(vv >> 24) & 0xFF;
        const uint32_t y0 = static_cast<uint32_t>(vv >> 32) & smp.hmask, y1 = (y0 + 1) & smp.hmask;
        const uint32_t* r0 = smp.texels + (y0 << smp.shift);
        const uint32_t* r1 = smp.texels + (y1 << smp.shift);
        int64_t uu = u - (int64_t{1} << 31);
        int32_t i = 0;
#if defined(__SSE2__)
        // Two pixels at a time: both across-blends, then one down-blend.
        const __m128i zero = _mm_setzero_si128();
        const __m128i wy = _mm_set1_epi16(static_cast<short>(fy)), gy = _mm_set1_epi16(static_cast<short>(256 - fy));
        for (; i + 2 <= n; i += 2, uu += 2 * du) {
            const int64_t ub = uu + du;
            const uint32_t fa = static_cast<uint32_t>(uu >> 24) & 0xFF, fb = static_cast<uint32_t>(ub >> 24) & 0xFF;
            // Each index is masked on its own, so the last texel of a row pairs with the first.
            const uint32_t a0 = static_cast<uint32_t>(uu >> 32) & smp.wmask, a1 = (a0 + 1) & smp.wmask;
            const uint32_t b0 = static_cast<uint32_t>(ub >> 32) & smp.wmask, b1 = (b0 + 1) & smp.wmask;
            // Lanes from low to high are pixel a's upper and lower texel, then pixel b's. The low
            // half therefore unpacks to a and the high half to b, each with its own across weight.
            const __m128i left = _mm_set_epi32(static_cast<int>(r1[b0]), static_cast<int>(r0[b0]),
                                               static_cast<int>(r1[a0]), static_cast<int>(r0[a0]));
            const __m128i right = _mm_set_epi32(static_cast<int>(r1[b1]), static_cast<int>(r0[b1]),
                                                static_cast<int>(r1[a1]), static_cast<int>(r0[a1]));
            const __m128i wa = _mm_set1_epi16(static_cast<short>(fa)),
                          ga = _mm_set1_epi16(static_cast<short>(256 - fa));
            const __m128i wb = _mm_set1_epi16(static_cast<short>(fb)),
                          gb = _mm_set1_epi16(static_cast<short>(256 - fb));
            // For example, 100 and 200 with a weight of 64 give (100 * 192 + 200 * 64) >> 8 = 125.
            const __m128i across_a = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(left, zero), ga),
                                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(right, zero), wa)),
                                                    8);
            const __m128i across_b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(left, zero), gb),
                                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(right, zero), wb)),
                                                    8);
            // Regroups by row, upper results of both pixels in one register and lower ones in the
            // other, so one multiply pair blends both pixels down.
            const __m128i tops = _mm_unpacklo_epi64(across_a, across_b);
            const __m128i bottoms = _mm_unpackhi_epi64(across_a, across_b);
            const __m128i down =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tops, gy), _mm_mullo_epi16(bottoms, wy)), 8);
            const __m128i packed = _mm_packus_epi16(down, down);
            uint32_t two[2] = {static_cast<uint32_t>(_mm_cvtsi128_si32(packed)),
                               static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)))};
            for (int k = 0; k < 2; ++k) {
                uint32_t t = two[k];
                if (!kWhite) t = modulate_fast(t, color, alpha_only);
                store_texel<kSixteen, kBlend>(&dst[i + k], t);
            }
        }
#endif
        // Draws the odd last pixel after the pairs, or the full span where SSE2 is absent.
        for (; i < n; ++i, uu += du) {
            const uint32_t fx = static_cast<uint32_t>(uu >> 24) & 0xFF;
            const uint32_t x0 = static_cast<uint32_t>(uu >> 32) & smp.wmask, x1 = (x0 + 1) & smp.wmask;
            uint32_t t = blend_four(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
            if (!kWhite) t = modulate_fast(t, color, alpha_only);
            store_texel<kSixteen, kBlend>(&dst[i], t);
        }
        return;
    }
    // Reached when v changes along the span, or for point sampling at a scale other than 1:1. u
    // and v are passed without the half-texel shift used above.
    for (int32_t i = 0; i < n; ++i, u += du, v += dv) {
        uint32_t t = kBilinear ? sample_bilinear(smp, u, v) : sample_point(smp, u, v);
        if (!kWhite) t = modulate_fast(t, color, alpha_only);
        store_texel<kSixteen, kBlend>(&dst[i], t);
    }
}

template <bool kWhite, bool kSixteen, bool kBlend>
AffineSpanFn pick_filter(bool bilinear) {
    return bilinear ? span_affine<kWhite, kSixteen, kBlend, true> : span_affine<kWhite, kSixteen, kBlend, false>;
}

}   // namespace

// The flags become template arguments here, once, so the pixel loops do not test them. Pass white
// only for an opaque white colour, because textured spans then skip the tint altogether.
AffineSpanFn pick_affine_span(bool white, bool sixteen, bool blend, bool bilinear) {
    if (white) {
        if (sixteen) return blend ? pick_filter<true, true, true>(bilinear) : pick_filter<true, true, false>(bilinear);
        return blend ? pick_filter<true, false, true>(bilinear) : pick_filter<true, false, false>(bilinear);
    }
    if (sixteen) return blend ? pick_filter<false, true, true>(bilinear) : pick_filter<false, true, false>(bilinear);
    return blend ? pick_filter<false, false, true>(bilinear) : pick_filter<false, false, false>(bilinear);
}

}   // namespace raster
