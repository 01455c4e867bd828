// Whole axis-aligned screen rectangles: one span per row, and on a 32-bit
// target texel columns worked out once for all rows.
#include <algorithm>
#include <array>
#include <cmath>

#include "host/render_raster.h"
#include "host/render_raster_simd.h"

namespace raster {

uint64_t g_texels_generation = 1;

namespace {

// Whether `skip` leaves any pixel of row py in [x0, x1).
inline bool row_left(const RectSkip& skip, int32_t py, int32_t x0, int32_t x1) {
    return skip.draws(py) && !(skip.lo[py] <= x0 && skip.hi[py] >= x1);
}

// ---- The box around a sprite's texels ---------------------------------------------------------
// Sprites sit in the atlas with clear margins, and a clear texel blended over
// a pixel leaves it as it is: a blended rectangle draws only the pixels that
// sample texels in the box around those of its texel rectangle that are not
// clear. Found once for each texel rectangle, kept while the texels stay the same.

struct ClearBox {
    const uint32_t* texels = nullptr;   // none: the slot is empty
    uint64_t generation = 0;
    uint32_t shift = 0;
    int64_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;     // the texel rectangle, inclusive
    int64_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;   // the box inside it, inclusive (x0 > x1: all clear)
};
std::array<ClearBox, 1024> g_clear_boxes;

// The box of texel rectangle [c0, c1] x [r0, r1]; none where it leaves the texture.
const ClearBox* clear_box(const Sampler& smp, int64_t c0, int64_t c1, int64_t r0, int64_t r1) {
    if (c0 < 0 || r0 < 0 || c0 > c1 || r0 > r1 || c1 > static_cast<int64_t>(smp.wmask) ||
        r1 > static_cast<int64_t>(smp.hmask))
        return nullptr;
    const uint64_t h = (static_cast<uint64_t>(c0) * 0x9E3779B1u + static_cast<uint64_t>(c1) * 0x85EBCA77u +
                        static_cast<uint64_t>(r0) * 0xC2B2AE3Du + static_cast<uint64_t>(r1) * 0x27D4EB2Fu) >>
                       7;
    ClearBox& b = g_clear_boxes[h % g_clear_boxes.size()];
    if (b.texels == smp.texels && b.generation == g_texels_generation && b.shift == smp.shift && b.c0 == c0 &&
        b.c1 == c1 && b.r0 == r0 && b.r1 == r1)
        return &b;
    b.x0 = c1 + 1;
    b.x1 = c0 - 1;
    b.y0 = r1 + 1;
    b.y1 = r0 - 1;
    for (int64_t r = r0; r <= r1; ++r) {
        const uint32_t* row = smp.texels + (static_cast<size_t>(r) << smp.shift);
        int64_t a = c0, e = c1;
#if defined(__SSE2__)
        const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm_setzero_si128();
        auto clear4 = [&](int64_t at) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
            return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, amask), zero)) == 0xFFFF;
        };
        while (a + 3 <= c1 && clear4(a)) a += 4;
#endif
        while (a <= c1 && (row[a] >> 24) == 0) ++a;
        if (a > c1) continue;
        // Only what lies beyond the box so far is looked at from the right.
        const int64_t stop = std::max(a, b.x1 + 1);
#if defined(__SSE2__)
        while (e - 3 >= stop && clear4(e - 3)) e -= 4;
#endif
        while (e >= stop && (row[e] >> 24) == 0) --e;
        b.x0 = std::min(b.x0, a);
        b.x1 = std::max(b.x1, e);
        b.y0 = std::min(b.y0, r);
        b.y1 = r;
    }
    b.texels = smp.texels;
    b.generation = g_texels_generation;
    b.shift = smp.shift;
    b.c0 = c0;
    b.c1 = c1;
    b.r0 = r0;
    b.r1 = r1;
    return &b;
}

