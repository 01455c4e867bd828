// The rasteriser. Pixel centres lie at integer coordinates; a pixel is drawn
// when its centre lies inside the triangle or on a top or left edge (edges are
// cut exactly in 1/256-pixel fixed point, so the two halves of a quad meet
// without gap or overlap). Texel i of a side of n texels covers u in
// [i/n, (i+1)/n): point sampling takes floor(u * n), bilinear sampling blends
// around u * n - 0.5. Affine spans step texture coordinates in 32.32 fixed
// point; perspective spans divide every 16 pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/render_internal.h"

bool g_render_reference_spans = false;

namespace {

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

struct DrawState {
    RenderDevice* device;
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

CombineMode combine_mode(uint32_t op, uint32_t arg1, uint32_t arg2) {
    auto arg_mode = [](uint32_t arg) { return arg == RENDER_TA_TEXTURE ? COMBINE_TEX : COMBINE_DIFFUSE; };
    switch (op) {
    case RENDER_TOP_SELECTARG1: return arg_mode(arg1);
    case RENDER_TOP_SELECTARG2: return arg_mode(arg2);
    case RENDER_TOP_MODULATE:
        if (arg_mode(arg1) == arg_mode(arg2)) return arg_mode(arg1);   // squares are not used; keep one
        return COMBINE_TEX_DIFFUSE;
    default: return COMBINE_DIFFUSE;
    }
}

float float_bits(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

DrawState make_state(RenderDevice* d, bool world) {
    DrawState s{};
    s.device = d;
    s.color = d->color.data();
    s.depth = d->depth.data();
    const uint32_t* rs = d->render_state;
    s.textured = d->texture != nullptr && !d->texture->pixels.empty();
    if (s.textured) {
        s.sampler.texels = d->texture->pixels.data();
        s.sampler.wmask = d->texture->width - 1;
        s.sampler.hmask = d->texture->height - 1;
        s.sampler.shift = d->texture->width_shift;
        s.tex_w = d->texture->width;
        s.tex_h = d->texture->height;
    } else {
        s.tex_w = s.tex_h = 1.0;
    }
    s.mag_linear = d->sampler_state[RENDER_SAMP_MAGFILTER] == RENDER_TEXF_LINEAR;
    s.min_linear = d->sampler_state[RENDER_SAMP_MINFILTER] == RENDER_TEXF_LINEAR;
    s.blend = rs[RENDER_RS_ALPHABLENDENABLE] != 0;
    s.src_blend = rs[RENDER_RS_SRCBLEND];
    s.dst_blend = rs[RENDER_RS_DESTBLEND];
    s.ztest = rs[RENDER_RS_ZENABLE] != 0 && d->params.enable_auto_depth_stencil;
    s.zwrite = s.ztest && rs[RENDER_RS_ZWRITEENABLE] != 0;
    s.zfunc = rs[RENDER_RS_ZFUNC];
    // Vertex fog needs a vertex that passes through the transforms.
    s.fog = world && rs[RENDER_RS_FOGENABLE] != 0 && rs[RENDER_RS_FOGVERTEXMODE] == RENDER_FOG_LINEAR;
    s.fog_color = rs[RENDER_RS_FOGCOLOR];
    s.fog_start = float_bits(rs[RENDER_RS_FOGSTART]);
    s.fog_end = float_bits(rs[RENDER_RS_FOGEND]);
    const uint32_t* ts = d->stage_state;
    s.color_mode = combine_mode(ts[RENDER_TSS_COLOROP], ts[RENDER_TSS_COLORARG1], ts[RENDER_TSS_COLORARG2]);
    s.alpha_mode = combine_mode(ts[RENDER_TSS_ALPHAOP], ts[RENDER_TSS_ALPHAARG1], ts[RENDER_TSS_ALPHAARG2]);
    s.standard = s.color_mode == COMBINE_TEX_DIFFUSE && s.alpha_mode == COMBINE_TEX_DIFFUSE;
    s.sixteen = d->sixteen_bit;
    s.cull = rs[RENDER_RS_CULLMODE];
    const RenderViewport& vp = d->viewport;
    s.vx0 = static_cast<int32_t>(vp.x);
    s.vy0 = static_cast<int32_t>(vp.y);
    s.vx1 = static_cast<int32_t>(vp.x + vp.width);
    s.vy1 = static_cast<int32_t>(vp.y + vp.height);
    s.vp_x = vp.x;
    s.vp_y = vp.y;
    s.vp_w = vp.width;
    s.vp_h = vp.height;
    s.vp_minz = vp.min_z;
    s.vp_maxz = vp.max_z;
    return s;
}

// ---- Vertices after transformation ------------------------------------------------------------

struct RasterVertex {
    double x, y;       // screen pixels
    double z;          // depth 0 .. 1
    double q;          // 1 / w (or the given rhw)
    double u, v;       // texels
    double a, r, g, b; // colour channels 0 .. 255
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

#if defined(__SSE2__)
// ---- Four pixels at a time (SSE2, the x86-64 baseline) -------------------------------------
// The same integer arithmetic as the scalar code, channel by channel in 16-bit
// lanes: every product and sum stays below 65536, so the results are identical.

// round(x / 255) per 16-bit lane, x <= 255 * 255: the scalar div255.
__attribute__((always_inline)) inline __m128i div255_x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out)));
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
__attribute__((always_inline)) inline __m128i bilinear_x2(const uint32_t* r0, const uint32_t* r1, uint32_t xa, uint32_t xb, uint32_t fa,
                           uint32_t fb, __m128i gy, __m128i wy) {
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

// Texels [lo, hi] of a texel row into the cache ahead of use: rows lie a
// whole texture width apart, too far for the processor to guess.
inline void prefetch_texels(const uint32_t* row, int64_t lo, int64_t hi) {
    for (int64_t x = lo & ~int64_t{15}; x <= hi; x += 16) _mm_prefetch(reinterpret_cast<const char*>(row + x), _MM_HINT_T0);
}

// Point-sampled pixels [0, body) of one texel row, body a multiple of four,
// none of them wrapping the row.
template <bool kWhite, bool kBlend>
__attribute__((always_inline)) inline void point_row_x4(uint32_t* dst, int32_t body, const uint32_t* r0, int64_t u,
                                                        int64_t du, __m128i colour16) {
    const int64_t one = int64_t{1} << 32;
    if (du == one || du == -one) {   // 1:1, forward or mirrored: whole texel runs
        const uint32_t* src = r0 + (u >> 32);
        for (int32_t i = 0; i < body; i += 4) {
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

// The body of a 2D span on a 32-bit target whose texel row holds (v fixed) and
// whose texels never wrap: four pixels at a time. Returns the pixels drawn (a
// multiple of four; none when the span wraps the texture).
template <bool kWhite, bool kBlend, bool kBilinear>
int32_t span_affine_x4(uint32_t* dst, int32_t n, const Sampler& smp, int64_t u, int64_t v, int64_t du,
                       uint32_t color) {
    const int32_t body = n & ~3;
    if (kBilinear) {
        u -= int64_t{1} << 31;
        v -= int64_t{1} << 31;
    }
    const int64_t first = u >> 32, last = (u + du * (body - 1)) >> 32;
    const int64_t limit = kBilinear ? static_cast<int64_t>(smp.wmask) - 1 : static_cast<int64_t>(smp.wmask);
    if (body == 0 || std::min(first, last) < 0 || std::max(first, last) > limit) return 0;
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), _mm_setzero_si128());
    const uint32_t y0 = static_cast<uint32_t>(v >> 32) & smp.hmask;
    const uint32_t* const r0 = smp.texels + (y0 << smp.shift);
    if (kBilinear) {
        const uint32_t fy = static_cast<uint32_t>(v >> 24) & 0xFF;
        const uint32_t* const r1 = smp.texels + (((y0 + 1) & smp.hmask) << smp.shift);
        const __m128i wy = _mm_set1_epi16(static_cast<short>(fy)), gy = _mm_set1_epi16(static_cast<short>(256 - fy));
        for (int32_t i = 0; i < body; i += 4, u += 4 * du) {
            const int64_t u1 = u + du, u2 = u1 + du, u3 = u2 + du;
            const __m128i lo = bilinear_x2(r0, r1, static_cast<uint32_t>(u >> 32), static_cast<uint32_t>(u1 >> 32),
                                           static_cast<uint32_t>(u >> 24) & 0xFF, static_cast<uint32_t>(u1 >> 24) & 0xFF,
                                           gy, wy);
            const __m128i hi = bilinear_x2(r0, r1, static_cast<uint32_t>(u2 >> 32), static_cast<uint32_t>(u3 >> 32),
                                           static_cast<uint32_t>(u2 >> 24) & 0xFF, static_cast<uint32_t>(u3 >> 24) & 0xFF,
                                           gy, wy);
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

// ---- Fast 2D span: affine, one colour, depth always passing --------------------------------

// Puts one modulated texel on its pixel: opaque texels replace it, clear ones
// leave it, the rest blend over it; a 16-bit target keeps 5-6-5 colour.
template <bool kSixteen, bool kBlend>
inline void store_texel(uint32_t* pixel, uint32_t t) {
    const uint32_t a = t >> 24;
    if (!kBlend || a == 255) {
        *pixel = kSixteen ? render_quantise_565(t | 0xFF000000u) : (t | 0xFF000000u);
    } else if (a != 0) {
        const uint32_t out = blend_over(t, *pixel, a);
        *pixel = kSixteen ? render_quantise_565(out) : out;
    }
}

template <bool kWhite, bool kSixteen, bool kBlend, bool kBilinear>
void span_affine(uint32_t* dst, int32_t n, const Sampler& smp, bool textured, int64_t u, int64_t v, int64_t du,
                 int64_t dv, uint32_t color) {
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
    if (!kSixteen && dv == 0) {
        const int32_t done = span_affine_x4<kWhite, kBlend, kBilinear>(dst, n, smp, u, v, du, color);
        dst += done;
        n -= done;
        u += du * done;
        if (n == 0) return;
    }
#endif
    if (!kBilinear && dv == 0 && (du == (int64_t{1} << 32) || du == -(int64_t{1} << 32))) {
        // A 1:1 row copy, forward or mirrored.
        const uint32_t* row = smp.texels + ((static_cast<uint32_t>(v >> 32) & smp.hmask) << smp.shift);
        const int32_t step = du > 0 ? 1 : -1;
        const int64_t first = u >> 32, last = first + static_cast<int64_t>(step) * (n - 1);
        if (std::min(first, last) >= 0 && std::max(first, last) <= static_cast<int64_t>(smp.wmask)) {
            const uint32_t* src = row + first;   // no wrap inside this span
            int32_t i = 0;
            if (kWhite && !kSixteen && step == 1) {
                // Runs of four opaque or four clear texels move at once.
                for (; i + 4 <= n; i += 4, src += 4) {
                    const uint32_t t0 = src[0], t1 = src[1], t2 = src[2], t3 = src[3];
                    if ((t0 & t1 & t2 & t3) >> 24 == 0xFF) {
                        std::memcpy(dst + i, src, 16);
                        continue;
                    }
                    if (kBlend && (t0 | t1 | t2 | t3) >> 24 == 0) continue;
                    const uint32_t ts[4] = {t0, t1, t2, t3};
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t a = ts[k] >> 24;
                        if (!kBlend || a == 255) dst[i + k] = ts[k] | 0xFF000000u;
                        else if (a != 0) dst[i + k] = blend_over(ts[k], dst[i + k], a);
                    }
                }
            }
            for (; i < n; ++i, src += step) {
                uint32_t t = *src;
                if (!kWhite) t = modulate_fast(t, color, alpha_only);
                store_texel<kSixteen, kBlend>(&dst[i], t);
            }
            return;
        }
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
            const uint32_t a0 = static_cast<uint32_t>(uu >> 32) & smp.wmask, a1 = (a0 + 1) & smp.wmask;
            const uint32_t b0 = static_cast<uint32_t>(ub >> 32) & smp.wmask, b1 = (b0 + 1) & smp.wmask;
            const __m128i left = _mm_set_epi32(static_cast<int>(r1[b0]), static_cast<int>(r0[b0]),
                                               static_cast<int>(r1[a0]), static_cast<int>(r0[a0]));
            const __m128i right = _mm_set_epi32(static_cast<int>(r1[b1]), static_cast<int>(r0[b1]),
                                                static_cast<int>(r1[a1]), static_cast<int>(r0[a1]));
            const __m128i wa = _mm_set1_epi16(static_cast<short>(fa)), ga = _mm_set1_epi16(static_cast<short>(256 - fa));
            const __m128i wb = _mm_set1_epi16(static_cast<short>(fb)), gb = _mm_set1_epi16(static_cast<short>(256 - fb));
            const __m128i across_a = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(left, zero), ga),
                              _mm_mullo_epi16(_mm_unpacklo_epi8(right, zero), wa)), 8);
            const __m128i across_b = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(left, zero), gb),
                              _mm_mullo_epi16(_mm_unpackhi_epi8(right, zero), wb)), 8);
            const __m128i tops = _mm_unpacklo_epi64(across_a, across_b);
            const __m128i bottoms = _mm_unpackhi_epi64(across_a, across_b);
            const __m128i down = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tops, gy), _mm_mullo_epi16(bottoms, wy)), 8);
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
        for (; i < n; ++i, uu += du) {
            const uint32_t fx = static_cast<uint32_t>(uu >> 24) & 0xFF;
            const uint32_t x0 = static_cast<uint32_t>(uu >> 32) & smp.wmask, x1 = (x0 + 1) & smp.wmask;
            uint32_t t = blend_four(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
            if (!kWhite) t = modulate_fast(t, color, alpha_only);
            store_texel<kSixteen, kBlend>(&dst[i], t);
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i, u += du, v += dv) {
        uint32_t t = kBilinear ? sample_bilinear(smp, u, v) : sample_point(smp, u, v);
        if (!kWhite) t = modulate_fast(t, color, alpha_only);
        store_texel<kSixteen, kBlend>(&dst[i], t);
    }
}

