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
    // Rounded down to whole groups of four: n = 10 gives body = 8, and span_affine draws the last
    // two by its other paths.
    const int32_t body = n & ~3;
    if (kBilinear) {
        // Moves the sample point back half a texel in 32.32, so the whole part names the left or
        // upper texel and the fraction is the weight of its neighbour: u = 5.75 becomes 5.25,
        // texels 5 and 6 with weight 64 of 256 for texel 6.
        u -= int64_t{1} << 31;
        v -= int64_t{1} << 31;
    }
    // u is linear along the span, so its first and last pixels bound every texel column in
    // between.
    const int64_t first = u >> 32, last = (u + du * (body - 1)) >> 32;
    // Bilinear also reads the column to the right, so the last usable left column is one less: 62
    // rather than 63 for wmask = 63.
    const int64_t limit = kBilinear ? static_cast<int64_t>(smp.wmask) - 1 : static_cast<int64_t>(smp.wmask);
    // Zero means nothing was drawn, and span_affine then takes the whole span through paths that
    // mask each column.
    if (body == 0 || std::min(first, last) < 0 || std::max(first, last) > limit) return 0;
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
    // Only the columns must stay in range unmasked; the row is wrapped here once, since v holds
    // for the whole span.
    const uint32_t y0 = static_cast<uint32_t>(v >> 32) & smp.hmask;
    const uint32_t* const r0 = smp.texels + (y0 << smp.shift);
    if (kBilinear) {
        const uint32_t fy = static_cast<uint32_t>(v >> 24) & 0xFF;
        const uint32_t* const r1 = smp.texels + (((y0 + 1) & smp.hmask) << smp.shift);
        // The two weights add up to 256, so a blended channel peaks at 255 * 256 = 65280 and still
        // fits an unsigned 16-bit lane.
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
    // Point sampling takes u without the half-texel shift, as its whole part already names the
    // texel.
    point_row_x4<kWhite, kBlend>(dst, body, r0, u, du, colour16);
    return body;
}
#endif

#if defined(RASTER_AVX2)
// blend_four for four pixels in 16-bit lanes, each with its own weights.
RASTER_AVX2_FN __m256i blend_four_x4(__m256i c00, __m256i c10, __m256i c01, __m256i c11, __m256i wx, __m256i wy) {
    const __m256i w256 = _mm256_set1_epi16(256);
    // Each weight and its complement sum to 256, which keeps the 16-bit products from overflowing
    // when they are added.
    const __m256i gx = _mm256_sub_epi16(w256, wx), gy = _mm256_sub_epi16(w256, wy);
    return lerp_x16(lerp_x16(c00, c10, gx, wx), lerp_x16(c01, c11, gx, wx), gy, wy);
}

// The texels at `at` and one to the right of each, for eight pixels: left ones, right ones.
RASTER_AVX2_FN void texel_pairs_x8(const uint32_t* texels, const uint32_t* at, __m256i* left, __m256i* right) {
    // Sorts L0 R0 L1 R1 | L2 R2 L3 R3 into four left texels in the low half and four right ones in
    // the high half; the two 128-bit permutes below then join the halves of a and b in pixel
    // order.
    const __m256i evens_odds = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(texel_pairs_x4(texels, at[0], at[1], at[2], at[3]), evens_odds);
    const __m256i b = _mm256_permutevar8x32_epi32(texel_pairs_x4(texels, at[4], at[5], at[6], at[7]), evens_odds);
    *left = _mm256_permute2x128_si256(a, b, 0x20);
    *right = _mm256_permute2x128_si256(a, b, 0x31);
}