// floor(a / b) for b > 0.
inline int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Pixels [*a, *b) of a row of n hold every pixel whose texel column
// (u + du * i) >> 32 lies in [first, last].
void pixels_of_columns(int64_t u, int64_t du, int32_t n, int64_t first, int64_t last, int32_t* a, int32_t* b) {
    const int64_t one = int64_t{1} << 32;
    int64_t from = 0, to = n;
    if (first > last || (du == 0 && ((u >> 32) < first || (u >> 32) > last))) {
        to = 0;
    } else if (du > 0) {
        from = -floor_div(u - first * one, du);      // ceil((first * one - u) / du)
        to = -floor_div(u - (last + 1) * one, du);   // ceil(((last + 1) * one - u) / du)
    } else if (du < 0) {
        from = floor_div(u - (last + 1) * one, -du) + 1;
        to = floor_div(u - first * one, -du) + 1;
    }
    *a = static_cast<int32_t>(std::clamp<int64_t>(from, 0, n));
    *b = static_cast<int32_t>(std::clamp<int64_t>(to, 0, n));
    if (*a >= *b) *a = *b = 0;
}

// Whether drawing only pixels [pa, pb) of n on texel rows [first, last] of
// rows [lo, hi] leaves out enough to pay for the trimmed loops' extra steps.
inline bool worth_trimming(int32_t pa, int32_t pb, int32_t n, int64_t first, int64_t last, int64_t lo, int64_t hi) {
    const int64_t rows_out = std::max<int64_t>(first - lo, 0) + std::max<int64_t>(hi - last, 0);
    return (pb - pa) * 8 <= n * 7 || rows_out * 8 >= hi - lo + 1;
}

// Pixels [*from, *to) widened within [0, n) to whole groups of eight: the
// pixels added are clear ones, and drawing them costs less than an odd end.
inline void widen_to_eights(int32_t n, int32_t* from, int32_t* to) {
    const int32_t want = (*to - *from + 7) & ~7;
    *to = std::min(n, *from + want);
    *from = std::max(0, *to - want);
}

#if defined(__SSE2__)

#if defined(RASTER_AVX2)
// Texel row `src` blended across for pixel pairs [0, pairs), pairs even: across_x2 four pixels at a time.
__attribute__((target("avx2"))) void across_rows_avx2(__m128i* out, const uint32_t* src, const uint32_t* xs,
                                                      const __m128i* gts, const __m128i* wts, size_t pairs) {
    const __m256i zero = _mm256_setzero_si256();
    for (size_t k = 0; k < pairs; k += 2) {
        __m256i t = texel_pairs_x4(src, xs[2 * k], xs[2 * k + 1], xs[2 * k + 2], xs[2 * k + 3]);
        t = _mm256_shuffle_epi32(t, 0xD8);   // per lane: left texels of both pixels, then right ones
        const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(gts + k));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wts + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            lerp_x16(_mm256_unpacklo_epi8(t, zero), _mm256_unpackhi_epi8(t, zero), g, w));
    }
}

// Rows a and b blended down by fy and stored, eight pixels at a time; returns
// the pixel pairs done (a multiple of four).
template <bool kWhite, bool kBlend>
__attribute__((target("avx2"))) size_t down_rows_avx2(uint32_t* dst, const __m128i* a, const __m128i* b, size_t pairs,
                                                      uint32_t fy, __m128i colour16) {
    const __m256i wy = _mm256_set1_epi16(static_cast<short>(fy)), gy = _mm256_set1_epi16(static_cast<short>(256 - fy));
    const __m256i colour = _mm256_broadcastsi128_si256(colour16);
    const bool may_be_opaque = kWhite || tint_may_be_opaque(colour16);
    size_t k = 0;
    const __m256i alphas = _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000u));
    for (; k + 4 <= pairs; k += 4) {
        const __m256i* pa = reinterpret_cast<const __m256i*>(a + k);
        const __m256i* pb = reinterpret_cast<const __m256i*>(b + k);
        // Clear across both rows: clear after the down blend and the colour, so the pixels stay as they are.
        if (kBlend &&
            _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(pa), _mm256_loadu_si256(pa + 1)),
                                               _mm256_or_si256(_mm256_loadu_si256(pb), _mm256_loadu_si256(pb + 1))),
                               alphas))
            continue;
        __m256i lo = lerp_x16(_mm256_loadu_si256(pa), _mm256_loadu_si256(pb), gy, wy);
        __m256i hi = lerp_x16(_mm256_loadu_si256(pa + 1), _mm256_loadu_si256(pb + 1), gy, wy);
        if (!kWhite) {   // modulate_x8, on the channels still in 16-bit lanes
            lo = div255_x16(_mm256_mullo_epi16(lo, colour));
            hi = div255_x16(_mm256_mullo_epi16(hi, colour));
        }
        // Lanes hold pixels 0 1 4 5 | 2 3 6 7 after the pack; the permute puts them in order.
        store_x8_avx2<kBlend>(dst + 2 * k, _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8), may_be_opaque);
    }
    return k;
}