using AffineSpanFn = void (*)(uint32_t*, int32_t, const Sampler&, bool, int64_t, int64_t, int64_t, int64_t, uint32_t);

template <bool kWhite, bool kSixteen, bool kBlend>
AffineSpanFn pick_filter(bool bilinear) {
    return bilinear ? span_affine<kWhite, kSixteen, kBlend, true> : span_affine<kWhite, kSixteen, kBlend, false>;
}

AffineSpanFn pick_affine_span(bool white, bool sixteen, bool blend, bool bilinear) {
    if (white) {
        if (sixteen) return blend ? pick_filter<true, true, true>(bilinear) : pick_filter<true, true, false>(bilinear);
        return blend ? pick_filter<true, false, true>(bilinear) : pick_filter<true, false, false>(bilinear);
    }
    if (sixteen) return blend ? pick_filter<false, true, true>(bilinear) : pick_filter<false, true, false>(bilinear);
    return blend ? pick_filter<false, false, true>(bilinear) : pick_filter<false, false, false>(bilinear);
}

// ---- Triangle setup ----------------------------------------------------------------------------

struct Plane {
    double a0, dx, dy;   // value at (x0, y0) and its gradients
    double at(double x, double y, double x0, double y0) const { return a0 + dx * (x - x0) + dy * (y - y0); }
};

