// The 3D hot path: world triangles with one colour, the standard texture stage
// and blend, and less-or-equal depth.
#include <algorithm>
#include <cmath>

#include "host/render_raster.h"
#include "host/render_raster_simd.h"

namespace raster {
namespace {

// One floor segment whose texture row and fog hold across it: u and depth move.
// Kept small so that everything lives in registers.
struct FlatRow {
    const uint32_t* r0;
    const uint32_t* r1;
    uint32_t fy;
    uint32_t wmask;
    uint32_t fog_keep;   // the colour's share, 0 .. 255
    uint32_t fog_rb;     // the fog colour's share of red and blue, plus rounding
    uint32_t fog_g;      // ... and of green
};

// One floor pixel; u already shifted by half a texel for bilinear filtering.
template <bool kBilinear, bool kFog, bool kWhite, bool kSixteen>
inline void floor_pixel(uint32_t* out, uint16_t* depth, int64_t u, uint32_t d16, bool ztest, bool zwrite, bool blend,
                        uint32_t color, const FlatRow& r) {
    if (ztest && d16 > *depth) return;
    uint32_t src;
    if (kBilinear) {
        // Down each column first, then across (a blend with weight 0 is exact).
        const uint32_t fx = static_cast<uint32_t>(u >> 24) & 0xFF;
        const uint32_t x0 = static_cast<uint32_t>(u >> 32) & r.wmask, x1 = (x0 + 1) & r.wmask;
        src = lerp_texel(lerp_texel(r.r0[x0], r.r1[x0], r.fy), lerp_texel(r.r0[x1], r.r1[x1], r.fy), fx);
    } else {
        src = r.r0[static_cast<uint32_t>(u >> 32) & r.wmask];
    }
    if (!kWhite) src = modulate(src, color);
    if (kFog) {
        uint32_t rb = (src & 0x00FF00FFu) * r.fog_keep + r.fog_rb;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = ((src >> 8) & 0xFFu) * r.fog_keep + r.fog_g;
        g = ((g + (g >> 8)) >> 8) & 0xFFu;
        src = (src & 0xFF000000u) | rb | (g << 8);
    }
    const uint32_t a = src >> 24;
    if (!blend || a == 255) {
        *out = kSixteen ? render_quantise_565(src | 0xFF000000u) : (src | 0xFF000000u);
    } else if (a != 0) {
        const uint32_t o = blend_over(src, *out, a);
        *out = kSixteen ? render_quantise_565(o) : o;
    }
    if (zwrite) *depth = static_cast<uint16_t>(d16);
}

#if defined(__SSE2__)
// Floor pixels four at a time on a 32-bit target. Each group first checks
// that all four pass the depth test; a group that does not is left to
// floor_pixel.
struct FloorX4 {
    __m128i colour16, fog_keep, fog_add, gy, wy;
};

inline FloorX4 make_floor_x4(uint32_t color, const FlatRow& r) {
    FloorX4 k;
    k.colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
    const short keep = static_cast<short>(r.fog_keep);
    k.fog_keep = _mm_set_epi16(255, keep, keep, keep, 255, keep, keep, keep);
    const short fb = static_cast<short>(r.fog_rb & 0xFFFF), fr = static_cast<short>(r.fog_rb >> 16);
    const short fg = static_cast<short>(r.fog_g);
    k.fog_add = _mm_set_epi16(128, fr, fg, fb, 128, fr, fg, fb);
    k.wy = _mm_set1_epi16(static_cast<short>(r.fy));
    k.gy = _mm_set1_epi16(static_cast<short>(256 - r.fy));
    return k;
}

__attribute__((always_inline)) inline __m128i floor_depth_x4(int64_t zf, int64_t dzf) {
    return _mm_set_epi16(0, 0, 0, 0, static_cast<short>((zf + 3 * dzf) >> 16), static_cast<short>((zf + 2 * dzf) >> 16),
                         static_cast<short>((zf + dzf) >> 16), static_cast<short>(zf >> 16));
}

__attribute__((always_inline)) inline bool floor_depth_pass_x4(const uint16_t* depth, __m128i d16) {
    const __m128i stored = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth));
    const __m128i beyond = _mm_subs_epu16(d16, stored);   // non-zero where d16 > stored
    return (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) & 0xFF) == 0xFF;
}