// down_rows_avx2 sixteen pixels at a time; returns the pixel pairs done (a multiple of eight).
template <bool kWhite, bool kBlend>
__attribute__((target("avx512f,avx512bw"))) size_t down_rows_avx512(uint32_t* dst, const __m128i* a, const __m128i* b,
                                                                    size_t pairs, uint32_t fy, __m128i colour16) {
    const __m512i wy = _mm512_set1_epi16(static_cast<short>(fy)), gy = _mm512_set1_epi16(static_cast<short>(256 - fy));
    const __m512i colour = _mm512_set1_epi64(_mm_cvtsi128_si64(colour16));   // both pixels of colour16 are alike
    const bool may_be_opaque = kWhite || tint_may_be_opaque(colour16);
    const __m512i alphas = _mm512_set1_epi64(static_cast<long long>(0xFFFF000000000000u));
    // After the pack each 128-bit lane holds two pixels of lo and two of hi; this puts the sixteen in order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    size_t k = 0;
    for (; k + 8 <= pairs; k += 8) {
        const __m512i a0 = _mm512_loadu_si512(a + k), a1 = _mm512_loadu_si512(a + k + 4);
        const __m512i b0 = _mm512_loadu_si512(b + k), b1 = _mm512_loadu_si512(b + k + 4);
        if (kBlend &&
            _mm512_test_epi64_mask(_mm512_or_si512(_mm512_or_si512(a0, a1), _mm512_or_si512(b0, b1)), alphas) == 0)
            continue;
        __m512i lo = lerp_x32(a0, b0, gy, wy), hi = lerp_x32(a1, b1, gy, wy);
        if (!kWhite) {
            lo = div255_x32(_mm512_mullo_epi16(lo, colour));
            hi = div255_x32(_mm512_mullo_epi16(hi, colour));
        }
        store_x16_avx512<kBlend>(dst + 2 * k, _mm512_maskz_permutexvar_epi64(0xFF, order, _mm512_packus_epi16(lo, hi)),
                                 may_be_opaque);
    }
    return k;
}

// Point-sampled pixels [0, body) of a 1:1 forward run from texel `src`: the
// 1:1 loop of point_row_x4, eight pixels at a time; returns the pixels done.
template <bool kWhite, bool kBlend>
__attribute__((target("avx2"))) int32_t copy_row_avx2(uint32_t* dst, int32_t body, const uint32_t* src,
                                                      __m128i colour16) {
    const __m256i colour = _mm256_broadcastsi128_si256(colour16);
    int32_t i = 0;
    for (; i + 8 <= body; i += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (!kWhite) p = modulate_x8(p, colour);
        store_x8_avx2<kBlend>(dst + i, p);
    }
    return i;
}
#endif