struct Triangle {
    int64_t X[3], Y[3];     // snapped positions, 1/256 pixel
    double x0, y0;          // vertex 0, snapped, in pixels
    bool affine;
    bool flat_color;
    uint32_t color;         // when flat
    Plane z, q, uq, vq, ca, cr, cg, cb;
};

Plane make_plane(const double x[3], const double y[3], const double a[3], double area2) {
    Plane p;
    p.a0 = a[0];
    p.dx = ((a[1] - a[0]) * (y[2] - y[0]) - (a[2] - a[0]) * (y[1] - y[0])) / area2;
    p.dy = ((a[2] - a[0]) * (x[1] - x[0]) - (a[1] - a[0]) * (x[2] - x[0])) / area2;
    return p;
}

inline int64_t ceil_div(int64_t num, int64_t den) {   // den > 0
    int64_t q = num / den;
    if (num % den != 0 && num > 0) ++q;
    return q;
}

inline int64_t snap(double v) { return static_cast<int64_t>(std::floor(v * SUBPIXEL_ONE + 0.5)); }

uint32_t pack_color(double a, double r, double g, double b) {
    auto ch = [](double c) {
        if (!(c > 0.0)) return 0u;
        if (c >= 255.0) return 255u;
        return static_cast<uint32_t>(c + 0.5);
    };
    return (ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

// Guard band: screen positions beyond this are clipped away before rasterising.
constexpr double GUARD = 8192.0;

bool setup_triangle(const DrawState& s, const RasterVertex* v[3], Triangle* t) {
    double xs[3], ys[3];
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i]->x) < GUARD) || !(std::fabs(v[i]->y) < GUARD)) return false;
        t->X[i] = snap(v[i]->x);
        t->Y[i] = snap(v[i]->y);
        xs[i] = static_cast<double>(t->X[i]) / SUBPIXEL_ONE;
        ys[i] = static_cast<double>(t->Y[i]) / SUBPIXEL_ONE;
    }
    int64_t area = (t->X[1] - t->X[0]) * (t->Y[2] - t->Y[0]) - (t->X[2] - t->X[0]) * (t->Y[1] - t->Y[0]);
    if (area == 0) return false;
    // y points down: a positive area runs clockwise on screen.
    if (s.cull == RENDER_CULL_CW && area > 0) return false;
    if (s.cull == RENDER_CULL_CCW && area < 0) return false;
    double area2 = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    t->x0 = xs[0];
    t->y0 = ys[0];
    double z[3], q[3], uq[3], vq[3], ca[3], cr[3], cg[3], cb[3];
    for (int i = 0; i < 3; ++i) {
        z[i] = v[i]->z;
        q[i] = v[i]->q;
        uq[i] = v[i]->u * q[i];
        vq[i] = v[i]->v * q[i];
        ca[i] = v[i]->a * q[i];
        cr[i] = v[i]->r * q[i];
        cg[i] = v[i]->g * q[i];
        cb[i] = v[i]->b * q[i];
    }
    t->affine = q[0] == q[1] && q[0] == q[2];
    if (t->affine) {   // no division needed: interpolate the attributes themselves
        for (int i = 0; i < 3; ++i) {
            uq[i] = v[i]->u;
            vq[i] = v[i]->v;
            ca[i] = v[i]->a;
            cr[i] = v[i]->r;
            cg[i] = v[i]->g;
            cb[i] = v[i]->b;
        }
    }
    t->flat_color = v[0]->a == v[1]->a && v[0]->a == v[2]->a && v[0]->r == v[1]->r && v[0]->r == v[2]->r &&
                    v[0]->g == v[1]->g && v[0]->g == v[2]->g && v[0]->b == v[1]->b && v[0]->b == v[2]->b;
    t->color = pack_color(v[0]->a, v[0]->r, v[0]->g, v[0]->b);
    t->z = make_plane(xs, ys, z, area2);
    t->q = make_plane(xs, ys, q, area2);
    t->uq = make_plane(xs, ys, uq, area2);
    t->vq = make_plane(xs, ys, vq, area2);
    t->ca = make_plane(xs, ys, ca, area2);
    t->cr = make_plane(xs, ys, cr, area2);
    t->cg = make_plane(xs, ys, cg, area2);
    t->cb = make_plane(xs, ys, cb, area2);
    return true;
}