// Tint, fog and store four texels (two pixels per register, 16-bit lanes) and
// their depth. The fog's alpha lanes keep 255 / 255 of the texel's alpha.
template <bool kFog, bool kWhite, bool kBlend>
__attribute__((always_inline)) inline void floor_finish_x4(uint32_t* out, uint16_t* depth, __m128i lo, __m128i hi,
                                                           __m128i d16, bool zwrite, const FloorX4& k) {
    if (!kWhite) {
        lo = div255_x8(_mm_mullo_epi16(lo, k.colour16));
        hi = div255_x8(_mm_mullo_epi16(hi, k.colour16));
    }
    if (kFog) {
        auto mix = [&](__m128i c) {
            // fog_add holds the rounding's 128: div255_x8 from here on.
            const __m128i x = _mm_add_epi16(_mm_mullo_epi16(c, k.fog_keep), k.fog_add);
            return _mm_mulhi_epu16(x, _mm_set1_epi16(257));
        };
        lo = mix(lo);
        hi = mix(hi);
    }
    store_x4<kBlend>(out, _mm_packus_epi16(lo, hi));
    if (zwrite) _mm_storel_epi64(reinterpret_cast<__m128i*>(depth), d16);
}

// The across weights of four pixels from the low words of their u: pixels 0
// and 1 in *w01, 2 and 3 in *w23, one weight for each pixel's four lanes.
__attribute__((always_inline)) inline void weights_x4(__m128i ulow, __m128i* w01, __m128i* w23) {
    const __m128i f = _mm_srli_epi32(ulow, 24);
    const __m128i a = _mm_shufflelo_epi16(f, 0xA0);   // lanes f0 f0 f1 f1
    const __m128i b = _mm_shufflehi_epi16(f, 0xA0);   // lanes f2 f2 f3 f3
    *w01 = _mm_unpacklo_epi32(a, a);
    *w23 = _mm_unpackhi_epi32(b, b);
}

__attribute__((always_inline)) inline __m128i ulow_x4(int64_t u, int64_t du) {
    return _mm_set_epi32(static_cast<int>(static_cast<uint32_t>(u + 3 * du)),
                         static_cast<int>(static_cast<uint32_t>(u + 2 * du)),
                         static_cast<int>(static_cast<uint32_t>(u + du)), static_cast<int>(static_cast<uint32_t>(u)));
}

// Four texels from the two texel rows, in 16-bit lanes; false where a texel pair wraps.
template <bool kBilinear>
__attribute__((always_inline)) inline bool floor_texels_x4(__m128i* lo, __m128i* hi, int64_t u, int64_t du,
                                                           __m128i ulow, const FlatRow& r, const FloorX4& k) {
    const __m128i zero = _mm_setzero_si128();
    const int64_t u1 = u + du, u2 = u1 + du, u3 = u2 + du;
    const uint32_t x0 = static_cast<uint32_t>(u >> 32) & r.wmask, x1 = static_cast<uint32_t>(u1 >> 32) & r.wmask;
    const uint32_t x2 = static_cast<uint32_t>(u2 >> 32) & r.wmask, x3 = static_cast<uint32_t>(u3 >> 32) & r.wmask;
    if (!kBilinear) {
        const __m128i p = _mm_set_epi32(static_cast<int>(r.r0[x3]), static_cast<int>(r.r0[x2]),
                                        static_cast<int>(r.r0[x1]), static_cast<int>(r.r0[x0]));
        *lo = _mm_unpacklo_epi8(p, zero);
        *hi = _mm_unpackhi_epi8(p, zero);
        return true;
    }
    if (x0 == r.wmask || x1 == r.wmask || x2 == r.wmask || x3 == r.wmask) return false;
    auto columns = [&](uint32_t x) {   // this pixel's two texel columns, blended down
        const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.r0 + x)), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.r1 + x)), zero);
        return lerp_x8(t, b, k.gy, k.wy);
    };
    __m128i w01, w23;
    weights_x4(ulow, &w01, &w23);
    const __m128i c256 = _mm_set1_epi16(256);
    const __m128i c0 = columns(x0), c1 = columns(x1), c2 = columns(x2), c3 = columns(x3);
    *lo = lerp_x8(_mm_unpacklo_epi64(c0, c1), _mm_unpackhi_epi64(c0, c1), _mm_sub_epi16(c256, w01), w01);
    *hi = lerp_x8(_mm_unpacklo_epi64(c2, c3), _mm_unpackhi_epi64(c2, c3), _mm_sub_epi16(c256, w23), w23);
    return true;
}

