// The rasteriser's entry point: the state of one draw call, vertex fetch,
// transformation and clipping.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "host/render_raster.h"

// While this is set, draw_span leaves the fast 2D spans unused, no backdrop is held back, and one
// already held is drawn before the next draw call.
bool g_render_reference_spans = false;
#if defined(__x86_64__) && defined(__GNUC__)
// hold_backdrop needs this flag; with it false, as on other platforms, each backdrop is drawn at
// once.
bool g_render_wide_simd = __builtin_cpu_supports("avx2");
bool g_render_512_simd = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
bool g_render_wide_simd = false;
bool g_render_512_simd = false;
#endif

namespace raster {
namespace {

// Reduces a texture stage's operation and arguments to one of three modes. An argument other than
// the texture counts as diffuse, and so does an operation not listed here.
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

// Some render states carry a float's bit pattern in an integer: 0x3F800000 becomes 1.0. The copy
// avoids an aliasing cast.
float float_bits(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Takes a snapshot of the device for one draw call. A held backdrop keeps a copy, so the raw
// colour, depth and texel pointers must stay valid until it is drawn.
DrawState make_state(RenderDevice* d, bool world) {
    DrawState s{};
    s.device = d;
    s.color = d->color.data();
    s.depth = d->depth.data();
    const uint32_t* rs = d->render_state;
    s.textured = d->texture != nullptr && !d->texture->pixels.empty();
    if (s.textured) {
        s.sampler.texels = d->texture->pixels.data();
        // Masks wrap texel coordinates, which needs power-of-two sides: with a width of 64 the
        // mask is 63, and column 70 reads column 6.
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
    // Without the device's own depth buffer there is no depth test, and without the test there are
    // no depth writes, whatever the write state says.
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
    // The viewport is kept twice: as integers to bound the pixels, and as doubles for project.
    s.vp_x = vp.x;
    s.vp_y = vp.y;
    s.vp_w = vp.width;
    s.vp_h = vp.height;
    s.vp_minz = vp.min_z;
    s.vp_maxz = vp.max_z;
    return s;
}

// ---- Vertex fetch and clipping --------------------------------------------------------------

float read_float(const uint8_t* p) {
    float f;
    // Copying bytes lets a vertex start at any alignment.
    std::memcpy(&f, p, 4);
    return f;
}

uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Splits a colour with alpha in the top byte into channels of 0 to 255, kept as doubles for
// interpolation: 0x80FF0000 gives a 128, r 255, g 0, b 0.
void set_color(double* a, double* r, double* g, double* b, uint32_t c) {
    *a = c >> 24;
    *r = (c >> 16) & 0xFF;
    *g = (c >> 8) & 0xFF;
    *b = c & 0xFF;
}

// Reads 28 bytes: position, reciprocal w, colour, then u and v. The fourth float goes straight
// into q, where project puts 1 / w for world vertices. Texture coordinates become texels: u 0.5 on
// a side of 64 gives 32.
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

// Reads 24 bytes: position, colour, then u and v. The position is a row vector multiplied from the
// left, with the translation in matrix row 3. The result stays undivided by w, because clipping
// must come before the division.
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

// Before the division by w every attribute varies linearly along an edge, so one t serves them
// all: 0 gives a, 1 gives b.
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

// Cuts the polygon in place against one plane after another and returns the new vertex count, 0
// when nothing is left. A convex polygon gains at most one vertex per plane, so a triangle ends
// with at most 3 + 6 = 9, within the caller's arrays of 16.
int clip_polygon(ClipVertex* poly, int n, ClipVertex* scratch) {
    for (int plane = 0; plane < 6 && n > 0; ++plane) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % n];
            double da = plane_distance(a, plane), db = plane_distance(b, plane);
            // A vertex exactly on the plane counts as inside. Writing it before the cut on its
            // outgoing edge keeps the vertices in order.
            if (da >= 0) scratch[m++] = a;
            // Always cut from the inside end, so a shared edge is cut at the same point.
            if (da >= 0 && db < 0) scratch[m++] = lerp_clip(a, b, da / (da - db));
            // The signs differ, so the divisor is above zero. With db = 3 and da = -1, t is 3/4,
            // and the distance there is 3 - 4 * 3/4 = 0.
            if (da < 0 && db >= 0) scratch[m++] = lerp_clip(b, a, db / (db - da));
        }
        std::copy(scratch, scratch + m, poly);
        n = m;
    }
    return n;
}

// Needs a non-zero w. The depth planes leave 0 <= z <= w, so z / w falls between the viewport's
// depth limits.
RasterVertex project(const DrawState& s, const ClipVertex& c) {
    RasterVertex v;
    double q = 1.0 / c.w;
    v.x = s.vp_x + (1.0 + c.x * q) * s.vp_w * 0.5;
    // Clip space has y upwards and the screen has it downwards, hence the minus sign: y / w = 1
    // lands on the viewport's top.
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
    // The clipped polygon is convex, so a fan from vertex 0 fills it: five vertices give 0-1-2,
    // 0-2-3 and 0-3-4.
    for (int i = 1; i + 1 < n; ++i) raster_triangle(s, &r[0], &r[i], &r[i + 1]);
}

// Vertex indices of triangle k of a list, strip or fan.
void triangle_indices(RenderPrimitiveType type, uint32_t k, uint32_t* i0, uint32_t* i1, uint32_t* i2) {
    switch (type) {
    case RENDER_PT_TRIANGLELIST:
        *i0 = 3 * k;
        *i1 = 3 * k + 1;
        *i2 = 3 * k + 2;
        break;
    case RENDER_PT_TRIANGLESTRIP:
        // Odd strip triangles swap their first two vertices so that the winding, and with it
        // culling, stays the same along the strip: k = 1 gives 2, 1, 3.
        if (k & 1) {
            *i0 = k + 1;
            *i1 = k;
            *i2 = k + 2;
        } else {
            *i0 = k;
            *i1 = k + 1;
            *i2 = k + 2;
        }
        break;
    // Types other than list and strip are read as a fan around vertex 0: k = 1 gives 0, 2, 3.
    default:
        *i0 = 0;
        *i1 = k + 1;
        *i2 = k + 2;
        break;
    }
}

// A rectangle over the whole viewport (the backdrop) on a 32-bit target is
// held back when the row-by-row paths would draw it; true when held.
bool hold_backdrop(RenderDevice* d, const DrawState& s, const RasterVertex* q) {
    // Only the wide floor loops find out what covers it.
    if (g_render_reference_spans || s.sixteen || !g_render_wide_simd) return false;
    double x_min = q[0].x, x_max = q[0].x, y_min = q[0].y, y_max = q[0].y;
    for (int i = 1; i < 4; ++i) {
        x_min = std::min(x_min, q[i].x);
        x_max = std::max(x_max, q[i].x);
        y_min = std::min(y_min, q[i].y);
        y_max = std::max(y_max, q[i].y);
    }
    // The bounding box shows only that the corners reach far enough. Whether they form a rectangle
    // is left to the trial below.
    if (!(x_min <= s.vx0 && x_max >= s.vx1 && y_min <= s.vy0 && y_max >= s.vy1)) return false;
    // Allocated on first need and reused by later backdrops until render_raster_release.
    if (!d->held) d->held = new HeldRect();
    HeldRect& h = *d->held;
    // The copy shields the rectangle from later state changes. Its held pointer is null, since
    // render_raster_draw flushes before any screen-space draw, so drawing the copy cannot call
    // back into the held rectangle.
    h.s = s;
    std::copy(q, q + 4, h.v);
    h.skip.first = h.skip.last = 0;   // a trial that draws nothing
    bool by_rows = false;
    raster_rect(h.s, h.v, &h.skip, &by_rows);
    // The trial had an empty row range, so the caller can still draw the quad normally.
    if (!by_rows) return false;
    // Clears the marks of an earlier hold before this one becomes active. Equal lo and hi mean an
    // empty stretch, so a row starts out to be drawn in full.
    std::fill(std::begin(h.skip.done), std::end(h.skip.done), false);
    std::fill(std::begin(h.skip.lo), std::end(h.skip.lo), int16_t{0});
    std::fill(std::begin(h.skip.hi), std::end(h.skip.hi), int16_t{0});
    h.active = true;
    h.depth_far = false;
    h.rows_alone = 0;
    return true;
}

}   // namespace
}   // namespace raster