// ---- Spans --------------------------------------------------------------------------------------

struct SpanContext {
    const DrawState* s;
    const Triangle* t;
    bool fast;
    AffineSpanFn fast_fn;
    bool fast_white;
    uint32_t fast_depth;      // depth written by the fast path when writing is on
    int64_t fast_du, fast_dv; // the fast path's texel steps per pixel
    bool linear;              // filter for this triangle
    void (*world_fn)(const SpanContext&, int32_t, int32_t, int32_t);   // the 3D hot path, when it applies
};

void span_general(const SpanContext& c, int32_t py, int32_t xa, int32_t xb) {
    const DrawState& s = *c.s;
    const Triangle& t = *c.t;
    uint32_t* dst = s.color + static_cast<size_t>(py) * RENDER_WIDTH;
    uint16_t* dep = s.depth + static_cast<size_t>(py) * RENDER_WIDTH;
    double y = py;
    double z = t.z.at(xa, y, t.x0, t.y0);
    const double dz = t.z.dx;
    double fog_range = s.fog_end - s.fog_start;
    int32_t x = xa;
    while (x < xb) {
        int32_t seg = std::min<int32_t>(xb - x, t.affine ? xb - x : PERSPECTIVE_STEP);
        // Attributes at both ends of the segment.
        double e[2][7];
        for (int k = 0; k < 2; ++k) {
            double px = x + (k ? seg : 0);
            double q = t.q.at(px, y, t.x0, t.y0);
            double w = t.affine ? 1.0 : (q != 0.0 ? 1.0 / q : 0.0);
            e[k][0] = t.uq.at(px, y, t.x0, t.y0) * w;
            e[k][1] = t.vq.at(px, y, t.x0, t.y0) * w;
            e[k][2] = t.ca.at(px, y, t.x0, t.y0) * w;
            e[k][3] = t.cr.at(px, y, t.x0, t.y0) * w;
            e[k][4] = t.cg.at(px, y, t.x0, t.y0) * w;
            e[k][5] = t.cb.at(px, y, t.x0, t.y0) * w;
            double f = 1.0;
            if (s.fog) {
                double eye = q != 0.0 ? 1.0 / q : 0.0;
                f = fog_range != 0.0 ? (s.fog_end - eye) / fog_range : (eye < s.fog_end ? 1.0 : 0.0);
                f = std::clamp(f, 0.0, 1.0);
            }
            e[k][6] = f * 255.0;
        }
        int64_t u = to_fixed32(e[0][0]), v = to_fixed32(e[0][1]);
        int64_t du = t.affine ? to_fixed32(t.uq.dx) : (to_fixed32(e[1][0]) - u) / seg;
        int64_t dv = t.affine ? to_fixed32(t.vq.dx) : (to_fixed32(e[1][1]) - v) / seg;
        int64_t fog = round_to_int(e[0][6] * 65536.0) + 32768;   // rounded when taken
        int64_t dfog = (round_to_int(e[1][6] * 65536.0) + 32768 - fog) / seg;
        double col[4] = {e[0][2], e[0][3], e[0][4], e[0][5]};
        double dcol[4];
        for (int k = 0; k < 4; ++k) dcol[k] = (e[1][k + 2] - e[0][k + 2]) / seg;
        for (int32_t i = 0; i < seg; ++i, ++x, u += du, v += dv, fog += dfog, z += dz) {
            uint32_t dz16 = depth_value(z);
            if (s.ztest && !depth_pass(s.zfunc, dz16, dep[x])) {
                for (int k = 0; k < 4; ++k) col[k] += dcol[k];
                continue;
            }
            uint32_t diffuse = t.flat_color ? t.color : pack_color(col[0], col[1], col[2], col[3]);
            for (int k = 0; k < 4; ++k) col[k] += dcol[k];
            uint32_t tex = 0xFFFFFFFFu;
            if (s.textured) tex = c.linear ? sample_bilinear(s.sampler, u, v) : sample_point(s.sampler, u, v);
            uint32_t src = combine(s, tex, diffuse);
            if (s.fog) {
                int64_t f = fog >> 16;
                src = fog_mix(src, s.fog_color, static_cast<uint32_t>(std::clamp<int64_t>(f, 0, 255)));
            }
            dst[x] = store_format(s, blend_general(s, src, dst[x]));
            if (s.zwrite) dep[x] = static_cast<uint16_t>(dz16);
        }
    }
}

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
inline void floor_pixel(uint32_t* out, uint16_t* depth, int64_t u, uint32_t d16, bool ztest, bool zwrite,
                        bool blend, uint32_t color, const FlatRow& r) {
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
        i = blend ? floor_row_x4<kBilinear, kFog, kWhite, true>(out, depth, n, u, du, zf, dzf, ztest, zwrite, color, r)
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

using WorldSpanFn = void (*)(const SpanContext&, int32_t, int32_t, int32_t);

template <bool kBilinear, bool kFog>
WorldSpanFn pick_world_colour(bool white, bool sixteen) {
    if (white) return sixteen ? span_world<kBilinear, kFog, true, true> : span_world<kBilinear, kFog, true, false>;
    return sixteen ? span_world<kBilinear, kFog, false, true> : span_world<kBilinear, kFog, false, false>;
}

WorldSpanFn pick_world_span(bool bilinear, bool fog, bool white, bool sixteen) {
    if (bilinear) return fog ? pick_world_colour<true, true>(white, sixteen) : pick_world_colour<true, false>(white, sixteen);
    return fog ? pick_world_colour<false, true>(white, sixteen) : pick_world_colour<false, false>(white, sixteen);
}

inline void draw_span(const SpanContext& c, int32_t py, int32_t xa, int32_t xb) {
    xa = std::max(xa, c.s->vx0);
    xb = std::min(xb, c.s->vx1);
    if (xa >= xb) return;
    if (!c.fast || g_render_reference_spans) {
        if (c.world_fn) c.world_fn(c, py, xa, xb);
        else span_general(c, py, xa, xb);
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

SpanContext make_span_context(const DrawState& s, const Triangle& t) {
    SpanContext c{};
    c.s = &s;
    c.t = &t;
    // Magnifying or minifying, judged by the texel step per pixel.
    double step = std::max(std::fabs(t.uq.dx) + std::fabs(t.vq.dx), std::fabs(t.uq.dy) + std::fabs(t.vq.dy));
    if (!t.affine) {
        double q = std::fabs(t.q.a0);
        step = q > 0.0 ? step / q : 0.0;
    }
    c.linear = step > 1.0 ? s.min_linear : s.mag_linear;
    bool depth_ok = !s.ztest;
    if (s.ztest && t.z.dx == 0.0 && t.z.dy == 0.0) {
        uint32_t d16 = depth_value(t.z.a0);
        if (s.zfunc == RENDER_CMP_ALWAYS || (d16 == 0 && s.zfunc == RENDER_CMP_LESSEQUAL)) {
            depth_ok = true;
            c.fast_depth = d16;
        }
    }
    bool blend_ok = !s.blend || (s.src_blend == RENDER_BLEND_SRCALPHA && s.dst_blend == RENDER_BLEND_INVSRCALPHA);
    c.fast = t.affine && t.flat_color && depth_ok && !s.fog && s.standard && blend_ok;
    c.fast_du = to_fixed32(t.uq.dx);
    c.fast_dv = to_fixed32(t.vq.dx);
    if (c.fast) {
        // With bilinear filtering, texel-exact 1:1 spans sample like point.
        bool bilinear = c.linear && s.textured;
        c.fast_white = t.color == 0xFFFFFFFFu;
        c.fast_fn = pick_affine_span(c.fast_white, s.sixteen, s.blend, bilinear);
        c.linear = bilinear;
    } else if (t.flat_color && s.textured && s.standard && blend_ok &&
               (!s.ztest || s.zfunc == RENDER_CMP_LESSEQUAL)) {
        c.world_fn = pick_world_span(c.linear, s.fog, t.color == 0xFFFFFFFFu, s.sixteen);
    }
    return c;
}

// Bilinear sampling at exact texel centres along a whole 1:1 span equals point sampling.
bool exact_texel_span(const Triangle& t, double px, double py) {
    double u = t.uq.at(px, py, t.x0, t.y0) - 0.5, v = t.vq.at(px, py, t.x0, t.y0) - 0.5;
    return std::fabs(t.uq.dx) == 1.0 && t.vq.dx == 0.0 && std::fabs(t.vq.dy) == 1.0 && t.uq.dy == 0.0 &&
           u == std::floor(u) && v == std::floor(v);
}

void raster_triangle(const DrawState& s, const RasterVertex* a, const RasterVertex* b, const RasterVertex* c) {
    const RasterVertex* v[3] = {a, b, c};
    Triangle t;
    if (!setup_triangle(s, v, &t)) return;
    SpanContext ctx = make_span_context(s, t);
    // Sort by y.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int i, int j) { return t.Y[i] < t.Y[j] || (t.Y[i] == t.Y[j] && i < j); });
    int64_t Xt = t.X[order[0]], Yt = t.Y[order[0]];
    int64_t Xm = t.X[order[1]], Ym = t.Y[order[1]];
    int64_t Xb = t.X[order[2]], Yb = t.Y[order[2]];
    int64_t first = ceil_div(Yt, SUBPIXEL_ONE), last = ceil_div(Yb, SUBPIXEL_ONE);   // rows [first, last)
    first = std::max<int64_t>(first, s.vy0);
    last = std::min<int64_t>(last, s.vy1);
    auto edge_x = [](int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t yp) {
        int64_t dy = yb - ya;
        return ceil_div(xa * dy + (yp - ya) * (xb - xa), SUBPIXEL_ONE * dy);
    };
    for (int64_t py = first; py < last; ++py) {
        int64_t yp = py * SUBPIXEL_ONE;
        int64_t x_long = edge_x(Xt, Yt, Xb, Yb, yp);
        int64_t x_short = yp < Ym ? edge_x(Xt, Yt, Xm, Ym, yp) : edge_x(Xm, Ym, Xb, Yb, yp);
        int64_t xa = std::min(x_long, x_short), xb = std::max(x_long, x_short);
        draw_span(ctx, static_cast<int32_t>(py), static_cast<int32_t>(std::max<int64_t>(xa, -1)),
                  static_cast<int32_t>(std::min<int64_t>(xb, RENDER_WIDTH + 1)));
    }
}

#if defined(__SSE2__)

// A bilinear rectangle on a 32-bit target whose texel columns are the same on
// every row (u does not move with y, nor v with x): each texel row is blended
// across once into a row buffer, and every pixel row that samples it only
// blends two buffers down. The same arithmetic as span_affine row by row.
// False (nothing drawn) where the rows would wrap the texture.
template <bool kWhite, bool kBlend>
bool rect_bilinear_x4(const SpanContext& c, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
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
    alignas(16) uint32_t across[2][RENDER_WIDTH];
    int64_t held[2] = {-1, -1};   // the texel row in each buffer
    auto fill = [&](uint32_t row, int slot) {
        const uint32_t* src = smp.texels + (row << smp.shift);
        uint32_t* out = across[slot];
        for (int32_t i = 0; i < body; i += 4) {
            const __m128i a = across_x2(src, xs[i], xs[i + 1], gts[i / 2], wts[i / 2]);
            const __m128i b = across_x2(src, xs[i + 2], xs[i + 3], gts[i / 2 + 1], wts[i / 2 + 1]);
            _mm_store_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
        held[slot] = row;
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(t.color)), zero);
    const int64_t plo = std::min(first, last), phi = std::max(first, last) + 1;
    int64_t v_next = to_fixed32(t.vq.at(x0, y0, t.x0, t.y0));
    for (int32_t py = y0; py < y1; ++py) {
        const int64_t v = v_next;
        if (py + 1 < y1) {
            // The texel row below the next pixel row's pair is the one it may lack.
            v_next = to_fixed32(t.vq.at(x0, py + 1, t.x0, t.y0));
            const uint32_t next = (static_cast<uint32_t>((v_next - (int64_t{1} << 31)) >> 32) + 1) & smp.hmask;
            prefetch_texels(smp.texels + (next << smp.shift), plo, phi);
        }
        const int64_t vv = v - (int64_t{1} << 31);
        const uint32_t fy = static_cast<uint32_t>(vv >> 24) & 0xFF;
        const uint32_t ty0 = static_cast<uint32_t>(vv >> 32) & smp.hmask, ty1 = (ty0 + 1) & smp.hmask;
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
        const uint32_t* a = across[top];
        const uint32_t* b = across[bottom];
        for (int32_t i = 0; i < body; i += 4) {
            const __m128i ta = _mm_load_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i tb = _mm_load_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i lo = lerp_x8(_mm_unpacklo_epi8(ta, zero), _mm_unpacklo_epi8(tb, zero), gy, wy);
            const __m128i hi = lerp_x8(_mm_unpackhi_epi8(ta, zero), _mm_unpackhi_epi8(tb, zero), gy, wy);
            __m128i p = _mm_packus_epi16(lo, hi);
            if (!kWhite) p = modulate_x4(p, colour16);
            store_x4<kBlend>(dst + i, p);
        }
        if (body < n) c.fast_fn(dst + body, n - body, smp, true, u + du * body, v, du, 0, t.color);
        if (s.zwrite)
            std::fill_n(s.depth + static_cast<size_t>(py) * RENDER_WIDTH + x0, n, static_cast<uint16_t>(c.fast_depth));
    }
    return true;
}
#endif

#if defined(__SSE2__)
// A point-sampled rectangle on a 32-bit target whose texel columns are the
// same on every row: the columns are checked once, then each row only finds
// its texel row. The same pixels as span_affine row by row. False (nothing
// drawn) where the rows would wrap the texture.
template <bool kWhite, bool kBlend>
bool rect_point_x4(const SpanContext& c, const Triangle& t, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    const DrawState& s = *c.s;
    const Sampler& smp = s.sampler;
    const int32_t n = x1 - x0, body = n & ~3;
    const int64_t du = c.fast_du;
    const int64_t u = to_fixed32(t.uq.at(x0, y0, t.x0, t.y0));
    const int64_t first = u >> 32, last = (u + du * (body - 1)) >> 32;
    if (body < 4 || std::min(first, last) < 0 || std::max(first, last) > static_cast<int64_t>(smp.wmask)) return false;
    const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(t.color)), _mm_setzero_si128());
    const int64_t lo = std::min(first, last), hi = std::min<int64_t>(std::max(first, last) + 3, smp.wmask);
    auto texel_row = [&](int64_t v) { return smp.texels + ((static_cast<uint32_t>(v >> 32) & smp.hmask) << smp.shift); };
    // Two rows ahead.
    for (int32_t py = y0; py < y0 + 2 && py < y1; ++py)
        prefetch_texels(texel_row(to_fixed32(t.vq.at(x0, py, t.x0, t.y0))), lo, hi);
    for (int32_t py = y0; py < y1; ++py) {
        const int64_t v = to_fixed32(t.vq.at(x0, py, t.x0, t.y0));
        const uint32_t* r0 = texel_row(v);
        if (py + 2 < y1) prefetch_texels(texel_row(to_fixed32(t.vq.at(x0, py + 2, t.x0, t.y0))), lo, hi);
        uint32_t* dst = s.color + static_cast<size_t>(py) * RENDER_WIDTH + x0;
        point_row_x4<kWhite, kBlend>(dst, body, r0, u, du, colour16);
        if (body < n) c.fast_fn(dst + body, n - body, smp, true, u + du * body, v, du, 0, t.color);
        if (s.zwrite)
            std::fill_n(s.depth + static_cast<size_t>(py) * RENDER_WIDTH + x0, n, static_cast<uint16_t>(c.fast_depth));
    }
    return true;
}

bool rect_point(const SpanContext& c, const Triangle& t, int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    const DrawState& s = *c.s;
    if (!c.fast || !s.textured || s.sixteen || c.fast_dv != 0 || t.uq.dy != 0.0 || g_render_reference_spans)
        return false;
    const int32_t ix0 = static_cast<int32_t>(x0), ix1 = static_cast<int32_t>(x1);
    const int32_t iy0 = static_cast<int32_t>(y0), iy1 = static_cast<int32_t>(y1);
    if (c.fast_white)
        return s.blend ? rect_point_x4<true, true>(c, t, ix0, ix1, iy0, iy1)
                       : rect_point_x4<true, false>(c, t, ix0, ix1, iy0, iy1);
    return s.blend ? rect_point_x4<false, true>(c, t, ix0, ix1, iy0, iy1)
                   : rect_point_x4<false, false>(c, t, ix0, ix1, iy0, iy1);
}
#endif

// An axis-aligned screen quad with an axis-aligned texture mapping: one span
// per row instead of two. Covers exactly the pixels of its two triangles.
bool raster_rect(const DrawState& s, const RasterVertex* v) {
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
    if (ctx.fast && ctx.linear && !g_render_reference_spans && exact_texel_span(t, static_cast<double>(x0), static_cast<double>(y0))) {
        ctx.fast_fn = pick_affine_span(ctx.fast_white, s.sixteen, s.blend, false);
        // Point sampling of the texel under each centre, shifted by the half texel.
        Triangle shifted = t;
        shifted.uq.a0 -= 0.5;
        shifted.vq.a0 -= 0.5;
        ctx.t = &shifted;
#if defined(__SSE2__)
        if (rect_point(ctx, shifted, x0, x1, y0, y1)) return true;
#endif
        for (int64_t py = y0; py < y1; ++py) draw_span(ctx, static_cast<int32_t>(py), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
        return true;
    }
#if defined(__SSE2__)
    if (ctx.fast && ctx.linear && s.textured && !s.sixteen && ctx.fast_dv == 0 && t.uq.dy == 0.0 &&
        !g_render_reference_spans) {
        const int32_t ix0 = static_cast<int32_t>(x0), ix1 = static_cast<int32_t>(x1);
        const int32_t iy0 = static_cast<int32_t>(y0), iy1 = static_cast<int32_t>(y1);
        const bool drawn = ctx.fast_white ? (s.blend ? rect_bilinear_x4<true, true>(ctx, ix0, ix1, iy0, iy1)
                                                     : rect_bilinear_x4<true, false>(ctx, ix0, ix1, iy0, iy1))
                                          : (s.blend ? rect_bilinear_x4<false, true>(ctx, ix0, ix1, iy0, iy1)
                                                     : rect_bilinear_x4<false, false>(ctx, ix0, ix1, iy0, iy1));
        if (drawn) return true;
    }
    if (!ctx.linear && rect_point(ctx, t, x0, x1, y0, y1)) return true;
#endif
    for (int64_t py = y0; py < y1; ++py)
        draw_span(ctx, static_cast<int32_t>(py), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    return true;
}

// ---- Vertex fetch and clipping --------------------------------------------------------------

float read_float(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void set_color(double* a, double* r, double* g, double* b, uint32_t c) {
    *a = c >> 24;
    *r = (c >> 16) & 0xFF;
    *g = (c >> 8) & 0xFF;
    *b = c & 0xFF;
}

RasterVertex fetch_screen(const DrawState& s, const uint8_t* p) {
    RasterVertex v;
    v.x = read_float(p);
    v.y = read_float(p + 4);
    v.z = read_float(p + 8);
    v.q = read_float(p + 12);
    set_color(&v.a, &v.r, &v.g, &v.b, read_u32(p + 16));
    v.u = static_cast<double>(read_float(p + 20)) * s.tex_w;
    v.v = static_cast<double>(read_float(p + 24)) * s.tex_h;
    return v;
}

ClipVertex fetch_world(const DrawState& s, const RenderMatrix& m, const uint8_t* p) {
    float x = read_float(p), y = read_float(p + 4), z = read_float(p + 8);
    ClipVertex c;
    c.x = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    c.y = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    c.z = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
    c.w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
    set_color(&c.a, &c.r, &c.g, &c.b, read_u32(p + 12));
    c.u = static_cast<double>(read_float(p + 16)) * s.tex_w;
    c.v = static_cast<double>(read_float(p + 20)) * s.tex_h;
    return c;
}

ClipVertex lerp_clip(const ClipVertex& a, const ClipVertex& b, double t) {
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    r.a = a.a + (b.a - a.a) * t;
    r.r = a.r + (b.r - a.r) * t;
    r.g = a.g + (b.g - a.g) * t;
    r.b = a.b + (b.b - a.b) * t;
    return r;
}

// Clip planes as distances that must be >= 0: near (z >= 0), far (z <= w),
// and a wide guard band in x and y.
double plane_distance(const ClipVertex& v, int plane) {
    constexpr double band = 8.0;
    switch (plane) {
    case 0: return v.z;
    case 1: return v.w - v.z;
    case 2: return v.x + band * v.w;
    case 3: return band * v.w - v.x;
    case 4: return v.y + band * v.w;
    default: return band * v.w - v.y;
    }
}

int clip_polygon(ClipVertex* poly, int n, ClipVertex* scratch) {
    for (int plane = 0; plane < 6 && n > 0; ++plane) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % n];
            double da = plane_distance(a, plane), db = plane_distance(b, plane);
            if (da >= 0) scratch[m++] = a;
            // Always cut from the inside end, so a shared edge is cut at the same point.
            if (da >= 0 && db < 0) scratch[m++] = lerp_clip(a, b, da / (da - db));
            if (da < 0 && db >= 0) scratch[m++] = lerp_clip(b, a, db / (db - da));
        }
        std::copy(scratch, scratch + m, poly);
        n = m;
    }
    return n;
}

RasterVertex project(const DrawState& s, const ClipVertex& c) {
    RasterVertex v;
    double q = 1.0 / c.w;
    v.x = s.vp_x + (1.0 + c.x * q) * s.vp_w * 0.5;
    v.y = s.vp_y + (1.0 - c.y * q) * s.vp_h * 0.5;
    v.z = s.vp_minz + c.z * q * (s.vp_maxz - s.vp_minz);
    v.q = q;
    v.u = c.u;
    v.v = c.v;
    v.a = c.a;
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    return v;
}

void raster_world_triangle(const DrawState& s, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    ClipVertex poly[16] = {a, b, c};
    ClipVertex scratch[16];
    int n = clip_polygon(poly, 3, scratch);
    if (n < 3) return;
    RasterVertex r[16];
    for (int i = 0; i < n; ++i) r[i] = project(s, poly[i]);
    for (int i = 1; i + 1 < n; ++i) raster_triangle(s, &r[0], &r[i], &r[i + 1]);
}

// Vertex indices of triangle k of a list, strip or fan.
void triangle_indices(RenderPrimitiveType type, uint32_t k, uint32_t* i0, uint32_t* i1, uint32_t* i2) {
    switch (type) {
    case RENDER_PT_TRIANGLELIST: *i0 = 3 * k; *i1 = 3 * k + 1; *i2 = 3 * k + 2; break;
    case RENDER_PT_TRIANGLESTRIP:
        if (k & 1) { *i0 = k + 1; *i1 = k; *i2 = k + 2; }
        else { *i0 = k; *i1 = k + 1; *i2 = k + 2; }
        break;
    default: *i0 = 0; *i1 = k + 1; *i2 = k + 2; break;
    }
}

}  // namespace

