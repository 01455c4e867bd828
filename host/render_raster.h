// The software rasteriser's shared parts: draw state, colour arithmetic,
// texture sampling and the triangle and span records. The rasteriser is split
// by stage: render_raster.cpp (vertices, clipping, the entry point),
// render_raster_triangle.cpp (set-up, scan conversion, the plain span),
// render_raster_2d.cpp and render_raster_3d.cpp (the fast spans) and
// render_raster_rect.cpp (whole screen rectangles).
//
// Pixel centres lie at integer coordinates; a pixel is drawn
// when its centre lies inside the triangle or on a top or left edge (edges are
// cut exactly in 1/256-pixel fixed point, so the two halves of a quad meet
// without gap or overlap). Texel i of a side of n texels covers u in
// [i/n, (i+1)/n): point sampling takes floor(u * n), bilinear sampling blends
// around u * n - 0.5. Affine spans step texture coordinates in 32.32 fixed
// point; perspective spans divide every 16 pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/render_internal.h"

namespace raster {

constexpr int SUBPIXEL_BITS = 8;
constexpr int64_t SUBPIXEL_ONE = int64_t{1} << SUBPIXEL_BITS;
constexpr int PERSPECTIVE_STEP = 16;

// ---- Colour arithmetic ------------------------------------------------------------------

// round(x / 255) for x in 0 .. 255 * 255
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Two 8-bit lanes at bits 0 and 16 at once.
inline uint32_t div255_lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline uint32_t modulate(uint32_t a, uint32_t b) {
    uint32_t ca = div255((a >> 24) * (b >> 24));
    uint32_t cr = div255(((a >> 16) & 0xFF) * ((b >> 16) & 0xFF));
    uint32_t cg = div255(((a >> 8) & 0xFF) * ((b >> 8) & 0xFF));
    uint32_t cb = div255((a & 0xFF) * (b & 0xFF));
    return (ca << 24) | (cr << 16) | (cg << 8) | cb;
}

// The same product for a colour whose red, green and blue are full (fades and translucency).
inline uint32_t modulate_fast(uint32_t t, uint32_t color, bool alpha_only) {
    if (alpha_only) return (t & 0x00FFFFFFu) | (div255((t >> 24) * (color >> 24)) << 24);
    return modulate(t, color);
}

// src over dst by the source alpha a (0 < a < 255); result alpha 0xFF.
inline uint32_t blend_over(uint32_t s, uint32_t d, uint32_t a) {
    uint32_t ia = 255 - a;
    uint32_t rb = div255_lanes((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia);
    uint32_t g = div255_lanes(((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * ia);
    return 0xFF000000u | rb | (g << 8);
}

inline uint32_t fog_mix(uint32_t c, uint32_t fog, uint32_t f) {   // f: 0 (all fog) .. 255 (no fog)
    uint32_t inv = 255 - f;
    uint32_t rb = div255_lanes((c & 0x00FF00FFu) * f + (fog & 0x00FF00FFu) * inv);
    uint32_t g = div255_lanes(((c >> 8) & 0xFFu) * f + ((fog >> 8) & 0xFFu) * inv);
    return (c & 0xFF000000u) | rb | (g << 8);
}

// ---- Texture sampling (coordinates in texels, 32.32 fixed point) ------------------------

struct Sampler {
    const uint32_t* texels = nullptr;
    uint32_t wmask = 0, hmask = 0;
    uint32_t shift = 0;
};

inline uint32_t sample_point(const Sampler& s, int64_t u, int64_t v) {
    uint32_t x = static_cast<uint32_t>(u >> 32) & s.wmask;
    uint32_t y = static_cast<uint32_t>(v >> 32) & s.hmask;
    return s.texels[(y << s.shift) | x];
}

// a + (b - a) * f / 256 on four 8-bit channels, two lanes at a time; exact at f = 0
// and wherever a and b agree.
inline uint32_t lerp_texel(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// The four-texel blend: across with fx, then down with fy, each step
// (a * (256 - f) + b * f) >> 8 per channel, so exact texels come out unchanged.
inline uint32_t blend_four(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(c01), static_cast<int>(c00)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(c11), static_cast<int>(c10)), zero);
    const __m128i wx = _mm_set1_epi16(static_cast<short>(fx)), gx = _mm_set1_epi16(static_cast<short>(256 - fx));
    const __m128i across = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, gx), _mm_mullo_epi16(b, wx)), 8);
    const __m128i lower = _mm_unpackhi_epi64(across, across);
    const __m128i wy = _mm_set1_epi16(static_cast<short>(fy)), gy = _mm_set1_epi16(static_cast<short>(256 - fy));
    const __m128i down = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(across, gy), _mm_mullo_epi16(lower, wy)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
#else
    return lerp_texel(lerp_texel(c00, c10, fx), lerp_texel(c01, c11, fx), fy);
#endif
}