// Draws whatever is still owed of the held rectangle; until then the colour buffer lacks those
// pixels. Does nothing when none is active.
void render_raster_flush(RenderDevice* device) {
    raster::HeldRect* h = device->held;
    if (!h || !h->active) return;
    h->active = false;
    raster::held_draw_rows(*h, 0, RENDER_HEIGHT);
}

// A clear over the rectangle's whole area replaces any depth it would have written, so its depth
// writes are dropped. That is what lets world triangles be drawn while it stays held.
void render_raster_depth_cleared(RenderDevice* device, uint16_t value) {
    raster::HeldRect* h = device->held;
    if (!h || !h->active) return;
    const RenderViewport& vp = device->viewport;
    // The clear must reach every pixel the rectangle may write.
    if (static_cast<int32_t>(vp.x) > h->s.vx0 || static_cast<int32_t>(vp.y) > h->s.vy0 ||
        static_cast<int32_t>(vp.x + vp.width) < h->s.vx1 || static_cast<int32_t>(vp.y + vp.height) < h->s.vy1) {
        render_raster_flush(device);
        return;
    }
    h->s.zwrite = false;
    // 0xFFFF is the value depth_value gives for z of 1 or more, the far plane.
    h->depth_far = value == 0xFFFF;
}

// Discards a rectangle still held without drawing it; call render_raster_flush first if its pixels
// are wanted. The null pointer lets a later backdrop allocate afresh.
void render_raster_release(RenderDevice* device) {
    delete device->held;
    device->held = nullptr;
}