void render_raster_draw(RenderDevice* device, RenderPrimitiveType type, uint32_t count, const uint8_t* vertices,
                        uint32_t stride) {
    bool world = device->fvf == RENDER_FVF_WORLD;
    DrawState s = make_state(device, world);
    if (!world) {
        if (type == RENDER_PT_TRIANGLEFAN && count == 2) {
            RasterVertex q[4];
            for (int i = 0; i < 4; ++i) q[i] = fetch_screen(s, vertices + static_cast<size_t>(i) * stride);
            if (raster_rect(s, q)) return;
            raster_triangle(s, &q[0], &q[1], &q[2]);
            raster_triangle(s, &q[0], &q[2], &q[3]);
            return;
        }
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t i0, i1, i2;
            triangle_indices(type, k, &i0, &i1, &i2);
            RasterVertex a = fetch_screen(s, vertices + static_cast<size_t>(i0) * stride);
            RasterVertex b = fetch_screen(s, vertices + static_cast<size_t>(i1) * stride);
            RasterVertex c = fetch_screen(s, vertices + static_cast<size_t>(i2) * stride);
            raster_triangle(s, &a, &b, &c);
        }
        return;
    }
    RenderMatrix wv, wvp;
    render_matrix_multiply(&wv, &device->transform[RENDER_TS_WORLD], &device->transform[RENDER_TS_VIEW]);
    render_matrix_multiply(&wvp, &wv, &device->transform[RENDER_TS_PROJECTION]);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t i0, i1, i2;
        triangle_indices(type, k, &i0, &i1, &i2);
        ClipVertex a = fetch_world(s, wvp, vertices + static_cast<size_t>(i0) * stride);
        ClipVertex b = fetch_world(s, wvp, vertices + static_cast<size_t>(i1) * stride);
        ClipVertex c = fetch_world(s, wvp, vertices + static_cast<size_t>(i2) * stride);
        raster_world_triangle(s, a, b, c);
    }
}