// A bilinear rectangle on a 32-bit target whose texel columns are the same on
// every row (u does not move with y, nor v with x): each texel row is blended
// across once into a row buffer, and every pixel row that samples it only
// blends two buffers down. The same arithmetic as span_affine row by row.
// False (nothing drawn) where the rows would wrap the texture.
// kTrim: whether the box around the texels that are not clear is looked
// for; a rectangle it does not trim is drawn by the plain loops.
template <bool kWhite, bool kBlend, bool kTrim = kBlend>
bool rect_bilinear_x4(const SpanContext& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1, const RectSkip* skip) {
    const DrawState& s = *c.s;
    const Triangle& t = *c.t;
    const Sampler& smp = s.sampler;
    const int32_t n = x1 - x0, body = n & ~3;
    const int64_t du = c.fast_du;
    const int64_t u = to_fixed32(t.uq.at(x0, y0, t.x0, t.y0));
    const int64_t uu = u - (int64_t{1} << 31);
    const int64_t first = uu >> 32, last = (uu + du * (body - 1)) >> 32;
    if (body < 8 || n > RENDER_WIDTH || std::min(first, last) < 0 ||
        std::max(first, last) > static_cast<int64_t>(smp.wmask) - 1)
        return false;
    // Blended: only the pixels [pa, pb) of the rows on texel rows [ty_first, ty_last] sample texels that are
    // not clear (their pairs [k0, k1) blended across).
    int32_t pa = 0, pb = n;
    int64_t ty_first = INT64_MIN, ty_last = INT64_MAX;
    size_t k0 = 0, k1 = static_cast<size_t>(body) / 2;
    if (kTrim) {
        const int64_t half = int64_t{1} << 31;
        const int64_t ua = uu >> 32, ub = (uu + du * (n - 1)) >> 32;
        const int64_t ra = (to_fixed32(t.vq.at(x0, y0, t.x0, t.y0)) - half) >> 32;
        const int64_t rb = (to_fixed32(t.vq.at(x0, y1 - 1, t.x0, t.y0)) - half) >> 32;
        if (const ClearBox* box =
                clear_box(smp, std::min(ua, ub), std::max(ua, ub) + 1, std::min(ra, rb), std::max(ra, rb) + 1)) {
            pixels_of_columns(uu, du, n, box->x0 - 1, box->x1, &pa, &pb);
            if (pa >= pb && !s.zwrite) return true;
            pa &= ~1;   // whole pixel pairs
            widen_to_eights(n, &pa, &pb);
            pa &= ~1;
            ty_first = box->y0 - 1;
            ty_last = box->y1;
            if (!worth_trimming(pa, pb, n, ty_first, ty_last, std::min(ra, rb), std::max(ra, rb)))
                return rect_bilinear_x4<kWhite, kBlend, false>(c, x0, x1, y0, y1, skip);
            k0 = static_cast<size_t>(pa / 2) & ~size_t{1};
            k1 = std::min(static_cast<size_t>(body) / 2, (static_cast<size_t>(pb + 1) / 2 + 1) & ~size_t{1});
        }
    }
    // Texel columns and weights of every pixel pair, the same on each row.
    alignas(16) uint32_t xs[RENDER_WIDTH];
    __m128i wts[RENDER_WIDTH / 2], gts[RENDER_WIDTH / 2];
    for (int32_t i = 0; i < body; i += 2) {
        const int64_t ua = uu + du * i, ub = ua + du;
        xs[i] = static_cast<uint32_t>(ua >> 32);
        xs[i + 1] = static_cast<uint32_t>(ub >> 32);
        wts[i / 2] = weights_x2(static_cast<uint32_t>(ua >> 24) & 0xFF, static_cast<uint32_t>(ub >> 24) & 0xFF);
        gts[i / 2] = _mm_sub_epi16(_mm_set1_epi16(256), wts[i / 2]);
    }
    // Kept in 16-bit lanes, two pixels to a register, as the down blend takes them.
    __m128i across[2][RENDER_WIDTH / 2];
    int64_t held[2] = {-1, -1};   // the texel row in each buffer
    auto fill = [&](uint32_t row, int slot) {
        const uint32_t* src = smp.texels + (row << smp.shift);
        __m128i* out = across[slot];
        held[slot] = row;
        if (k0 >= k1) return;
#if defined(RASTER_AVX2)
        if (g_render_wide_simd) {
            across_rows_avx2(out + k0, src, xs + 2 * k0, gts + k0, wts + k0, k1 - k0);
            return;
        }
#endif
        for (size_t k = k0; k < k1; ++k) out[k] = across_x2(src, xs[2 * k], xs[2 * k + 1], gts[k], wts[k]);
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(t.color)), zero);
    int64_t v_next = to_fixed32(t.vq.at(x0, y0, t.x0, t.y0));
    for (int32_t py = y0; py < y1; ++py) {
        const int64_t v = v_next;
        if (py + 1 < y1) v_next = to_fixed32(t.vq.at(x0, py + 1, t.x0, t.y0));
        if (skip && !row_left(*skip, py, x0, x1)) continue;
        const int64_t vv = v - (int64_t{1} << 31);
        const uint32_t fy = static_cast<uint32_t>(vv >> 24) & 0xFF;
        const uint32_t ty0 = static_cast<uint32_t>(vv >> 32) & smp.hmask, ty1 = (ty0 + 1) & smp.hmask;
        if ((vv >> 32) < ty_first || (vv >> 32) > ty_last) {   // all clear: only the depth
            if (s.zwrite)
                draw_row_pieces(skip, py, x0, n, [&](int32_t from, int32_t to) {
                    std::fill_n(s.depth + static_cast<size_t>(py) * RENDER_WIDTH + x0 + from, to - from,
                                static_cast<uint16_t>(c.fast_depth));
                });
            continue;
        }
        int top = held[0] == ty0 ? 0 : held[1] == ty0 ? 1 : -1;
        int bottom = held[0] == ty1 ? 0 : held[1] == ty1 ? 1 : -1;
        if (top < 0) {
            top = bottom == 0 ? 1 : 0;
            fill(ty0, top);
        }
        if (bottom < 0) {
            bottom = top == 0 ? 1 : 0;
            fill(ty1, bottom);
        }
        const __m128i wy = _mm_set1_epi16(static_cast<short>(fy)), gy = _mm_set1_epi16(static_cast<short>(256 - fy));
        uint32_t* dst = s.color + static_cast<size_t>(py) * RENDER_WIDTH + x0;
        const __m128i* a = across[top];
        const __m128i* b = across[bottom];
        // Pixels [from, to) of the row: whole pixel pairs from the buffers, odd ends by the span.
        auto draw = [&](int32_t whole_from, int32_t whole_to) __attribute__((always_inline)) {
            if (s.zwrite)
                std::fill_n(s.depth + static_cast<size_t>(py) * RENDER_WIDTH + x0 + whole_from, whole_to - whole_from,
                            static_cast<uint16_t>(c.fast_depth));
            const int32_t from = std::max(whole_from, pa), to = std::min(whole_to, pb);
            if (from >= to) return;
            int32_t i = from;
            const int32_t pair_end = std::min(to, body) & ~1;
            if (i < pair_end && (i & 1)) {
                c.fast_fn(dst + i, 1, smp, true, u + du * i, v, du, 0, t.color);
                ++i;
            }
            if (i < pair_end) {
                size_t k = static_cast<size_t>(i) / 2;
                const size_t k_end = static_cast<size_t>(pair_end) / 2;
#if defined(RASTER_AVX2)
                if (g_render_wide_simd && g_render_512_simd)
                    k += down_rows_avx512<kWhite, kBlend>(dst + 2 * k, a + k, b + k, k_end - k, fy, colour16);
                if (g_render_wide_simd)
                    k += down_rows_avx2<kWhite, kBlend>(dst + 2 * k, a + k, b + k, k_end - k, fy, colour16);
#endif
                for (; k + 4 <= k_end; k += 4) {
                    __m128i p0 = _mm_packus_epi16(lerp_x8(a[k], b[k], gy, wy), lerp_x8(a[k + 1], b[k + 1], gy, wy));
                    __m128i p1 =
                        _mm_packus_epi16(lerp_x8(a[k + 2], b[k + 2], gy, wy), lerp_x8(a[k + 3], b[k + 3], gy, wy));
                    if (!kWhite) {
                        p0 = modulate_x4(p0, colour16);
                        p1 = modulate_x4(p1, colour16);
                    }
                    store_x8<kBlend>(dst + 2 * k, p0, p1);
                }
                for (; k + 2 <= k_end; k += 2) {
                    const __m128i lo = lerp_x8(a[k], b[k], gy, wy);
                    const __m128i hi = lerp_x8(a[k + 1], b[k + 1], gy, wy);
                    __m128i p = _mm_packus_epi16(lo, hi);
                    if (!kWhite) p = modulate_x4(p, colour16);
                    store_x4<kBlend>(dst + 2 * k, p);
                }
                i = static_cast<int32_t>(2 * k);
            }
            if (i < to) c.fast_fn(dst + i, to - i, smp, true, u + du * i, v, du, 0, t.color);
        };
        draw_row_pieces(skip, py, x0, n, draw);
    }
    return true;
}
#endif