// Any 2D span on a 32-bit target (rotated ones too: u and v both move along
// it), eight pixels at a time: each pixel's texels gathered, then
// sample_point's texel or sample_bilinear's blend_four in 16-bit lanes, tint
// and store as the per-pixel loop does them. Returns the pixels drawn (a
// multiple of eight). Texel coordinates wrap as in the samplers.
template <bool kWhite, bool kBlend, bool kBilinear>
__attribute__((target("avx2"))) int32_t span_any_avx2(uint32_t* dst, int32_t n, const Sampler& smp, int64_t u,
                                                      int64_t v, int64_t du, int64_t dv, uint32_t color) {
    // The same half-texel shift as in span_affine_x4. No range test follows, because every
    // coordinate is masked in the loop.
    if (kBilinear) {
        u -= int64_t{1} << 31;
        v -= int64_t{1} << 31;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour =
        _mm256_broadcastsi128_si256(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128()));
    const __m256i wmask = _mm256_set1_epi32(static_cast<int>(smp.wmask));
    const __m256i hmask = _mm256_set1_epi32(static_cast<int>(smp.hmask));
    // _mm256_sll_epi32 takes its count from an XMM register, one count for all lanes.
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(smp.shift));
    const __m256i one = _mm256_set1_epi32(1);
    // 64-bit coordinates of pixels 0..3 and 4..7; the halves sorted into 32-bit lanes below.
    __m256i u0 = _mm256_set_epi64x(u + 3 * du, u + 2 * du, u + du, u);
    __m256i v0 = _mm256_set_epi64x(v + 3 * dv, v + 2 * dv, v + dv, v);
    // u1 and v1 run four pixels ahead of u0 and v0, so all four registers advance by eight steps
    // per round. The sums stay 64 bits wide so that carries out of the fraction reach the whole
    // texel.
    __m256i u1 = _mm256_add_epi64(u0, _mm256_set1_epi64x(4 * du));
    __m256i v1 = _mm256_add_epi64(v0, _mm256_set1_epi64x(4 * dv));
    const __m256i du8 = _mm256_set1_epi64x(8 * du), dv8 = _mm256_set1_epi64x(8 * dv);
    const __m256i halves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    int32_t i = 0;
    // Stops before a partial group: n = 21 draws 16 pixels and returns 16, and the caller steps u
    // and v by 16 and draws the other five.
    for (; i + 8 <= n; i += 8) {
        // Per pixel: whole texel (bits 32..63) and fraction (bits 24..31).
        const __m256i ua = _mm256_permutevar8x32_epi32(u0, halves), ub = _mm256_permutevar8x32_epi32(u1, halves);
        const __m256i va = _mm256_permutevar8x32_epi32(v0, halves), vb = _mm256_permutevar8x32_epi32(v1, halves);
        // After the sort, the high 128 bits of ua and ub hold the whole texels and the low ones
        // the fractions. Selector 0x31 joins the high halves and 0x20 the low ones, giving pixels
        // 0 to 7 in order.
        const __m256i ux = _mm256_permute2x128_si256(ua, ub, 0x31), ul = _mm256_permute2x128_si256(ua, ub, 0x20);
        const __m256i vy = _mm256_permute2x128_si256(va, vb, 0x31), vl = _mm256_permute2x128_si256(va, vb, 0x20);
        // The coordinates advance before any sampling, so the bilinear branch can leave by
        // continue without skipping the step.
        u0 = _mm256_add_epi64(u0, du8);
        u1 = _mm256_add_epi64(u1, du8);
        v0 = _mm256_add_epi64(v0, dv8);
        v1 = _mm256_add_epi64(v1, dv8);
        // Masking the two's complement value also wraps negative coordinates: -1 with wmask = 63
        // gives column 63.
        const __m256i x0 = _mm256_and_si256(ux, wmask);
        const __m256i row0 = _mm256_sll_epi32(_mm256_and_si256(vy, hmask), shift);
        const int* texels = reinterpret_cast<const int*>(smp.texels);
        __m256i p;
        if (!kBilinear) {
            alignas(32) int32_t at[8];
            // The OR acts as an addition because row0 has its low shift bits clear; this relies on
            // columns staying below 1 << shift.
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_or_si256(row0, x0));
            p = texels_x8(smp.texels, at);
        } else {
            // The mask comes after the addition, so the right neighbour of the last column is
            // column 0; row1 wraps from the last row to row 0 in the same way.
            const __m256i x1 = _mm256_and_si256(_mm256_add_epi32(x0, one), wmask);
            const __m256i row1 = _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(vy, one), hmask), shift);
            __m256i c00, c10, c01, c11;
            // For a pixel in the last column, the next texel in memory is not column 0, so a
            // single such pixel sends the whole group to the four separate gathers. Rows need no
            // such test, as row1 is already wrapped and loaded on its own.
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x0, wmask)) == 0) {
                // No pixel wraps the row: each pixel's two texels of a row lie side by side, one load.
                alignas(32) uint32_t at0[8], at1[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(at0), _mm256_or_si256(row0, x0));
                _mm256_store_si256(reinterpret_cast<__m256i*>(at1), _mm256_or_si256(row1, x0));
                texel_pairs_x8(smp.texels, at0, &c00, &c10);
                texel_pairs_x8(smp.texels, at1, &c01, &c11);
            } else {
                c00 = _mm256_i32gather_epi32(texels, _mm256_or_si256(row0, x0), 4);
                c10 = _mm256_i32gather_epi32(texels, _mm256_or_si256(row0, x1), 4);
                c01 = _mm256_i32gather_epi32(texels, _mm256_or_si256(row1, x0), 4);
                c11 = _mm256_i32gather_epi32(texels, _mm256_or_si256(row1, x1), 4);
            }
            // Each pixel's weight in both 16-bit halves of its lane, then in all four channels'
            // lanes in the order the byte unpacks give: pixels 0 1 | 4 5 low, 2 3 | 6 7 high.
            const __m256i fx = _mm256_srli_epi32(ul, 24), fy = _mm256_srli_epi32(vl, 24);
            // A weight is at most 255 and fits either half: 0x40 becomes 0x00400040, and unpacking
            // the register with itself then spreads it over the pixel's four channels.
            const __m256i fx2 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
            const __m256i fy2 = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
            __m256i lo = blend_four_x4(_mm256_unpacklo_epi8(c00, zero), _mm256_unpacklo_epi8(c10, zero),
                                       _mm256_unpacklo_epi8(c01, zero), _mm256_unpacklo_epi8(c11, zero),
                                       _mm256_unpacklo_epi32(fx2, fx2), _mm256_unpacklo_epi32(fy2, fy2));
            __m256i hi = blend_four_x4(_mm256_unpackhi_epi8(c00, zero), _mm256_unpackhi_epi8(c10, zero),
                                       _mm256_unpackhi_epi8(c01, zero), _mm256_unpackhi_epi8(c11, zero),
                                       _mm256_unpackhi_epi32(fx2, fx2), _mm256_unpackhi_epi32(fy2, fy2));
            if (!kWhite) {
                // A product is at most 255 * 255 = 65025, so the low 16 bits that mullo keeps are
                // the whole result.
                lo = div255_x16(_mm256_mullo_epi16(lo, colour));
                hi = div255_x16(_mm256_mullo_epi16(hi, colour));
            }
            // Both the unpacks and this pack work within 128-bit lanes, so the pixels come back in
            // their original order without a permute across lanes.
            store_x8_avx2<kBlend>(dst + i, _mm256_packus_epi16(lo, hi));
            continue;
        }
        // Reached by point sampling only; the bilinear branch has already tinted and stored its
        // pixels.
        if (!kWhite) p = modulate_x8(p, colour);
        store_x8_avx2<kBlend>(dst + i, p);
    }
    return i;
}
#endif