template <bool kBilinear, bool kFog, bool kWhite, bool kBlend>
int32_t floor_row_x4(uint32_t* out, uint16_t* depth, int32_t n, int64_t u, int64_t du, int64_t zf, int64_t dzf,
                     bool ztest, bool zwrite, uint32_t color, const FlatRow& r) {
    const FloorX4 k = make_floor_x4(color, r);
    const int32_t body = n & ~3;
    auto by_pixel = [&](int32_t i, int64_t ui, int64_t zi) {
        for (int j = 0; j < 4; ++j)
            floor_pixel<kBilinear, kFog, kWhite, false>(out + i + j, depth + i + j, ui + j * du,
                                                        static_cast<uint32_t>((zi + j * dzf) >> 16), ztest, zwrite,
                                                        kBlend, color, r);
    };
    const __m128i ustep = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(4 * du)));
    __m128i ulow = ulow_x4(u, du);
    const __m128i d16_flat = floor_depth_x4(zf, 0);
    if (kBilinear && body > 0) {
        // A magnified row (fewer texel columns than pixels, no wrap): each
        // column is blended down once, then every pixel blends two across.
        const int64_t first = u >> 32, last = (u + du * (body - 1)) >> 32;
        const int64_t lo = std::min(first, last), hi = std::max(first, last) + 1;
        if (lo >= 0 && hi <= static_cast<int64_t>(r.wmask) && hi - lo < body) {
            alignas(16) uint32_t cols[RENDER_WIDTH + 4];
            const int32_t count = static_cast<int32_t>(hi - lo + 1);
            const uint32_t* t0 = r.r0 + lo;
            const uint32_t* t1 = r.r1 + lo;
            const __m128i zero = _mm_setzero_si128();
            int32_t c = 0;
            for (; c + 4 <= count; c += 4) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t0 + c));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t1 + c));
                const __m128i l = lerp_x8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), k.gy, k.wy);
                const __m128i h = lerp_x8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), k.gy, k.wy);
                _mm_store_si128(reinterpret_cast<__m128i*>(cols + c), _mm_packus_epi16(l, h));
            }
            for (; c < count; ++c) cols[c] = lerp_texel(t0[c], t1[c], r.fy);
            const int64_t base = u - (lo << 32);   // u from the first column
            const __m128i c256 = _mm_set1_epi16(256);
            for (int32_t i = 0; i < body; i += 4, zf += 4 * dzf, ulow = _mm_add_epi32(ulow, ustep)) {
                const __m128i d16 = dzf == 0 ? d16_flat : floor_depth_x4(zf, dzf);
                if (ztest && !floor_depth_pass_x4(depth + i, d16)) {
                    by_pixel(i, u + du * i, zf);
                    continue;
                }
                const int64_t ua = base + du * i, u1 = ua + du, u2 = u1 + du, u3 = u2 + du;
                __m128i w01, w23;
                weights_x4(ulow, &w01, &w23);
                const __m128i l = across_x2(cols, static_cast<uint32_t>(ua >> 32), static_cast<uint32_t>(u1 >> 32),
                                            _mm_sub_epi16(c256, w01), w01);
                const __m128i h = across_x2(cols, static_cast<uint32_t>(u2 >> 32), static_cast<uint32_t>(u3 >> 32),
                                            _mm_sub_epi16(c256, w23), w23);
                floor_finish_x4<kFog, kWhite, kBlend>(out + i, depth + i, l, h, d16, zwrite, k);
            }
            return body;
        }
    }
    for (int32_t i = 0; i < body; i += 4, u += 4 * du, zf += 4 * dzf, ulow = _mm_add_epi32(ulow, ustep)) {
        const __m128i d16 = dzf == 0 ? d16_flat : floor_depth_x4(zf, dzf);
        __m128i l, h;
        if ((ztest && !floor_depth_pass_x4(depth + i, d16)) || !floor_texels_x4<kBilinear>(&l, &h, u, du, ulow, r, k)) {
            by_pixel(i, u, zf);
            continue;
        }
        floor_finish_x4<kFog, kWhite, kBlend>(out + i, depth + i, l, h, d16, zwrite, k);
    }
    return body;
}
#endif