// Draws count triangles, so the vertex data must hold 3 * count vertices for a list and count + 2
// for a strip or fan. A vertex format other than the world one is taken as already in screen
// space.
void render_raster_draw(RenderDevice* device, RenderPrimitiveType type, uint32_t count, const uint8_t* vertices,
                        uint32_t stride) {
    using namespace raster;
    bool world = device->fvf == RENDER_FVF_WORLD;
    DrawState s = make_state(device, world);
    // Only world triangles may draw over a held rectangle, and only once its depth is superseded.
    HeldRect* held = device->held && device->held->active ? device->held : nullptr;
    // While the rectangle still has depth to write, world triangles would be tested against a
    // buffer that lacks it, so it is drawn first.
    if (held && (!world || held->s.zwrite || g_render_reference_spans)) {
        render_raster_flush(device);
        held = nullptr;
    }
    // draw_span and the world spans find the held rectangle through this pointer, which make_state
    // leaves null.
    s.held = held;
    if (!world) {
        // A fan of two triangles is a quad. It is held back if possible, else drawn as a
        // rectangle, else split along the diagonal from corner 0 to corner 2.
        if (type == RENDER_PT_TRIANGLEFAN && count == 2) {
            RasterVertex q[4];
            for (int i = 0; i < 4; ++i) q[i] = fetch_screen(s, vertices + static_cast<size_t>(i) * stride);
            if (hold_backdrop(device, s, q) || raster_rect(s, q)) return;
            raster_triangle(s, &q[0], &q[1], &q[2]);
            raster_triangle(s, &q[0], &q[2], &q[3]);
            return;
        }
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t i0, i1, i2;
            triangle_indices(type, k, &i0, &i1, &i2);
            // Widening the index before multiplying keeps a large byte offset from wrapping at 32
            // bits.
            RasterVertex a = fetch_screen(s, vertices + static_cast<size_t>(i0) * stride);
            RasterVertex b = fetch_screen(s, vertices + static_cast<size_t>(i1) * stride);
            RasterVertex c = fetch_screen(s, vertices + static_cast<size_t>(i2) * stride);
            raster_triangle(s, &a, &b, &c);
        }
        return;
    }
    RenderMatrix wv, wvp;
    // With row vectors the first transform stands on the left: world, then view, then projection.
    // The product is formed once and serves every vertex of the call.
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