inline uint32_t sample_bilinear(const Sampler& s, int64_t u, int64_t v) {
    u -= int64_t{1} << 31;
    v -= int64_t{1} << 31;
    const uint32_t fx = static_cast<uint32_t>(u >> 24) & 0xFF;
    const uint32_t fy = static_cast<uint32_t>(v >> 24) & 0xFF;
    const uint32_t x0 = static_cast<uint32_t>(u >> 32) & s.wmask, x1 = (x0 + 1) & s.wmask;
    const uint32_t y0 = static_cast<uint32_t>(v >> 32) & s.hmask, y1 = (y0 + 1) & s.hmask;
    const uint32_t* r0 = s.texels + (y0 << s.shift);
    const uint32_t* r1 = s.texels + (y1 << s.shift);
    if ((fx | fy) == 0) return r0[x0];
    return blend_four(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
}

// floor(v + 0.5) as an integer, without a library call.
inline int64_t round_to_int(double v) {
    const double t = v + 0.5;
    int64_t i = static_cast<int64_t>(t);
    if (static_cast<double>(i) > t) --i;
    return i;
}

inline int64_t to_fixed32(double v) { return round_to_int(v * 4294967296.0); }

// ---- Draw state, fixed for one draw call --------------------------------------------------

enum CombineMode { COMBINE_TEX_DIFFUSE, COMBINE_TEX, COMBINE_DIFFUSE };

struct HeldRect;

struct DrawState {
    RenderDevice* device;
    HeldRect* held;   // a backdrop not yet drawn, when this draw may cover it
    uint32_t* color;
    uint16_t* depth;
    Sampler sampler;
    bool textured;
    bool mag_linear, min_linear;
    bool blend;
    uint32_t src_blend, dst_blend;
    bool ztest, zwrite;
    uint32_t zfunc;
    bool fog;
    uint32_t fog_color;
    double fog_start, fog_end;
    CombineMode color_mode, alpha_mode;
    bool standard;   // texture times diffuse, colour and alpha
    bool sixteen;
    uint32_t cull;
    int32_t vx0, vy0, vx1, vy1;   // viewport in pixels, exclusive right/bottom
    double vp_x, vp_y, vp_w, vp_h, vp_minz, vp_maxz;
    double tex_w, tex_h;
};

// ---- Vertices after transformation ------------------------------------------------------------

struct RasterVertex {
    double x, y;         // screen pixels
    double z;            // depth 0 .. 1
    double q;            // 1 / w (or the given rhw)
    double u, v;         // texels
    double a, r, g, b;   // colour channels 0 .. 255
};

struct ClipVertex {
    double x, y, z, w;
    double u, v;
    double a, r, g, b;
};

// ---- Pixel pipeline -------------------------------------------------------------------------

inline uint32_t store_format(const DrawState& s, uint32_t c) { return s.sixteen ? render_quantise_565(c) : c; }

inline uint32_t blend_factor(uint32_t factor, uint32_t alpha) {
    switch (factor) {
    case RENDER_BLEND_ZERO: return 0;
    case RENDER_BLEND_SRCALPHA: return alpha;
    case RENDER_BLEND_INVSRCALPHA: return 255 - alpha;
    default: return 255;
    }
}

inline uint32_t blend_general(const DrawState& s, uint32_t src, uint32_t dst) {
    if (!s.blend) return src | 0xFF000000u;
    uint32_t a = src >> 24;
    if (s.src_blend == RENDER_BLEND_SRCALPHA && s.dst_blend == RENDER_BLEND_INVSRCALPHA) {
        if (a == 255) return src;
        if (a == 0) return dst;
        return blend_over(src, dst, a);
    }
    uint32_t fs = blend_factor(s.src_blend, a), fd = blend_factor(s.dst_blend, a);
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh <= 16; sh += 8) {
        uint32_t c = div255(((src >> sh) & 0xFF) * fs + ((dst >> sh) & 0xFF) * fd);
        out |= std::min(c, 255u) << sh;
    }
    return out;
}

inline uint32_t combine(const DrawState& s, uint32_t tex, uint32_t diffuse) {
    if (s.standard) return modulate(tex, diffuse);
    uint32_t both = modulate(tex, diffuse);
    auto pick = [&](CombineMode m) { return m == COMBINE_TEX_DIFFUSE ? both : m == COMBINE_TEX ? tex : diffuse; };
    return (pick(s.color_mode) & 0x00FFFFFFu) | (pick(s.alpha_mode) & 0xFF000000u);
}

