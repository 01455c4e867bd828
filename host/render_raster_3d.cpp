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
            const __m128i x = _mm_add_epi16(_mm_mullo_epi16(c, k.fog_keep), k.fog_add);
            return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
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
    FloorX4 k;
    k.colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
    const short keep = static_cast<short>(r.fog_keep);
    k.fog_keep = _mm_set_epi16(255, keep, keep, keep, 255, keep, keep, keep);
    const short fb = static_cast<short>(r.fog_rb & 0xFFFF), fr = static_cast<short>(r.fog_rb >> 16);
    const short fg = static_cast<short>(r.fog_g);
    k.fog_add = _mm_set_epi16(128, fr, fg, fb, 128, fr, fg, fb);
    k.wy = _mm_set1_epi16(static_cast<short>(r.fy));
    k.gy = _mm_set1_epi16(static_cast<short>(256 - r.fy));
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

// The 3D hot path: one colour, standard combine and blend, less-or-equal
// depth. Texture coordinates and fog are exact every 16 pixels and linear in
// between; depth is affine in screen space.
template <bool kBilinear, bool kFog, bool kWhite, bool kSixteen>
void span_world(const SpanContext& c, int32_t py, int32_t xa, int32_t xb) {
    const DrawState& s = *c.s;
    const Triangle& t = *c.t;
    uint32_t* dst = s.color + static_cast<size_t>(py) * RENDER_WIDTH;
    uint16_t* dep = s.depth + static_cast<size_t>(py) * RENDER_WIDTH;
    const double y = py;
    double q = t.q.at(xa, y, t.x0, t.y0), uq = t.uq.at(xa, y, t.x0, t.y0), vq = t.vq.at(xa, y, t.x0, t.y0);
    const double z0 = t.z.at(xa, y, t.x0, t.y0);
    int64_t zf = round_to_int(std::clamp(z0, -1.0, 2.0) * (65535.0 * 65536.0)) + 32768;
    const int64_t dzf = round_to_int(std::clamp(t.z.dx, -1.0, 1.0) * (65535.0 * 65536.0));
    const double fog_range = s.fog_end - s.fog_start;
    auto fog_at = [&](double qq) {
        const double eye = qq != 0.0 ? 1.0 / qq : 0.0;
        double f = fog_range != 0.0 ? (s.fog_end - eye) / fog_range : (eye < s.fog_end ? 1.0 : 0.0);
        return round_to_int(std::clamp(f, 0.0, 1.0) * 255.0 * 65536.0);
    };
    double w = t.affine ? 1.0 : (q != 0.0 ? 1.0 / q : 0.0);
    int64_t u = to_fixed32(uq * w), v = to_fixed32(vq * w);
    int64_t fog = kFog ? fog_at(q) : 0;
    const bool ztest = s.ztest, zwrite = s.zwrite, blend = s.blend;
    const uint32_t color = t.color, fog_color = s.fog_color;
    int32_t x = xa;
    // Where 1/w does not change along the row (a level floor), the row is affine.
    // (Up to a relative change of 1e-6 over the row: rounding in the clipped
    // vertices, far below what a texel can show.)
    const bool row_affine = std::fabs(t.q.dx) * (xb - xa) <= 1e-6 * std::fabs(q);
    const int32_t step = row_affine ? xb - xa : PERSPECTIVE_STEP;
    while (x < xb) {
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
        const int64_t du = per_pixel(u1 - u), dv = per_pixel(v1 - v);
        const int64_t fog1 = kFog && !row_affine ? fog_at(q) : fog;
        const int64_t dfog = per_pixel(fog1 - fog);
        // Held in locals: the stores below could otherwise alias them.
        const Sampler smp = s.sampler;
        uint32_t* const out_row = dst;
        uint16_t* const depth_row = dep;
        // Depth inside 0 .. 1 over the whole segment needs no clamp per pixel.
        const int64_t z_last = zf + dzf * (seg - 1);
        const bool z_inside = std::min(zf, z_last) >= 0 && std::max(zf, z_last) <= (int64_t{65535} << 16);
        // Fog that holds over the segment (a level floor row) is mixed from constant terms.
        const bool fog_flat = dfog == 0;
        const uint32_t f_flat = static_cast<uint32_t>(std::clamp<int64_t>((fog + 32768) >> 16, 0, 255));
        const uint32_t fog_rb = (fog_color & 0x00FF00FFu) * (255 - f_flat) + 0x00800080u;
        const uint32_t fog_g = ((fog_color >> 8) & 0xFFu) * (255 - f_flat) + 0x00000080u;
        // A row that keeps one texture row (a level floor): its texel rows are fixed.
        const bool flat_row = dv == 0;
        const int64_t vv = kBilinear ? v - (int64_t{1} << 31) : v;
        const uint32_t fy = static_cast<uint32_t>(vv >> 24) & 0xFF;
        const uint32_t ty0 = static_cast<uint32_t>(vv >> 32) & smp.hmask, ty1 = (ty0 + 1) & smp.hmask;
        const uint32_t* const r0 = smp.texels + (ty0 << smp.shift);
        const uint32_t* const r1 = smp.texels + (ty1 << smp.shift);
        if (flat_row && (!kFog || fog_flat) && z_inside && !g_render_reference_spans) {
            const FlatRow row{r0, r1, fy, smp.wmask, f_flat, fog_rb, fog_g};
            // An affine row keeps the depth at its start.
            flat_floor_row<kBilinear, kFog, kWhite, kSixteen>(out_row + x, depth_row + x, seg, u, du, zf,
                                                              row_affine ? 0 : dzf, ztest, zwrite, blend, color, row);
            x += seg;
            zf += dzf * seg;
            u = u1;
            v = v1;
            fog = fog1;
            continue;
        }
        // Columns blended down once and kept while the pixels stay between them.
        uint32_t cached_x = 0xFFFFFFFFu, column0 = 0, column1 = 0;
        auto column = [&](uint32_t cx) { return fy ? lerp_texel(r0[cx], r1[cx], fy) : r0[cx]; };
        for (int32_t i = 0; i < seg; ++i, ++x, u += du, v += dv, fog += dfog, zf += dzf) {
            const uint32_t d16 = z_inside ? static_cast<uint32_t>(zf >> 16)
                                          : static_cast<uint32_t>(std::clamp<int64_t>(zf >> 16, 0, 65535));
            if (ztest && d16 > depth_row[x]) continue;
            uint32_t src;
            if (flat_row && kBilinear) {
                const int64_t uu = u - (int64_t{1} << 31);
                const uint32_t fx = static_cast<uint32_t>(uu >> 24) & 0xFF;
                const uint32_t x0 = static_cast<uint32_t>(uu >> 32) & smp.wmask;
                if (x0 != cached_x) {
                    const uint32_t x1 = (x0 + 1) & smp.wmask;
                    column0 = cached_x != 0xFFFFFFFFu && x0 == ((cached_x + 1) & smp.wmask) ? column1 : column(x0);
                    column1 = column(x1);
                    cached_x = x0;
                }
                src = fx ? lerp_texel(column0, column1, fx) : column0;
            } else if (flat_row) {
                src = r0[static_cast<uint32_t>(u >> 32) & smp.wmask];
            } else {
                src = kBilinear ? sample_bilinear(smp, u, v) : sample_point(smp, u, v);
            }
            if (!kWhite) src = modulate(src, color);
            if (kFog) {
                if (fog_flat) {
                    uint32_t rb = (src & 0x00FF00FFu) * f_flat + fog_rb;
                    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
                    uint32_t g = ((src >> 8) & 0xFFu) * f_flat + fog_g;
                    g = ((g + (g >> 8)) >> 8) & 0xFFu;
                    src = (src & 0xFF000000u) | rb | (g << 8);
                } else {
                    src = fog_mix(src, fog_color,
                                  static_cast<uint32_t>(std::clamp<int64_t>((fog + 32768) >> 16, 0, 255)));
                }
            }
            const uint32_t a = src >> 24;
            if (!blend || a == 255) {
                out_row[x] = kSixteen ? render_quantise_565(src | 0xFF000000u) : (src | 0xFF000000u);
            } else if (a != 0) {
                const uint32_t out = blend_over(src, out_row[x], a);
                out_row[x] = kSixteen ? render_quantise_565(out) : out;
            }
            if (zwrite) depth_row[x] = static_cast<uint16_t>(d16);
        }
        u = u1;
        v = v1;
        fog = fog1;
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