// zf: depth in 16.16 fixed point, inside 0 .. 65535 over the whole segment.
template <bool kBilinear, bool kFog, bool kWhite, bool kSixteen>
void flat_floor_row(uint32_t* out, uint16_t* depth, int32_t n, int64_t u, int64_t du, int64_t zf, int64_t dzf,
                    bool ztest, bool zwrite, bool blend, uint32_t color, const FlatRow& r) {
    if (kBilinear) u -= int64_t{1} << 31;
    int32_t i = 0;
#if defined(__SSE2__)
    if (!kSixteen) {
        i = blend
                ? floor_row_x4<kBilinear, kFog, kWhite, true>(out, depth, n, u, du, zf, dzf, ztest, zwrite, color, r)
                : floor_row_x4<kBilinear, kFog, kWhite, false>(out, depth, n, u, du, zf, dzf, ztest, zwrite, color, r);
        u += du * i;
        zf += dzf * i;
    }
#endif
    for (; i < n; ++i, u += du, zf += dzf)
        floor_pixel<kBilinear, kFog, kWhite, kSixteen>(out + i, depth + i, u, static_cast<uint32_t>(zf >> 16), ztest,
                                                       zwrite, blend, color, r);
}

// One stretch of a world span whose texture coordinates and fog are exact at
// both ends and linear in between.
struct WorldSegment {
    int32_t x, n;           // first pixel and length
    int64_t u, du, v, dv;   // texels, 32.32
    int64_t fog, dfog;      // the colour's share, 0 .. 255 in 16.16
    int64_t zf;             // depth at x, 16.16
};

#if defined(RASTER_AVX2)
struct FloorX8 {
    __m256i colour16, fog_keep, fog_add;
};

// Four floor pixels in 16-bit lanes, [0 1 | 2 3], from their u (four 64-bit
// lanes, relative to the columns for bilinear): point texels of `row` or
// bilinear ones across the down-blended columns.
template <bool kBilinear>
RASTER_AVX2_FN __m256i floor_texels_x8(__m256i u, int64_t us, int64_t du, const uint32_t* row, const uint32_t* cols) {
    const uint32_t x0 = static_cast<uint32_t>(us >> 32), x1 = static_cast<uint32_t>((us + du) >> 32);
    const uint32_t x2 = static_cast<uint32_t>((us + 2 * du) >> 32), x3 = static_cast<uint32_t>((us + 3 * du) >> 32);
    if (!kBilinear)
        return _mm256_cvtepu8_epi16(_mm_setr_epi32(static_cast<int>(row[x0]), static_cast<int>(row[x1]),
                                                   static_cast<int>(row[x2]), static_cast<int>(row[x3])));
    const __m256i zero = _mm256_setzero_si256();
    __m256i pair = texel_pairs_x4(cols, x0, x1, x2, x3);
    pair = _mm256_shuffle_epi32(pair, 0xD8);   // per lane: left texels of both pixels, then right ones
    const __m256i f = _mm256_srli_epi64(_mm256_slli_epi64(u, 32), 56);
    const __m256i w = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(f, 0), 0);
    return lerp_x16(_mm256_unpacklo_epi8(pair, zero), _mm256_unpackhi_epi8(pair, zero),
                    _mm256_sub_epi16(_mm256_set1_epi16(256), w), w);
}

// Tint and fog in 16-bit lanes: floor_finish_x4's steps.
template <bool kFog, bool kWhite>
RASTER_AVX2_FN __m256i floor_finish_x8(__m256i p, const FloorX8& k) {
    if (!kWhite) p = div255_x16(_mm256_mullo_epi16(p, k.colour16));
    if (kFog) {
        const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(p, k.fog_keep), k.fog_add);
        p = _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
    }
    return p;
}