#if defined(RASTER_AVX2)
// Point-sampled pixels [0, body) of one texel row at the texel columns `xs`
// (scaled or mirrored): point_row_x4 eight pixels at a time; returns the pixels done.
template <bool kWhite, bool kBlend>
__attribute__((target("avx2"))) int32_t gather_row_avx2(uint32_t* dst, int32_t body, const uint32_t* row,
                                                        const int32_t* xs, __m128i colour16) {
    const __m256i colour = _mm256_broadcastsi128_si256(colour16);
    int32_t i = 0;
    for (; i + 8 <= body; i += 8) {
        __m256i p = texels_x8(row, xs + i);
        if (!kWhite) p = modulate_x8(p, colour);
        store_x8_avx2<kBlend>(dst + i, p);
    }
    return i;
}
#endif

#if defined(__SSE2__)
// A point-sampled rectangle on a 32-bit target whose texel columns are the
// same on every row: the columns are checked once, then each row only finds
// its texel row. The same pixels as span_affine row by row. False (nothing
// drawn) where the rows would wrap the texture.
// kTrim: as for rect_bilinear_x4.
template <bool kWhite, bool kBlend, bool kTrim = kBlend>
bool rect_point_x4(const SpanContext& c, const Triangle& t, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                   const RectSkip* skip) {
    const DrawState& s = *c.s;
    const Sampler& smp = s.sampler;
    const int32_t n = x1 - x0, body = n & ~3;
    const int64_t du = c.fast_du;
    const int64_t u = to_fixed32(t.uq.at(x0, y0, t.x0, t.y0));
    const int64_t first = u >> 32, last = (u + du * (body - 1)) >> 32;
    if (body < 4 || std::min(first, last) < 0 || std::max(first, last) > static_cast<int64_t>(smp.wmask)) return false;
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(t.color)), _mm_setzero_si128());
    // Blended: only the pixels [pa, pb) of the rows on texel rows [ty0, ty1] sample texels that are not clear.
    int32_t pa = 0, pb = n;
    int64_t ty0 = INT64_MIN, ty1 = INT64_MAX;
    if (kTrim) {
        const int64_t ua = u >> 32, ub = (u + du * (n - 1)) >> 32;
        const int64_t ra = to_fixed32(t.vq.at(x0, y0, t.x0, t.y0)) >> 32;
        const int64_t rb = to_fixed32(t.vq.at(x0, y1 - 1, t.x0, t.y0)) >> 32;
        if (const ClearBox* box =
                clear_box(smp, std::min(ua, ub), std::max(ua, ub), std::min(ra, rb), std::max(ra, rb))) {
            pixels_of_columns(u, du, n, box->x0, box->x1, &pa, &pb);
            if (pa >= pb && !s.zwrite) return true;
            widen_to_eights(n, &pa, &pb);
            ty0 = box->y0;
            ty1 = box->y1;
            if (!worth_trimming(pa, pb, n, ty0, ty1, std::min(ra, rb), std::max(ra, rb)))
                return rect_point_x4<kWhite, kBlend, false>(c, t, x0, x1, y0, y1, skip);
        }
    }