// Puts one modulated texel on its pixel: opaque texels replace it, clear ones
// leave it, the rest blend over it; a 16-bit target keeps 5-6-5 colour.
template <bool kSixteen, bool kBlend>
inline void store_texel(uint32_t* pixel, uint32_t t) {
    // Without kBlend the texel's alpha is ignored and even a clear texel is written. Stored alpha
    // is forced to 255 on the replacing path.
    const uint32_t a = t >> 24;
    if (!kBlend || a == 255) {
        *pixel = kSixteen ? render_quantise_565(t | 0xFF000000u) : (t | 0xFF000000u);
    } else if (a != 0) {
        // Blending reads the 32-bit pixel, and 5-6-5 rounding comes after it, so the result is
        // rounded once per store.
        const uint32_t out = blend_over(t, *pixel, a);
        *pixel = kSixteen ? render_quantise_565(out) : out;
    }
}

// Tries the narrowest case first: no texture, four-pixel groups on one row, a 1:1 copy, one pair
// of rows, then any direction. A vector path may draw only the front of the span; dst, n, u and v
// or the index i are then moved on, so the later paths continue at the next pixel.
template <bool kWhite, bool kSixteen, bool kBlend, bool kBilinear>
void span_affine(uint32_t* dst, int32_t n, const Sampler& smp, bool textured, int64_t u, int64_t v, int64_t du,
                 int64_t dv, uint32_t color) {
    // True when the colour changes nothing but alpha, as 0x80FFFFFF does; worked out once per span
    // for modulate_fast.
    const bool alpha_only = (color & 0x00FFFFFFu) == 0x00FFFFFFu;
    // No texel is read here, so smp and the coordinates are not used, and color is the source
    // pixel itself, whatever kWhite says.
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
    // A constant v is what lets the helper fix its texel rows once. 16-bit targets stay out
    // because the helper does not round to 5-6-5.
    if (!kSixteen && dv == 0) {
        const int32_t done = span_affine_x4<kWhite, kBlend, kBilinear>(dst, n, smp, u, v, du, color);
        dst += done;
        n -= done;
        // done is either zero or n rounded down to a multiple of four, so what remains is the
        // whole span or at most three pixels. v needs no step, as dv is zero.
        u += du * done;
        if (n == 0) return;
    }
#endif
    // At exactly one texel per pixel the fraction of u never changes, so a point-sampled span can
    // walk whole texels with an integer step.
    if (!kBilinear && dv == 0 && (du == (int64_t{1} << 32) || du == -(int64_t{1} << 32))) {
        // A 1:1 row copy, forward or mirrored.
        const uint32_t* row = smp.texels + ((static_cast<uint32_t>(v >> 32) & smp.hmask) << smp.shift);
        const int32_t step = du > 0 ? 1 : -1;
        // A mirrored span runs downwards: first = 9 with n = 10 ends at last = 0 and still fits,
        // hence the min and max in the test below.
        const int64_t first = u >> 32, last = first + static_cast<int64_t>(step) * (n - 1);
        if (std::min(first, last) >= 0 && std::max(first, last) <= static_cast<int64_t>(smp.wmask)) {
            const uint32_t* src = row + first;   // no wrap inside this span
            int32_t i = 0;
            // A block copy needs texels in pixel order, with no tint and no 5-6-5 rounding.
            if (kWhite && !kSixteen && step == 1) {
                // Runs of four opaque or four clear texels move at once.
                for (; i + 4 <= n; i += 4, src += 4) {
                    const uint32_t t0 = src[0], t1 = src[1], t2 = src[2], t3 = src[3];
                    // The AND keeps alpha 0xFF only if all four texels have it; a single 0xFE
                    // breaks the run.
                    if ((t0 & t1 & t2 & t3) >> 24 == 0xFF) {
                        std::memcpy(dst + i, src, 16);
                        continue;
                    }
                    // The OR has zero alpha only if all four are clear. Without blending, clear
                    // texels must still be written, so kBlend guards the skip.
                    if (kBlend && (t0 | t1 | t2 | t3) >> 24 == 0) continue;
                    // A mixed group goes pixel by pixel under the same rule as store_texel.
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
            // Finishes the up to three pixels left by the block loop, or draws the whole span
            // where that loop did not run; src and i have moved together.
            for (; i < n; ++i, src += step) {
                uint32_t t = *src;
                if (!kWhite) t = modulate_fast(t, color, alpha_only);
                store_texel<kSixteen, kBlend>(&dst[i], t);
            }
            return;
        }
        // The span crosses a texture edge, so each column is masked. A step of -1 is added as
        // 0xFFFFFFFF, and unsigned wraparound makes that a subtraction.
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
        // Near the top edge the shifted v goes negative and wraps: v = 0.25 becomes -0.25, so y0
        // is the last row, y1 is row 0 and fy is 192, giving row 0 three quarters of the weight.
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
        // Columns are masked per pixel, so this loop also takes spans that span_affine_x4 turned
        // down for wrapping, as well as 16-bit targets.
        for (; i + 2 <= n; i += 2, uu += 2 * du) {
            const int64_t ub = uu + du;
            const uint32_t fa = static_cast<uint32_t>(uu >> 24) & 0xFF, fb = static_cast<uint32_t>(ub >> 24) & 0xFF;
            const uint32_t a0 = static_cast<uint32_t>(uu >> 32) & smp.wmask, a1 = (a0 + 1) & smp.wmask;
            const uint32_t b0 = static_cast<uint32_t>(ub >> 32) & smp.wmask, b1 = (b0 + 1) & smp.wmask;
            // From the lowest lane up: pixel a's upper and lower texel, then pixel b's. Unpacking
            // the low half therefore yields both rows of a, and the high half both rows of b.
            const __m128i left = _mm_set_epi32(static_cast<int>(r1[b0]), static_cast<int>(r0[b0]),
                                               static_cast<int>(r1[a0]), static_cast<int>(r0[a0]));
            const __m128i right = _mm_set_epi32(static_cast<int>(r1[b1]), static_cast<int>(r0[b1]),
                                                static_cast<int>(r1[a1]), static_cast<int>(r0[a1]));
            const __m128i wa = _mm_set1_epi16(static_cast<short>(fa)),
                          ga = _mm_set1_epi16(static_cast<short>(256 - fa));
            const __m128i wb = _mm_set1_epi16(static_cast<short>(fb)),
                          gb = _mm_set1_epi16(static_cast<short>(256 - fb));
            // Each row is blended across and cut back to 8 bits before the down-blend: 100 and 200
            // with weight 64 give (100 * 192 + 200 * 64) >> 8 = 125.
            const __m128i across_a = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(left, zero), ga),
                                                                  _mm_mullo_epi16(_mm_unpacklo_epi8(right, zero), wa)),
                                                    8);
            const __m128i across_b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(left, zero), gb),
                                                                  _mm_mullo_epi16(_mm_unpackhi_epi8(right, zero), wb)),
                                                    8);
            // Regroups from one register per pixel to one per row, so a single multiply by gy and
            // wy serves both pixels.
            const __m128i tops = _mm_unpacklo_epi64(across_a, across_b);
            const __m128i bottoms = _mm_unpackhi_epi64(across_a, across_b);
            const __m128i down =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tops, gy), _mm_mullo_epi16(bottoms, wy)), 8);
            const __m128i packed = _mm_packus_epi16(down, down);
            // Packing down with itself repeats the two pixels; only the low eight bytes are read,
            // four for each pixel.
            uint32_t two[2] = {static_cast<uint32_t>(_mm_cvtsi128_si32(packed)),
                               static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)))};
            for (int k = 0; k < 2; ++k) {
                uint32_t t = two[k];
                if (!kWhite) t = modulate_fast(t, color, alpha_only);
                store_texel<kSixteen, kBlend>(&dst[i + k], t);
            }
        }