// A whole floor span of segments that share one pair of texel rows and one
// fog, on a 32-bit target, eight pixels at a time: floor_pixel's arithmetic.
// zf of each segment is its depth at its first pixel, dzf the step (0 on an
// affine row). False (nothing drawn) where texels would wrap the row or a
// bilinear span is not magnified.
template <bool kBilinear, bool kFog, bool kWhite, bool kBlend>
__attribute__((target("avx2"))) bool floor_span_avx2(uint32_t* out_row, uint16_t* depth_row, const WorldSegment* segs,
                                                     int count, int64_t dzf, bool ztest, bool zwrite, uint32_t color,
                                                     const FlatRow& r, HeldRect* held, int32_t py) {
    const int64_t half = kBilinear ? int64_t{1} << 31 : 0;
    int64_t lo = INT64_MAX, hi = INT64_MIN, pixels = 0;
    for (int k = 0; k < count; ++k) {
        const int64_t first = (segs[k].u - half) >> 32, last = (segs[k].u - half + segs[k].du * (segs[k].n - 1)) >> 32;
        lo = std::min({lo, first, last});
        hi = std::max({hi, first, last});
        pixels += segs[k].n;
    }
    if (kBilinear) ++hi;
    if (lo < 0 || hi > static_cast<int64_t>(r.wmask) || (kBilinear && hi - lo >= pixels)) return false;
    // Bilinear: each texel column blended down once.
    alignas(32) uint32_t cols[RENDER_WIDTH + 1];
    const FloorX4 k4 = make_floor_x4(color, r);
    if (kBilinear) {
        const int32_t n_cols = static_cast<int32_t>(hi - lo + 1);
        const uint32_t* t0 = r.r0 + lo;
        const uint32_t* t1 = r.r1 + lo;
        const __m256i zero = _mm256_setzero_si256();
        const __m256i wy = _mm256_broadcastsi128_si256(k4.wy), gy = _mm256_broadcastsi128_si256(k4.gy);
        int32_t c = 0;
        for (; c + 8 <= n_cols; c += 8) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t0 + c));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t1 + c));
            const __m256i l = lerp_x16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), gy, wy);
            const __m256i h = lerp_x16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), gy, wy);
            _mm256_store_si256(reinterpret_cast<__m256i*>(cols + c), _mm256_packus_epi16(l, h));
        }
        for (; c < n_cols; ++c) cols[c] = lerp_texel(t0[c], t1[c], r.fy);
    }
    if (held) {
        // Opaque texels and colour give opaque pixels whatever lies beneath (the fog keeps alpha).
        const uint32_t* texels = kBilinear ? cols : r.r0 + lo;
        const int32_t n_texels = static_cast<int32_t>(hi - lo + 1);
        __m256i all = _mm256_set1_epi32(-1);
        int32_t c = 0;
        for (; c + 8 <= n_texels; c += 8)
            all = _mm256_and_si256(all, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + c)));
        const __m256i opaque_alpha =
            _mm256_cmpeq_epi32(_mm256_or_si256(all, _mm256_set1_epi32(0x00FFFFFF)), _mm256_set1_epi32(-1));
        bool opaque = held->depth_far && (kWhite || color >> 24 == 0xFF) && _mm256_movemask_epi8(opaque_alpha) == -1;
        for (; c < n_texels; ++c) opaque = opaque && texels[c] >> 24 == 0xFF;
        if (opaque)
            held_cover(*held, py, segs[0].x, segs[count - 1].x + segs[count - 1].n);
        else
            held_draw_row(*held, py);
    }
    const FloorX8 k8 = {_mm256_broadcastsi128_si256(k4.colour16), _mm256_broadcastsi128_si256(k4.fog_keep),
                        _mm256_broadcastsi128_si256(k4.fog_add)};
    const __m256i zsteps = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(dzf))),
                                              _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int k = 0; k < count; ++k) {
        const WorldSegment& sg = segs[k];
        uint32_t* out = out_row + sg.x;
        uint16_t* depth = depth_row + sg.x;
        const int64_t u = sg.u - half, du = sg.du;
        // Bilinear texels come from the columns, which start at lo.
        const int64_t u_base = kBilinear ? u - (lo << 32) : u;
        __m256i u03 = _mm256_setr_epi64x(u_base, u_base + du, u_base + 2 * du, u_base + 3 * du);
        __m256i u47 = _mm256_add_epi64(u03, _mm256_set1_epi64x(4 * du));
        const __m256i ustep = _mm256_set1_epi64x(8 * du);
        const int32_t body = sg.n & ~7;
        int64_t zf = sg.zf;
        int32_t i = 0;
        for (; i < body;
             i += 8, zf += 8 * dzf, u03 = _mm256_add_epi64(u03, ustep), u47 = _mm256_add_epi64(u47, ustep)) {
            const __m256i z = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(zf))), zsteps), 16);
            const __m128i d16 = _mm_packus_epi32(_mm256_castsi256_si128(z), _mm256_extracti128_si256(z, 1));
            if (ztest) {
                const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + i));
                const __m128i beyond = _mm_subs_epu16(d16, stored);   // non-zero where d16 > stored
                if (!_mm_testz_si128(beyond, beyond)) {
                    for (int j = 0; j < 8; ++j)
                        floor_pixel<kBilinear, kFog, kWhite, false>(out + i + j, depth + i + j, u + du * (i + j),
                                                                    static_cast<uint32_t>((zf + j * dzf) >> 16), ztest,
                                                                    zwrite, kBlend, color, r);
                    continue;
                }
            }
            const __m256i p = _mm256_packus_epi16(
                floor_finish_x8<kFog, kWhite>(floor_texels_x8<kBilinear>(u03, u_base + du * i, du, r.r0, cols), k8),
                floor_finish_x8<kFog, kWhite>(floor_texels_x8<kBilinear>(u47, u_base + du * (i + 4), du, r.r0, cols),
                                              k8));
            store_x8_avx2<kBlend>(out + i, _mm256_permute4x64_epi64(p, 0xD8));
            if (zwrite) _mm_storeu_si128(reinterpret_cast<__m128i*>(depth + i), d16);
        }
        for (; i < sg.n; ++i)
            floor_pixel<kBilinear, kFog, kWhite, false>(out + i, depth + i, u + du * i,
                                                        static_cast<uint32_t>((sg.zf + dzf * i) >> 16), ztest, zwrite,
                                                        kBlend, color, r);
    }
    return true;
}
#endif