inline bool depth_pass(uint32_t zfunc, uint32_t incoming, uint32_t stored) {
    switch (zfunc) {
    case RENDER_CMP_NEVER: return false;
    case RENDER_CMP_LESS: return incoming < stored;
    case RENDER_CMP_EQUAL: return incoming == stored;
    case RENDER_CMP_ALWAYS: return true;
    default: return incoming <= stored;
    }
}

inline uint32_t depth_value(double z) {
    if (!(z > 0.0)) return 0;
    if (z >= 1.0) return 0xFFFF;
    return static_cast<uint32_t>(z * 65535.0 + 0.5);
}

// ---- Triangles ----------------------------------------------------------------------------------

struct Plane {
    double a0, dx, dy;   // value at (x0, y0) and its gradients
    double at(double x, double y, double x0, double y0) const { return a0 + dx * (x - x0) + dy * (y - y0); }
};

struct Triangle {
    int64_t X[3], Y[3];   // snapped positions, 1/256 pixel
    double x0, y0;        // vertex 0, snapped, in pixels
    bool affine;
    bool flat_color;
    uint32_t color;   // when flat
    Plane z, q, uq, vq, ca, cr, cg, cb;
};

inline int64_t ceil_div(int64_t num, int64_t den) {   // den > 0
    int64_t q = num / den;
    if (num % den != 0 && num > 0) ++q;
    return q;
}

inline int64_t snap(double v) { return static_cast<int64_t>(std::floor(v * SUBPIXEL_ONE + 0.5)); }

// Guard band: screen positions beyond this are clipped away before rasterising.
constexpr double GUARD = 8192.0;

// ---- Spans --------------------------------------------------------------------------------------

using AffineSpanFn = void (*)(uint32_t*, int32_t, const Sampler&, bool, int64_t, int64_t, int64_t, int64_t, uint32_t);

struct SpanContext {
    const DrawState* s;
    const Triangle* t;
    bool fast;
    AffineSpanFn fast_fn;
    bool fast_white;
    uint32_t fast_depth;        // depth written by the fast path when writing is on
    int64_t fast_du, fast_dv;   // the fast path's texel steps per pixel
    bool linear;                // filter for this triangle
    void (*world_fn)(const SpanContext&, int32_t, int32_t, int32_t);   // the 3D hot path, when it applies
};

using WorldSpanFn = void (*)(const SpanContext&, int32_t, int32_t, int32_t);

// The fast 2D span for one colour, target, blending and filter (render_raster_2d.cpp).
AffineSpanFn pick_affine_span(bool white, bool sixteen, bool blend, bool bilinear);
// The 3D hot path for one filter, fog, colour and target (render_raster_3d.cpp).
WorldSpanFn pick_world_span(bool bilinear, bool fog, bool white, bool sixteen);

// render_raster_triangle.cpp
bool setup_triangle(const DrawState& s, const RasterVertex* v[3], Triangle* t);
SpanContext make_span_context(const DrawState& s, const Triangle& t);
void span_general(const SpanContext& c, int32_t py, int32_t xa, int32_t xb);
void raster_triangle(const DrawState& s, const RasterVertex* a, const RasterVertex* b, const RasterVertex* c);

// What a rectangle's drawing leaves out: rows outside [first, last) or
// already drawn, and on each row the stretch [lo, hi) that opaque pixels drawn
// after it cover.
struct RectSkip {
    int32_t first, last;
    bool done[RENDER_HEIGHT];
    int16_t lo[RENDER_HEIGHT], hi[RENDER_HEIGHT];
    bool draws(int32_t py) const { return py >= first && py < last && !done[py]; }
};

// Row py of a rectangle starting at x0, n pixels wide: draw(from, to) for the
// pixels (relative to x0) that `skip` leaves in.
template <typename Draw>
__attribute__((always_inline)) inline void draw_row_pieces(const RectSkip* skip, int32_t py, int32_t x0, int32_t n,
                                                           Draw&& draw) {
    const int32_t lo = skip ? std::clamp(skip->lo[py] - x0, 0, n) : 0;
    const int32_t hi = skip ? std::clamp(skip->hi[py] - x0, 0, n) : 0;
    if (lo >= hi) {
        draw(0, n);
        return;
    }
    if (lo > 0) draw(0, lo);
    if (hi < n) draw(hi, n);
}

// Rows [y0, y1) of a clipped rectangle, by the fastest path that takes it;
// true when a row-by-row path (which honours `skip`'s stretches) drew it
// (render_raster_rect.cpp).
bool rect_rows(const DrawState& s, SpanContext ctx, const Triangle& t, int64_t x0, int64_t x1, int64_t y0, int64_t y1,
               const RectSkip* skip);