#endif
        // With SSE2 at most one pixel is left here; otherwise this loop draws the whole span.
        for (; i < n; ++i, uu += du) {
            const uint32_t fx = static_cast<uint32_t>(uu >> 24) & 0xFF;
            const uint32_t x0 = static_cast<uint32_t>(uu >> 32) & smp.wmask, x1 = (x0 + 1) & smp.wmask;
            uint32_t t = blend_four(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
            if (!kWhite) t = modulate_fast(t, color, alpha_only);
            store_texel<kSixteen, kBlend>(&dst[i], t);
        }
        return;
    }
    int32_t i = 0;
#if defined(RASTER_AVX2)
    // The wide path writes full 32-bit colour, so 16-bit targets skip it, and the flag can turn it
    // off at run time.
    if (!kSixteen && g_render_wide_simd) {
        // The result is the number of pixels drawn; u and v must move by the same count or the
        // tail would repeat texels from the start of the span.
        i = span_any_avx2<kWhite, kBlend, kBilinear>(dst, n, smp, u, v, du, dv, color);
        u += du * i;
        v += dv * i;
    }
#endif
    for (; i < n; ++i, u += du, v += dv) {
        // The samplers get u and v without the half-texel shift that the row paths above subtract
        // themselves.
        uint32_t t = kBilinear ? sample_bilinear(smp, u, v) : sample_point(smp, u, v);
        if (!kWhite) t = modulate_fast(t, color, alpha_only);
        store_texel<kSixteen, kBlend>(&dst[i], t);
    }
}

// Turns the last run-time flag into a template argument, after pick_affine_span has fixed the
// other three.
template <bool kWhite, bool kSixteen, bool kBlend>
AffineSpanFn pick_filter(bool bilinear) {
    return bilinear ? span_affine<kWhite, kSixteen, kBlend, true> : span_affine<kWhite, kSixteen, kBlend, false>;
}

}   // namespace

// Maps four run-time flags to one of sixteen span_affine instances, so the pixel loops carry no
// tests for them. With white set, the per-pixel tint of texels is left out, so it suits only a
// colour that would leave texels unchanged.
AffineSpanFn pick_affine_span(bool white, bool sixteen, bool blend, bool bilinear) {
    if (white) {
        if (sixteen) return blend ? pick_filter<true, true, true>(bilinear) : pick_filter<true, true, false>(bilinear);
        return blend ? pick_filter<true, false, true>(bilinear) : pick_filter<true, false, false>(bilinear);
    }
    if (sixteen) return blend ? pick_filter<false, true, true>(bilinear) : pick_filter<false, true, false>(bilinear);
    return blend ? pick_filter<false, false, true>(bilinear) : pick_filter<false, false, false>(bilinear);
}

}   // namespace raster