#if defined(RASTER_AVX2)
    // Scaled or mirrored: the texel column of every pixel, found once for all rows.
    const bool gather = g_render_wide_simd && du != int64_t{1} << 32 && body <= RENDER_WIDTH;
    alignas(32) int32_t xs[RENDER_WIDTH];
    if (gather)
        for (int32_t i = 0; i < body; ++i) xs[i] = static_cast<int32_t>((u + du * i) >> 32);
#endif
    auto texel_row = [&](int64_t v) {
        return smp.texels + ((static_cast<uint32_t>(v >> 32) & smp.hmask) << smp.shift);
    };
    // Each row's v worked out two rows ahead, off the path from one row's texels to the next.
    int64_t ahead[4] = {0, 0, 0, 0};
    auto look_ahead = [&](int32_t py) { ahead[py & 3] = to_fixed32(t.vq.at(x0, py, t.x0, t.y0)); };
    for (int32_t py = y0; py < y0 + 2 && py < y1; ++py) look_ahead(py);
    for (int32_t py = y0; py < y1; ++py) {
        const int64_t v = ahead[py & 3];
        const uint32_t* r0 = texel_row(v);
        if (py + 2 < y1) look_ahead(py + 2);
        if (skip && !row_left(*skip, py, x0, x1)) continue;
        const bool clear = (v >> 32) < ty0 || (v >> 32) > ty1;
        if (clear && !s.zwrite) continue;
        uint32_t* dst = s.color + static_cast<size_t>(py) * RENDER_WIDTH + x0;
        // Pixels [from, to) of the row: fours by the row loops, the rest by the span.
        auto draw = [&](int32_t whole_from, int32_t whole_to) __attribute__((always_inline)) {
            if (s.zwrite)
                std::fill_n(s.depth + static_cast<size_t>(py) * RENDER_WIDTH + x0 + whole_from, whole_to - whole_from,
                            static_cast<uint16_t>(c.fast_depth));
            const int32_t from = std::max(whole_from, pa), to = std::min(whole_to, pb);
            if (clear || from >= to) return;
            const int32_t end = from < body ? from + ((std::min(to, body) - from) & ~3) : from;
            int32_t done = from;
#if defined(RASTER_AVX2)
            if (g_render_wide_simd && du == int64_t{1} << 32)
                done += copy_row_avx2<kWhite, kBlend>(dst + from, end - from, r0 + (u >> 32) + from, colour16);
            else if (gather)
                done += gather_row_avx2<kWhite, kBlend>(dst + from, end - from, r0, xs + from, colour16);
#endif
            point_row_x4<kWhite, kBlend>(dst + done, end - done, r0, u + du * done, du, colour16);
            if (end < to) c.fast_fn(dst + end, to - end, smp, true, u + du * end, v, du, 0, t.color);
        };
        draw_row_pieces(skip, py, x0, n, draw);
    }
    return true;
}

