// Rectangles drawn again and again alike, whose pixels are kept from one
// draw to the next instead of being sampled again.
//
// Sprites: a boss's body segments, a swarm, an effect's many copies. Where
// one is scaled, filtered or tinted, sampling and tinting cost far more than
// the blend, and they come out the same for every copy that maps the same
// texels the same way, wherever it stands on the screen. Those finished
// texels are worked out once, row by row, and each copy only blends them.
//
// The backdrop: drawn whole over the viewport every frame, it is drawn once
// into an image and copied from there while nothing it depends on changes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "host/render_raster.h"
#include "host/render_raster_simd.h"

namespace raster {
namespace {

constexpr int32_t MAX_PIXELS = 128 * 128;   // an entry's rows at most
constexpr int32_t MAX_SIDE = 256;

// What a row's finished texels depend on besides its texel row.
struct RepeatKey {
    const uint32_t* texels = nullptr;
    uint64_t generation = 0;
    uint32_t wmask = 0, hmask = 0, shift = 0;
    int64_t u = 0, du = 0;   // texel column of the row's first pixel and the step, 32.32
    int64_t v = 0;           // texel row of the first row: copies of other sprites in the same column differ here
    int32_t n = 0;           // pixels a row
    uint32_t color = 0;
    bool bilinear = false;
    bool operator==(const RepeatKey&) const = default;
};

struct RepeatEntry {
    RepeatKey key;
    bool held = false;   // key names the rows below
    uint64_t used = 0;   // when it was last drawn, on g_tick
    // Row r of a rectangle: rows[r] says which texel row it holds, and
    // pixels from r * key.n its finished texels.
    struct Row {
        bool done = false;        // worked out
        int64_t v = 0;            // its texel row
        int16_t lo = 0, hi = 0;   // its texels that are not clear, [lo, hi)
    };
    std::vector<Row> rows;
    std::vector<uint32_t> pixels;
};

// Sets of entries, each kept for the key drawn least long ago. A key is held
// once it is drawn again within a few draws of its first: copies drawn one
// after another pay for working their rows out, a sprite drawn once a frame
// would only push others out.
constexpr size_t SETS = 16, WAYS = 4;
constexpr uint64_t AGAIN_WITHIN = 16;   // draws that may come between the two
struct RepeatSet {
    std::array<RepeatEntry, WAYS> ways;
    std::array<RepeatKey, WAYS> pending;
    std::array<uint64_t, WAYS> pending_at{};
    std::array<bool, WAYS> has_pending{};
    size_t next_pending = 0;
};
std::array<RepeatSet, SETS> g_sets;
uint64_t g_tick = 0;   // moves on every draw that asks for an entry

size_t set_of(const RepeatKey& k) {
    // Not the texels' address: where the sprites fall must not change from run to run.
    uint64_t h = k.generation * 0x9E3779B97F4A7C15u;
    h = (h ^ static_cast<uint64_t>(k.u)) * 0xC2B2AE3D27D4EB4Fu;
    h = (h ^ static_cast<uint64_t>(k.du)) * 0x165667B19E3779F9u;
    h = (h ^ static_cast<uint64_t>(k.v)) * 0xD6E8FEB86659FD93u;
    h ^= (static_cast<uint64_t>(k.n) << 32) ^ k.color ^ (uint64_t{k.bilinear} << 40);
    h *= 0x9E3779B97F4A7C15u;
    return static_cast<size_t>(h >> 60);   // 16 sets
}

// The entry holding key; nullptr where it is not held yet.
RepeatEntry* entry_for(const RepeatKey& key) {
    ++g_tick;
    RepeatSet& set = g_sets[set_of(key)];
    for (RepeatEntry& e : set.ways)
        if (e.held && e.key == key) {
            e.used = g_tick;
            return &e;
        }
    size_t seen = WAYS;
    for (size_t i = 0; i < WAYS; ++i)
        if (set.has_pending[i] && set.pending[i] == key) seen = i;
    if (seen < WAYS && g_tick - set.pending_at[seen] > AGAIN_WITHIN) {
        set.pending_at[seen] = g_tick;
        return nullptr;
    }
    if (seen == WAYS) {
        set.pending[set.next_pending] = key;
        set.pending_at[set.next_pending] = g_tick;
        set.has_pending[set.next_pending] = true;
        set.next_pending = (set.next_pending + 1) % WAYS;
        return nullptr;
    }
    RepeatEntry* e = &set.ways[0];
    for (RepeatEntry& w : set.ways)
        if (!w.held || w.used < e->used) e = &w;
    try {
        e->pixels.resize(static_cast<size_t>(MAX_PIXELS));
        e->rows.resize(MAX_SIDE);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    set.has_pending[seen] = false;
    e->key = key;
    e->held = true;
    e->used = g_tick;
    for (RepeatEntry::Row& row : e->rows) row.done = false;
    return e;
}

// Row r of the entry at texel row v: the finished texels, as the rectangle
// paths sample and tint them, pixel by pixel.
void work_out_row(RepeatEntry& e, const Sampler& smp, int32_t r, int64_t v) {
    const RepeatKey& k = e.key;
    uint32_t* out = e.pixels.data() + static_cast<size_t>(r) * k.n;
    int32_t lo = k.n, hi = 0;
    for (int32_t i = 0; i < k.n; ++i) {
        const int64_t u = k.u + k.du * i;
        uint32_t texel = k.bilinear ? sample_bilinear(smp, u, v) : sample_point(smp, u, v);
        if (k.color != 0xFFFFFFFFu) texel = modulate(texel, k.color);
        out[i] = texel;
        if ((texel >> 24) != 0) {
            lo = std::min(lo, i);
            hi = i + 1;
        }
    }
    if (lo < hi) {   // whole groups of eight where the row has them: the pixels added are clear
        const int32_t want = (hi - lo + 7) & ~7;
        hi = std::min(k.n, lo + want);
        lo = std::max(0, hi - want);
    } else {
        lo = hi = 0;
    }
    e.rows[r] = {true, v, static_cast<int16_t>(lo), static_cast<int16_t>(hi)};
}

// Finished texels onto the 32-bit target: opaque ones replace, clear ones
// leave the pixel, the rest blend over it.
void blend_texels(const DrawState& s, uint32_t* dst, const uint32_t* src, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) store_x4<true>(dst + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
#endif
    for (; i < count; ++i) dst[i] = blend_general(s, src[i], dst[i]);
}

#if defined(RASTER_AVX2)
__attribute__((target("avx2"))) void blend_texels_avx2(const DrawState& s, uint32_t* dst, const uint32_t* src,
                                                       int32_t count) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        store_x8_avx2<true>(dst + i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    blend_texels(s, dst + i, src + i, count - i);
}
#endif

}   // namespace

bool rect_repeated(const DrawState& s, const SpanContext& ctx, const Triangle& t, const PixelBox& whole,
                   const PixelBox& drawn) {
    if (g_render_reference_spans || !ctx.fast || !s.textured || s.sixteen || !s.blend || ctx.fast_dv != 0 ||
        t.uq.dy != 0.0)
        return false;
    // Held for the whole rectangle, so that copies cut off at different edges share it.
    const int64_t n = whole.x1 - whole.x0, h = whole.y1 - whole.y0;
    if (n < 8 || n > MAX_SIDE || h > MAX_SIDE || n * h > MAX_PIXELS) return false;
    const double x0 = static_cast<double>(drawn.x0), y0 = static_cast<double>(drawn.y0);
    // Texel-exact 1:1 bilinear samples like point half a texel back, as the rectangle paths take it.
    const bool exact = ctx.linear && exact_texel_span(t, x0, y0), bilinear = ctx.linear && !exact;
    Triangle shifted;
    if (exact) shifted = half_texel_back(t);
    const Triangle* tt = exact ? &shifted : &t;
    const int64_t one = int64_t{1} << 32, du = ctx.fast_du;
    // A plain copy of the texels costs no more than the blend.
    if (!bilinear && t.color == 0xFFFFFFFFu && (du == one || du == -one)) return false;
    const Sampler& smp = s.sampler;
    RepeatKey key;
    key.texels = smp.texels;
    key.generation = g_texels_generation;
    key.wmask = smp.wmask;
    key.hmask = smp.hmask;
    key.shift = smp.shift;
    key.u = to_fixed32(tt->uq.at(static_cast<double>(whole.x0), y0, tt->x0, tt->y0));
    key.du = du;
    key.v = to_fixed32(tt->vq.at(x0, static_cast<double>(whole.y0), tt->x0, tt->y0));
    key.n = static_cast<int32_t>(n);
    key.color = t.color;
    key.bilinear = bilinear;
    // The rows' pixels start where the rectangle paths would start them on the part drawn.
    const int32_t from = static_cast<int32_t>(drawn.x0 - whole.x0), to = static_cast<int32_t>(drawn.x1 - whole.x0);
    if (to_fixed32(tt->uq.at(x0, y0, tt->x0, tt->y0)) != key.u + du * from) return false;
    RepeatEntry* held = entry_for(key);
    if (!held) return false;
    RepeatEntry& e = *held;
    for (int32_t py = static_cast<int32_t>(drawn.y0); py < drawn.y1; ++py) {
        const int32_t r = py - static_cast<int32_t>(whole.y0);
        const int64_t v = to_fixed32(tt->vq.at(x0, static_cast<double>(py), tt->x0, tt->y0));
        if (!e.rows[r].done || e.rows[r].v != v) work_out_row(e, smp, r, v);
        uint32_t* row = s.color + static_cast<size_t>(py) * RENDER_WIDTH;
        if (s.zwrite)
            std::fill_n(s.depth + static_cast<size_t>(py) * RENDER_WIDTH + drawn.x0, to - from,
                        static_cast<uint16_t>(ctx.fast_depth));
        const int32_t lo = std::max<int32_t>(e.rows[r].lo, from), count = std::min<int32_t>(e.rows[r].hi, to) - lo;
        if (count <= 0) continue;
        const uint32_t* src = e.pixels.data() + static_cast<size_t>(r) * key.n + lo;
#if defined(RASTER_AVX2)
        if (g_render_wide_simd) {
            blend_texels_avx2(s, row + whole.x0 + lo, src, count);
            continue;
        }
#endif
        blend_texels(s, row + whole.x0 + lo, src, count);
    }
    return true;
}

namespace {

// ---- Backdrops drawn once ----------------------------------------------------------------------
// A rectangle over the whole viewport whose pixels do not depend on what lies
// under it comes out the same whenever it is drawn with the same mapping from
// the same texels: the backdrop, every frame. It is drawn once into an image
// of its own and copied from there after.

// What the pixels depend on, where only a fast textured rectangle on a 32-bit
// target is kept (so the blend is source over, and white is in the colour).
using RectImageKey = std::array<uint64_t, 19>;

struct RectImage {
    RectImageKey key{};
    bool valid = false;     // key names the image held
    bool refused = false;   // key names a rectangle that reads what lies under it
    std::vector<uint32_t> pixels;
};
RectImage g_rect_image;

RectImageKey rect_image_key(const DrawState& s, const SpanContext& c, const Triangle& t, int64_t x0, int64_t x1,
                            int64_t y0, int64_t y1) {
    auto bits = [](double d) { return std::bit_cast<uint64_t>(d); };
    const Sampler& smp = s.sampler;
    return {reinterpret_cast<uintptr_t>(smp.texels),
            g_texels_generation,
            (uint64_t{smp.wmask} << 32) | smp.hmask,
            smp.shift,
            static_cast<uint64_t>(x0),
            static_cast<uint64_t>(x1),
            static_cast<uint64_t>(y0),
            static_cast<uint64_t>(y1),
            bits(t.uq.a0),
            bits(t.uq.dx),
            bits(t.uq.dy),
            bits(t.vq.a0),
            bits(t.vq.dx),
            bits(t.vq.dy),
            bits(t.x0),
            bits(t.y0),
            t.color,
            uint64_t{c.linear},
            uint64_t{s.blend}};
}

// Whether every texel the rectangle may sample is opaque: a bound on what the
// paths above read (bilinear takes the texel right of and below each centre's),
// worked out as they do. False where the rows or columns would wrap.
bool samples_opaque(const DrawState& s, const SpanContext& c, const Triangle& t, int64_t x0, int64_t x1, int64_t y0,
                    int64_t y1) {
    if ((t.color >> 24) != 0xFF) return false;
    const Sampler& smp = s.sampler;
    const bool bilinear = c.linear && !exact_texel_span(t, static_cast<double>(x0), static_cast<double>(y0));
    // The exact-texel path samples by point half a texel back; bilinear blends around the same place.
    const double back = c.linear ? 0.5 : 0.0;
    const int64_t du = c.fast_du;
    const int64_t u = to_fixed32(t.uq.at(static_cast<double>(x0), static_cast<double>(y0), t.x0, t.y0) - back);
    const int64_t ua = u >> 32, ub = (u + du * (x1 - 1 - x0)) >> 32;
    const int64_t va = to_fixed32(t.vq.at(static_cast<double>(x0), static_cast<double>(y0), t.x0, t.y0) - back) >> 32;
    const int64_t vb =
        to_fixed32(t.vq.at(static_cast<double>(x0), static_cast<double>(y1 - 1), t.x0, t.y0) - back) >> 32;
    const int64_t extra = bilinear ? 1 : 0;
    // One texel more on every side, against rounding at the edges.
    const int64_t c0 = std::min(ua, ub) - 1, c1 = std::max(ua, ub) + extra + 1;
    const int64_t r0 = std::min(va, vb) - 1, r1 = std::max(va, vb) + extra + 1;
    if (c0 < 0 || r0 < 0 || c1 > static_cast<int64_t>(smp.wmask) || r1 > static_cast<int64_t>(smp.hmask)) return false;
    for (int64_t r = r0; r <= r1; ++r) {
        const uint32_t* row = smp.texels + (static_cast<size_t>(r) << smp.shift);
        uint32_t all = 0xFFFFFFFFu;
        for (int64_t x = c0; x <= c1; ++x) all &= row[x];
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

}   // namespace

bool rect_from_image(const DrawState& s, const SpanContext& ctx, const Triangle& t, int64_t x0, int64_t x1, int64_t y0,
                     int64_t y1, const RectSkip* skip) {
    if (g_render_reference_spans || !ctx.fast || !s.textured || s.sixteen) return false;
    if (x0 != s.vx0 || x1 != s.vx1 || y0 != s.vy0 || y1 != s.vy1 || t.uq.dy != 0.0 || t.vq.dx != 0.0) return false;
    RectImage& img = g_rect_image;
    const RectImageKey key = rect_image_key(s, ctx, t, x0, x1, y0, y1);
    if (img.key != key || !(img.valid || img.refused)) {
        img.key = key;
        img.valid = false;
        img.refused = s.blend && !samples_opaque(s, ctx, t, x0, x1, y0, y1);
        if (img.refused) return false;
        try {
            img.pixels.resize(static_cast<size_t>(RENDER_WIDTH) * RENDER_HEIGHT);
        } catch (const std::bad_alloc&) {
            img.refused = true;
            return false;
        }
        DrawState into = s;
        into.color = img.pixels.data();
        into.zwrite = false;
        into.held = nullptr;
        SpanContext c = ctx;
        c.s = &into;
        rect_rows(into, c, t, x0, x1, y0, y1, nullptr);
        img.valid = true;
    }
    if (!img.valid) return false;
    const int32_t ix0 = static_cast<int32_t>(x0), n = static_cast<int32_t>(x1 - x0);
    for (int32_t py = static_cast<int32_t>(y0); py < y1; ++py) {
        if (skip && !skip->draws(py)) continue;
        const size_t at = static_cast<size_t>(py) * RENDER_WIDTH + ix0;
        draw_row_pieces(
            skip, py, ix0, n, [&](int32_t from, int32_t to) __attribute__((always_inline)) {
                std::memcpy(s.color + at + from, img.pixels.data() + at + from, static_cast<size_t>(to - from) * 4);
                if (s.zwrite) std::fill_n(s.depth + at + from, to - from, static_cast<uint16_t>(ctx.fast_depth));
            });
    }
    return true;
}

}   // namespace raster