// The 3D hot path: one colour, standard combine and blend, less-or-equal
// depth. Texture coordinates and fog are exact every 16 pixels and linear in
// between; depth is affine in screen space.
template <bool kBilinear, bool kFog, bool kWhite, bool kSixteen>
void span_world(const SpanContext& c, int32_t py, int32_t xa, int32_t xb) {
    const DrawState& s = *c.s;
    const Triangle& t = *c.t;
    uint32_t* const out_row = s.color + static_cast<size_t>(py) * RENDER_WIDTH;
    uint16_t* const depth_row = s.depth + static_cast<size_t>(py) * RENDER_WIDTH;
    const double y = py;
    double q = t.q.at(xa, y, t.x0, t.y0), uq = t.uq.at(xa, y, t.x0, t.y0), vq = t.vq.at(xa, y, t.x0, t.y0);
    const double z0 = t.z.at(xa, y, t.x0, t.y0);
    int64_t zf = round_to_int(std::clamp(z0, -1.0, 2.0) * (65535.0 * 65536.0)) + 32768;
    const int64_t dzf = round_to_int(std::clamp(t.z.dx, -1.0, 1.0) * (65535.0 * 65536.0));
    const double fog_range = s.fog_end - s.fog_start;
    // The eye distance is 1/q, which is w itself on a perspective triangle.
    auto fog_at = [&](double qq, double ww) {
        const double eye = !t.affine ? ww : qq != 0.0 ? 1.0 / qq : 0.0;
        double f = fog_range != 0.0 ? (s.fog_end - eye) / fog_range : (eye < s.fog_end ? 1.0 : 0.0);
        return round_to_int(std::clamp(f, 0.0, 1.0) * 255.0 * 65536.0);
    };
    double w = t.affine ? 1.0 : (q != 0.0 ? 1.0 / q : 0.0);
    int64_t u = to_fixed32(uq * w), v = to_fixed32(vq * w);
    int64_t fog = kFog ? fog_at(q, w) : 0;
    const bool ztest = s.ztest, zwrite = s.zwrite, blend = s.blend;
    const uint32_t color = t.color, fog_color = s.fog_color;
    // Where 1/w does not change along the row (a level floor), the row is affine.
    // (Up to a relative change of 1e-6 over the row: rounding in the clipped
    // vertices, far below what a texel can show.)
    const bool row_affine = std::fabs(t.q.dx) * (xb - xa) <= 1e-6 * std::fabs(q);
    const int32_t step = row_affine ? xb - xa : PERSPECTIVE_STEP;
    WorldSegment segs[RENDER_WIDTH / PERSPECTIVE_STEP + 2];
    int count = 0;
    for (int32_t x = xa; x < xb;) {
        const int32_t seg = std::min<int32_t>(xb - x, step);
        q += t.q.dx * seg;
        uq += t.uq.dx * seg;
        vq += t.vq.dx * seg;
        w = t.affine ? 1.0 : (q != 0.0 ? 1.0 / q : 0.0);
        const int64_t u1 = to_fixed32(uq * w);
        int64_t v1 = to_fixed32(vq * w);
        // A drift below 1/1024 texel over the segment is rounding, not slope: keep one texture row.
        if (v1 != v && (v1 > v ? v1 - v : v - v1) < (int64_t{1} << 22)) v1 = v;
        // Whole segments divide by the constant step (a shift, not a division).
        auto per_pixel = [seg](int64_t d) { return seg == PERSPECTIVE_STEP ? d / PERSPECTIVE_STEP : d / seg; };
        const int64_t fog1 = kFog && !row_affine ? fog_at(q, w) : fog;
        segs[count++] = {x, seg, u, per_pixel(u1 - u), v, per_pixel(v1 - v), fog, per_pixel(fog1 - fog), zf};
        x += seg;
        zf += dzf * seg;
        u = u1;
        v = v1;
        fog = fog1;
    }
    // Held in locals: the stores below could otherwise alias them.
    const Sampler smp = s.sampler;
    // Depth inside 0 .. 1 over the whole segment needs no clamp per pixel.
    auto z_inside = [dzf](const WorldSegment& sg) {
        const int64_t z_last = sg.zf + dzf * (sg.n - 1);
        return std::min(sg.zf, z_last) >= 0 && std::max(sg.zf, z_last) <= (int64_t{65535} << 16);
    };
    // The fog's share at a segment that holds it (a level floor row).
    auto fog_flat = [](const WorldSegment& sg) {
        return static_cast<uint32_t>(std::clamp<int64_t>((sg.fog + 32768) >> 16, 0, 255));
    };
    // A segment that keeps one texture row and one fog (a level floor): its texel rows are fixed.
    auto flat_row = [&](const WorldSegment& sg) {
        const int64_t vv = kBilinear ? sg.v - (int64_t{1} << 31) : sg.v;
        const uint32_t ty0 = static_cast<uint32_t>(vv >> 32) & smp.hmask, ty1 = (ty0 + 1) & smp.hmask;
        const uint32_t f = fog_flat(sg);
        return FlatRow{smp.texels + (ty0 << smp.shift),
                       smp.texels + (ty1 << smp.shift),
                       static_cast<uint32_t>(vv >> 24) & 0xFF,
                       smp.wmask,
                       f,
                       (fog_color & 0x00FF00FFu) * (255 - f) + 0x00800080u,
                       ((fog_color >> 8) & 0xFFu) * (255 - f) + 0x00000080u};
    };
    auto is_flat = [&](const WorldSegment& sg) { return sg.dv == 0 && (!kFog || sg.dfog == 0) && z_inside(sg); };
#if defined(RASTER_AVX2)
    if (!kSixteen && g_render_wide_simd && !g_render_reference_spans) {
        bool one_row = true;
        for (int k = 0; k < count && one_row; ++k)
            one_row = is_flat(segs[k]) && segs[k].v == segs[0].v && (!kFog || fog_flat(segs[k]) == fog_flat(segs[0]));
        if (one_row) {
            const FlatRow row = flat_row(segs[0]);
            if (blend ? floor_span_avx2<kBilinear, kFog, kWhite, true>(out_row, depth_row, segs, count, dzf, ztest,
                                                                       zwrite, color, row, s.held, py)
                      : floor_span_avx2<kBilinear, kFog, kWhite, false>(out_row, depth_row, segs, count, dzf, ztest,
                                                                        zwrite, color, row, s.held, py))
                return;
        }
    }
#endif
    if (s.held) held_draw_row(*s.held, py);
    for (int k = 0; k < count; ++k) {
        const WorldSegment& sg = segs[k];
        const FlatRow row = flat_row(sg);
        if (is_flat(sg) && !g_render_reference_spans) {
            flat_floor_row<kBilinear, kFog, kWhite, kSixteen>(out_row + sg.x, depth_row + sg.x, sg.n, sg.u, sg.du,
                                                              sg.zf, dzf, ztest, zwrite, blend, color, row);
            continue;
        }
        // Columns blended down once and kept while the pixels stay between them.
        const bool level = sg.dv == 0, inside = z_inside(sg);
        uint32_t cached_x = 0xFFFFFFFFu, column0 = 0, column1 = 0;
        auto column = [&](uint32_t cx) { return row.fy ? lerp_texel(row.r0[cx], row.r1[cx], row.fy) : row.r0[cx]; };
        int64_t pu = sg.u, pv = sg.v, pfog = sg.fog, pz = sg.zf;
        for (int32_t x = sg.x; x < sg.x + sg.n; ++x, pu += sg.du, pv += sg.dv, pfog += sg.dfog, pz += dzf) {
            const uint32_t d16 = inside ? static_cast<uint32_t>(pz >> 16)
                                        : static_cast<uint32_t>(std::clamp<int64_t>(pz >> 16, 0, 65535));
            if (ztest && d16 > depth_row[x]) continue;
            uint32_t src;
            if (level && kBilinear) {
                const int64_t uu = pu - (int64_t{1} << 31);
                const uint32_t fx = static_cast<uint32_t>(uu >> 24) & 0xFF;
                const uint32_t x0 = static_cast<uint32_t>(uu >> 32) & smp.wmask;
                if (x0 != cached_x) {
                    const uint32_t x1 = (x0 + 1) & smp.wmask;
                    column0 = cached_x != 0xFFFFFFFFu && x0 == ((cached_x + 1) & smp.wmask) ? column1 : column(x0);
                    column1 = column(x1);
                    cached_x = x0;
                }
                src = fx ? lerp_texel(column0, column1, fx) : column0;
            } else if (level) {
                src = row.r0[static_cast<uint32_t>(pu >> 32) & smp.wmask];
            } else {
                src = kBilinear ? sample_bilinear(smp, pu, pv) : sample_point(smp, pu, pv);
            }
            if (!kWhite) src = modulate(src, color);
            if (kFog) {
                if (sg.dfog == 0) {
                    uint32_t rb = (src & 0x00FF00FFu) * row.fog_keep + row.fog_rb;
                    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
                    uint32_t g = ((src >> 8) & 0xFFu) * row.fog_keep + row.fog_g;
                    g = ((g + (g >> 8)) >> 8) & 0xFFu;
                    src = (src & 0xFF000000u) | rb | (g << 8);
                } else {
                    src = fog_mix(src, fog_color,
                                  static_cast<uint32_t>(std::clamp<int64_t>((pfog + 32768) >> 16, 0, 255)));
                }
            }
            const uint32_t a = src >> 24;
            if (!blend || a == 255) {
                out_row[x] = kSixteen ? render_quantise_565(src | 0xFF000000u) : (src | 0xFF000000u);
            } else if (a != 0) {
                const uint32_t o = blend_over(src, out_row[x], a);
                out_row[x] = kSixteen ? render_quantise_565(o) : o;
            }
            if (zwrite) depth_row[x] = static_cast<uint16_t>(d16);
        }
    }
}

template <bool kBilinear, bool kFog>
WorldSpanFn pick_world_colour(bool white, bool sixteen) {
    if (white) return sixteen ? span_world<kBilinear, kFog, true, true> : span_world<kBilinear, kFog, true, false>;
    return sixteen ? span_world<kBilinear, kFog, false, true> : span_world<kBilinear, kFog, false, false>;
}

}   // namespace

WorldSpanFn pick_world_span(bool bilinear, bool fog, bool white, bool sixteen) {
    if (bilinear)
        return fog ? pick_world_colour<true, true>(white, sixteen) : pick_world_colour<true, false>(white, sixteen);
    return fog ? pick_world_colour<false, true>(white, sixteen) : pick_world_colour<false, false>(white, sixteen);
}

}   // namespace raster