bool rect_point(const SpanContext& c, const Triangle& t, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
                const RectSkip* skip) {
    const DrawState& s = *c.s;
    if (!c.fast || !s.textured || s.sixteen || c.fast_dv != 0 || t.uq.dy != 0.0 || g_render_reference_spans)
        return false;
    const int32_t ix0 = static_cast<int32_t>(x0), ix1 = static_cast<int32_t>(x1);
    const int32_t iy0 = static_cast<int32_t>(y0), iy1 = static_cast<int32_t>(y1);
    if (c.fast_white)
        return s.blend ? rect_point_x4<true, true>(c, t, ix0, ix1, iy0, iy1, skip)
                       : rect_point_x4<true, false>(c, t, ix0, ix1, iy0, iy1, skip);
    return s.blend ? rect_point_x4<false, true>(c, t, ix0, ix1, iy0, iy1, skip)
                   : rect_point_x4<false, false>(c, t, ix0, ix1, iy0, iy1, skip);
}
#endif

}   // namespace

bool rect_rows(const DrawState& s, SpanContext ctx, const Triangle& t, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
               const RectSkip* skip) {
    if (ctx.fast && ctx.linear && !g_render_reference_spans &&
        exact_texel_span(t, static_cast<double>(x0), static_cast<double>(y0))) {
        ctx.fast_fn = pick_affine_span(ctx.fast_white, s.sixteen, s.blend, false);
        const Triangle shifted = half_texel_back(t);
        ctx.t = &shifted;
#if defined(__SSE2__)
        if (rect_point(ctx, shifted, x0, x1, y0, y1, skip)) return true;
#endif
        for (int64_t py = y0; py < y1; ++py)
            if (!skip || skip->draws(static_cast<int32_t>(py)))
                draw_span(ctx, static_cast<int32_t>(py), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
        return false;
    }
#if defined(__SSE2__)
    if (ctx.fast && ctx.linear && s.textured && !s.sixteen && ctx.fast_dv == 0 && t.uq.dy == 0.0 &&
        !g_render_reference_spans) {
        const int32_t ix0 = static_cast<int32_t>(x0), ix1 = static_cast<int32_t>(x1);
        const int32_t iy0 = static_cast<int32_t>(y0), iy1 = static_cast<int32_t>(y1);
        const bool drawn = ctx.fast_white ? (s.blend ? rect_bilinear_x4<true, true>(ctx, ix0, ix1, iy0, iy1, skip)
                                                     : rect_bilinear_x4<true, false>(ctx, ix0, ix1, iy0, iy1, skip))
                                          : (s.blend ? rect_bilinear_x4<false, true>(ctx, ix0, ix1, iy0, iy1, skip)
                                                     : rect_bilinear_x4<false, false>(ctx, ix0, ix1, iy0, iy1, skip));
        if (drawn) return true;
    }
    if (!ctx.linear && rect_point(ctx, t, x0, x1, y0, y1, skip)) return true;
#endif
    for (int64_t py = y0; py < y1; ++py)
        if (!skip || skip->draws(static_cast<int32_t>(py)))
            draw_span(ctx, static_cast<int32_t>(py), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    return false;
}

// An axis-aligned screen quad with an axis-aligned texture mapping: one span
// per row instead of two. Covers exactly the pixels of its two triangles.
bool raster_rect(const DrawState& s, const RasterVertex* v, const RectSkip* skip, bool* by_rows) {
    if (by_rows) *by_rows = false;
    for (int i = 1; i < 4; ++i)
        if (v[i].q != v[0].q || v[i].z != v[0].z || v[i].a != v[0].a || v[i].r != v[0].r || v[i].g != v[0].g ||
            v[i].b != v[0].b)
            return false;
    int64_t X[4], Y[4];
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(v[i].x) < GUARD) || !(std::fabs(v[i].y) < GUARD)) return false;
        X[i] = snap(v[i].x);
        Y[i] = snap(v[i].y);
    }
    if (!(Y[0] == Y[1] && Y[2] == Y[3] && X[1] == X[2] && X[0] == X[3])) return false;
    if (!(v[0].u == v[3].u && v[1].u == v[2].u && v[0].v == v[1].v && v[2].v == v[3].v)) return false;
    if (X[0] == X[1] || Y[0] == Y[2]) return true;   // nothing to draw
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]);
    if (s.cull == RENDER_CULL_CW && area > 0) return true;
    if (s.cull == RENDER_CULL_CCW && area < 0) return true;
    const RasterVertex* tri[3] = {&v[0], &v[1], &v[2]};
    Triangle t;
    if (!setup_triangle(s, tri, &t)) return true;
    SpanContext ctx = make_span_context(s, t);
    int64_t xmin = std::min(X[0], X[1]), xmax = std::max(X[0], X[1]);
    int64_t ymin = std::min(Y[0], Y[2]), ymax = std::max(Y[0], Y[2]);
    int64_t x0 = std::max<int64_t>(ceil_div(xmin, SUBPIXEL_ONE), s.vx0);
    int64_t x1 = std::min<int64_t>(ceil_div(xmax, SUBPIXEL_ONE), s.vx1);
    int64_t y0 = std::max<int64_t>(ceil_div(ymin, SUBPIXEL_ONE), s.vy0);
    int64_t y1 = std::min<int64_t>(ceil_div(ymax, SUBPIXEL_ONE), s.vy1);
    if (x0 >= x1 || y0 >= y1) return true;
    // A trial that draws no row only asks which path would take the rectangle.
    const bool trial = skip && skip->first >= skip->last;
    bool rows = !trial && rect_from_image(s, ctx, t, x0, x1, y0, y1, skip);
    if (!rows && !skip) {
        const PixelBox whole = {ceil_div(xmin, SUBPIXEL_ONE), ceil_div(xmax, SUBPIXEL_ONE),
                                ceil_div(ymin, SUBPIXEL_ONE), ceil_div(ymax, SUBPIXEL_ONE)};
        rows = rect_repeated(s, ctx, t, whole, {x0, x1, y0, y1});
    }
    if (!rows) rows = rect_rows(s, ctx, t, x0, x1, y0, y1, skip);
    if (by_rows) *by_rows = rows;
    return true;
}