// A rectangle over the whole viewport copied from the image of it held from
// an earlier draw, drawing it there first where it is not held; false where
// it is not such a rectangle (render_raster_repeat.cpp).
bool rect_from_image(const DrawState& s, const SpanContext& ctx, const Triangle& t, int64_t x0, int64_t x1, int64_t y0,
                     int64_t y1, const RectSkip* skip);

// Moves whenever any texture's texels may have changed.
extern uint64_t g_texels_generation;

// Bilinear sampling at exact texel centres along a whole 1:1 span equals point sampling.
inline bool exact_texel_span(const Triangle& t, double px, double py) {
    double u = t.uq.at(px, py, t.x0, t.y0) - 0.5, v = t.vq.at(px, py, t.x0, t.y0) - 0.5;
    return std::fabs(t.uq.dx) == 1.0 && t.vq.dx == 0.0 && std::fabs(t.vq.dy) == 1.0 && t.uq.dy == 0.0 &&
           u == std::floor(u) && v == std::floor(v);
}

// The mapping moved half a texel back: point sampling of the texel under
// each pixel centre, which is what bilinear sampling of an exact texel span gives.
inline Triangle half_texel_back(const Triangle& t) {
    Triangle shifted = t;
    shifted.uq.a0 -= 0.5;
    shifted.vq.a0 -= 0.5;
    return shifted;
}

// Pixel columns [x0, x1) of rows [y0, y1).
struct PixelBox {
    int64_t x0, x1, y0, y1;
};
// A rectangle drawn again and again with the same texels, mapping and colour,
// blended from the finished texels held for it; false where it is not such a
// rectangle or not yet worth holding (render_raster_repeat.cpp).
// `whole` is the rectangle's, `drawn` the part of it inside the viewport.
bool rect_repeated(const DrawState& s, const SpanContext& ctx, const Triangle& t, const PixelBox& whole,
                   const PixelBox& drawn);

// An axis-aligned screen quad drawn row by row; false when the quad is not
// one. With `skip`, only the pixels it leaves in; *by_rows says whether the
// row-by-row paths (which honour the stretches) took it (render_raster_rect.cpp).
bool raster_rect(const DrawState& s, const RasterVertex* v, const RectSkip* skip = nullptr, bool* by_rows = nullptr);

// A full-screen rectangle (the backdrop) held back while world triangles are
// drawn: rows they cover with opaque pixels are not drawn under them. Each
// row is drawn, less its covered stretch, before anything else draws there.
struct HeldRect {
    static constexpr int32_t ROWS_ALONE = 16;
    bool active = false;
    bool depth_far = false;   // depth at the far plane wherever nothing covers the rectangle
    int32_t rows_alone = 0;   // rows drawn one at a time so far
    DrawState s;
    RasterVertex v[4];
    RectSkip skip;
};

// Rows [first, last) of the held rectangle, less what is drawn or covered, drawn now.
void held_draw_rows(HeldRect& h, int32_t first, int32_t last);
// Row py of the held rectangle, less its covered stretch, drawn now.
void held_draw_row(HeldRect& h, int32_t py);
// Pixels [xa, xb) of row py are about to be drawn opaque over every pixel the
// rectangle has there (or the row is drawn first when the stretch cannot grow).
void held_cover(HeldRect& h, int32_t py, int32_t xa, int32_t xb);

inline void draw_span(const SpanContext& c, int32_t py, int32_t xa, int32_t xb) {
    xa = std::max(xa, c.s->vx0);
    xb = std::min(xb, c.s->vx1);
    if (xa >= xb) return;
    if (c.s->held && !c.world_fn) held_draw_row(*c.s->held, py);   // span_world sees to its own rows
    if (!c.fast || g_render_reference_spans) {
        if (c.world_fn)
            c.world_fn(c, py, xa, xb);
        else
            span_general(c, py, xa, xb);
        return;
    }
    const Triangle& t = *c.t;
    double y = py;
    int64_t u = to_fixed32(t.uq.at(xa, y, t.x0, t.y0));
    int64_t v = to_fixed32(t.vq.at(xa, y, t.x0, t.y0));
    const int64_t du = c.fast_du, dv = c.fast_dv;
    uint32_t* dst = c.s->color + static_cast<size_t>(py) * RENDER_WIDTH + xa;
    c.fast_fn(dst, xb - xa, c.s->sampler, c.s->textured, u, v, du, dv, t.color);
    if (c.s->zwrite)
        std::fill_n(c.s->depth + static_cast<size_t>(py) * RENDER_WIDTH + xa, xb - xa,
                    static_cast<uint16_t>(c.fast_depth));
}

}   // namespace raster