void held_draw_rows(HeldRect& h, int32_t first, int32_t last) {
    h.skip.first = first;
    h.skip.last = last;
    // Held only where the row-by-row paths draw it, and those honour the covered stretches.
    const bool reference = g_render_reference_spans;
    g_render_reference_spans = false;
    raster_rect(h.s, h.v, &h.skip);
    g_render_reference_spans = reference;
}

void held_draw_row(HeldRect& h, int32_t py) {
    if (!h.active || h.skip.done[py]) return;
    // Each row alone costs the rectangle's set-up again: past a few, what
    // covers it is not worth waiting for.
    if (++h.rows_alone > HeldRect::ROWS_ALONE) {
        h.active = false;
        held_draw_rows(h, 0, RENDER_HEIGHT);
        return;
    }
    held_draw_rows(h, py, py + 1);
    h.skip.done[py] = true;
}

void held_cover(HeldRect& h, int32_t py, int32_t xa, int32_t xb) {
    if (!h.active || h.skip.done[py]) return;
    int16_t& lo = h.skip.lo[py];
    int16_t& hi = h.skip.hi[py];
    if (lo >= hi) {
        lo = static_cast<int16_t>(xa);
        hi = static_cast<int16_t>(xb);
    } else if (xa <= hi && xb >= lo) {
        lo = static_cast<int16_t>(std::min<int32_t>(lo, xa));
        hi = static_cast<int16_t>(std::max<int32_t>(hi, xb));
    } else {
        held_draw_row(h, py);
    }
}

}   // namespace raster

void render_raster_texels_changed() { ++raster::g_texels_generation; }
