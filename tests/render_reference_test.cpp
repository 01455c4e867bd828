// The rasteriser's fast span paths against its plain per-pixel loops: random
// sprites, triangles and floors in every filter, tint, alpha and format must
// give the same colour and depth, pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/headless_render.h"
#include "host/render.h"
#include "host/render_internal.h"
#include "tests/support/render_fixture.h"

namespace {

// A xorshift generator: the same seed gives the same sequence, which lets a scene be drawn again
// identically for each span path. The state must not be 0, since shifts and exclusive-ors of 0
// give 0 for ever.
struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int32_t range(int32_t lo, int32_t hi) {
        // Both ends are included, so range(0, 3) gives 0, 1, 2 or 3. hi must not be below lo, or
        // the divisor is no longer the size of the range.
        return lo + static_cast<int32_t>(next() % static_cast<uint32_t>(hi - lo + 1));
    }
    // The remainder runs from 0 to 99, so 0 never hits and 100 always does.
    bool chance(uint32_t percent) { return next() % 100 < percent; }
};

// Runs of opaque, clear and translucent texels, like a sprite atlas.
RenderTexture* make_atlas(uint32_t side, Random& rnd) {
    RenderTexture* t = render_create_texture(side, side, RENDER_FMT_A8R8G8B8);
    uint32_t* p = render_texture_pixels(t);
    uint32_t alpha = 0xFF;
    for (uint32_t i = 0; i < side * side; ++i) {
        // The alpha carries over from texel to texel and is chosen anew with a chance of 8 in 100,
        // which gives runs of about a dozen texels. A new choice is clear or random a quarter of
        // the time each, and opaque otherwise. Without runs, spans of uniformly opaque or clear
        // texels would hardly occur.
        if (rnd.chance(8)) {
            const uint32_t k = rnd.next() % 4;
            alpha = k == 0 ? 0 : k == 1 ? rnd.next() & 0xFF : 0xFF;
        }
        p[i] = (alpha << 24) | (rnd.next() & 0x00FFFFFFu);
    }
    return t;
}

// Tints at the edges of the arithmetic: plain white, which changes nothing, alpha of 0x80, 0x40
// and 0, and opaque or translucent tints that alter the colour channels.
const uint32_t COLOURS[] = {0xFFFFFFFFu, 0xFFFF0000u, 0x80FFFFFFu, 0x40FFFFFFu, 0x00FFFFFFu, 0xFF123456u, 0xC0808080u};

uint32_t random_colour(Random& rnd) {
    if (rnd.chance(15)) return rnd.next();
    return COLOURS[rnd.next() % (sizeof(COLOURS) / sizeof(COLOURS[0]))];
}

// One combination of device states, run by each FastSpans test. The name ends up in the name of
// the test.
struct Scene {
    const char* name;
    RenderFormat format;
    bool bilinear;
    bool blend;
    bool depth_write;
};

// Holds the device and the atlas for one set of states. A test hands a drawing function to
// expect_same, which runs it once per span path and compares the results.
class FastSpans : public ::testing::TestWithParam<Scene> {
protected:
    void SetUp() override {
        headless_render_reset();
        dev = std::make_unique<TestDevice>(GetParam().format);
        // A fixed seed gives every test the same atlas, so a failure depends only on the states
        // and the seed it reports.
        Random rnd{0x9E3779B9u};
        atlas = make_atlas(256, rnd);
        set_game_states(dev->get(), atlas, GetParam().bilinear);
        // Set after set_game_states so that the blending and depth choices of this scene are the
        // ones in force.
        render_set_render_state(dev->get(), RENDER_RS_ALPHABLENDENABLE, GetParam().blend ? 1 : 0);
        render_set_render_state(dev->get(), RENDER_RS_ZENABLE, 1);
        render_set_render_state(dev->get(), RENDER_RS_ZFUNC, RENDER_CMP_LESSEQUAL);
        render_set_render_state(dev->get(), RENDER_RS_ZWRITEENABLE, GetParam().depth_write ? 1 : 0);
    }
    void TearDown() override {
        // The switch is a global and would otherwise carry over into other tests. The device goes
        // before the atlas, which is still bound to it.
        g_render_reference_spans = false;
        dev.reset();
        render_release_texture(atlas);
    }
    // Draws the scene with the reference loops and with the fast paths at each
    // width the processor has (AVX-512, AVX2, SSE2), and compares the frames.
    void expect_same(void (*scene)(RenderDevice*, uint32_t seed), uint32_t seed) {
        // These hold what the processor can do. They limit the passes below and are put back at
        // the end, because the passes overwrite the globals.
        const bool wide = g_render_wide_simd, wide512 = g_render_512_simd;
        struct Pass {
            const char* name;
            bool reference, wide, wide512;
        };
        // The reference has to come first, since the others are compared with index 0. The wide
        // passes use the saved flags instead of true: without AVX2 that pass runs with the same
        // settings as the SSE2 one, so no unsupported instructions are asked for.
        const Pass passes[] = {{"reference", true, false, false},
                               {"SSE2", false, false, false},
                               {"AVX2", false, wide, false},
                               {"AVX-512", false, wide, wide512}};
        std::vector<uint32_t> frames[4];
        std::vector<uint16_t> depths[4];
        for (int pass = 0; pass < 4; ++pass) {
            g_render_reference_spans = passes[pass].reference;
            g_render_wide_simd = passes[pass].wide;
            g_render_512_simd = passes[pass].wide512;
            // Blending and depth tests depend on what is already in the buffers, so each pass
            // starts from the same colour and the farthest depth.
            render_clear(dev->get(), 0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
            scene(dev->get(), seed);
            // Copies the pixels, because the next pass draws into the same buffers.
            frames[pass].assign(render_back_buffer(dev->get()), render_back_buffer(dev->get()) + 640 * 480);
            depths[pass].assign(render_depth_buffer(dev->get()), render_depth_buffer(dev->get()) + 640 * 480);
        }
        // Put back before the comparison, since a failing ASSERT leaves the function at once.
        g_render_reference_spans = false;
        g_render_wide_simd = wide;
        g_render_512_simd = wide512;
        for (int fast = 1; fast < 4; ++fast) {
            int differ = 0, first = -1;
            for (int i = 0; i < 640 * 480; ++i)
                if (frames[fast][i] != frames[0][i] || depths[fast][i] != depths[0][i]) {
                    // The index counts along rows of 640 pixels: 1290 would be reported as x 10, y
                    // 2.
                    if (first < 0) first = i;
                    ++differ;
                }
            // The message is only put together on a failure, when first is a valid index;
            // otherwise it is still -1.
            ASSERT_EQ(differ, 0) << "seed " << seed << " (" << passes[fast].name << "): first at " << first % 640 << ","
                                 << first / 640 << " fast " << std::hex << frames[fast][first] << " reference "
                                 << frames[0][first];
        }
    }
    std::unique_ptr<TestDevice> dev;
    RenderTexture* atlas = nullptr;
};

// Sprites as the game draws them: whole pixels (less half a pixel for
// bilinear), 1:1, doubled, shrunk or stretched, mirrored, wrapping the texture,
// partly off screen, at every depth.
void random_sprites(RenderDevice* d, uint32_t seed) {
    Random rnd{seed};
    // Read from the device, so one function serves both the point and the bilinear scenes.
    const bool bilinear = render_get_sampler_state(d, 0, RENDER_SAMP_MAGFILTER) == RENDER_TEXF_LINEAR;
    for (int i = 0; i < 120; ++i) {
        const int32_t w = rnd.range(1, 96), h = rnd.range(1, 64);
        // The atlas is 256 texels wide and high, so these starts lie on either side of it and make
        // the sampling wrap.
        const int32_t u = rnd.range(-40, 300), v = rnd.range(-40, 300);
        // Kinds 0 and 5 stay 1:1 on whole pixels. 1 is doubled, 2 takes any size, 3 is stretched
        // by 1 to 6 pixels, and 4 is 1:1 but shifted by a fraction of a pixel.
        const uint32_t kind = rnd.next() % 6;
        int32_t dw = w, dh = h;
        if (kind == 1) dw = 2 * w, dh = 2 * h;
        if (kind == 2) dw = rnd.range(1, 200), dh = rnd.range(1, 120);
        if (kind == 3) dw = w + rnd.range(1, 6), dh = h + rnd.range(1, 6);
        const int32_t x = rnd.range(-60, 620), y = rnd.range(-40, 460);
        float x0 = static_cast<float>(x), x1 = static_cast<float>(x + dw);
        // Only the screen edges are exchanged, not the texture coordinates, so the image is
        // mirrored.
        if (rnd.chance(20)) std::swap(x0, x1);
        float y0 = static_cast<float>(y), y1 = static_cast<float>(y + dh);
        if (rnd.chance(5)) std::swap(y0, y1);
        float shift = bilinear ? 0.5f : 0.0f;
        // Replaces the usual shift by one in steps of 1/256 pixel, so that samples fall between
        // texel centres in the bilinear scenes as well.
        if (kind == 4) shift = static_cast<float>(rnd.range(0, 255)) / 256.0f;
        // Half the sprites lie at the very front and pass the depth test. The others can be hidden
        // where an earlier one wrote a smaller depth, in scenes that write depth.
        const float z = rnd.chance(50) ? 0.0f : static_cast<float>(rnd.range(0, 100)) / 100.0f;
        draw_screen_quad(d, x0 - shift, y0 - shift, x1 - shift, y1 - shift, static_cast<float>(u),
                         static_cast<float>(v), static_cast<float>(u + w), static_cast<float>(v + h),
                         random_colour(rnd), 256.0f, z);
    }
}

// A screen vertex as the device takes it.
struct SV {
    // Handed to the device as raw memory with sizeof(SV) as the stride, so order and types of the
    // fields must agree with RENDER_FVF_SCREEN.
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
};

// Triangles at any angle, each with one colour or a colour per corner.
void random_triangles(RenderDevice* d, uint32_t seed) {
    Random rnd{seed};
    render_set_fvf(d, RENDER_FVF_SCREEN);
    for (int i = 0; i < 60; ++i) {
        SV t[3];
        const uint32_t c = random_colour(rnd);
        for (SV& p : t) {
            // Corners fall on quarter pixels and up to 50 pixels outside the 640 by 480 screen,
            // which tests edge rounding and clipping. Depth differs per corner and so has to be
            // interpolated, as has the colour if the corners disagree.
            p = {static_cast<float>(rnd.range(-50, 690)) + static_cast<float>(rnd.range(0, 3)) / 4.0f,
                 static_cast<float>(rnd.range(-50, 530)) + static_cast<float>(rnd.range(0, 3)) / 4.0f,
                 static_cast<float>(rnd.range(0, 100)) / 100.0f,
                 1.0f,
                 rnd.chance(70) ? c : random_colour(rnd),
                 static_cast<float>(rnd.range(-300, 600)) / 256.0f,
                 static_cast<float>(rnd.range(-300, 600)) / 256.0f};
        }
        render_draw_primitive_up(d, RENDER_PT_TRIANGLELIST, 1, t, sizeof(SV));
    }
}

// Sprites turned about their centres, as the game turns some: u and v both
// move along every row. Some are large, scaled or mirrored, some sample past
// the texture's edge (it wraps), all at one depth.
void random_turned_sprites(RenderDevice* d, uint32_t seed) {
    Random rnd{seed};
    render_set_fvf(d, RENDER_FVF_SCREEN);
    for (int i = 0; i < 40; ++i) {
        const float w = static_cast<float>(rnd.range(4, 300)), h = static_cast<float>(rnd.range(4, 300));
        const float cx = static_cast<float>(rnd.range(-50, 690)), cy = static_cast<float>(rnd.range(-50, 530));
        // Whole degrees, converted to radians.
        const float angle = static_cast<float>(rnd.range(0, 359)) * 0.0174533f;
        const float c = std::cos(angle), sn = std::sin(angle);
        const float u0 = static_cast<float>(rnd.range(-40, 250)), v0 = static_cast<float>(rnd.range(-40, 250));
        // A negative su runs u backwards and mirrors the sprite; 0 holds u still across its width.
        // sv is at least 1, so v always advances.
        const float su = static_cast<float>(rnd.range(-200, 200)), sv = static_cast<float>(rnd.range(1, 200));
        const uint32_t colour = random_colour(rnd);
        const float z = rnd.chance(70) ? 0.0f : 0.5f;
        // Listed around the outline, as a triangle fan needs. Another order would make the two
        // triangles overlap instead of forming a rectangle.
        const float corner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        SV q[4];
        for (int k = 0; k < 4; ++k) {
            // Scaled before the turn, so the sprite stays a rectangle at every angle.
            const float px = corner[k][0] * w, py = corner[k][1] * h;
            // Adding 0.5 maps the corner from -0.5..0.5 to 0..1. With u0 = 100 and su = -200, u
            // runs from 100 / 256 on one side to -100 / 256 on the other, past the edge of the
            // texture.
            q[k] = {cx + px * c - py * sn,
                    cy + px * sn + py * c,
                    z,
                    1.0f,
                    colour,
                    (u0 + (corner[k][0] + 0.5f) * su) / 256.0f,
                    (v0 + (corner[k][1] + 0.5f) * sv) / 256.0f};
        }
        render_draw_primitive_up(d, RENDER_PT_TRIANGLEFAN, 2, q, sizeof(SV));
    }
}

// The 256-square atlas with every texel made opaque.
RenderTexture* make_opaque_copy(RenderTexture* atlas) {
    // The caller releases the copy. The atlas itself must stay as it is, because the other passes
    // and seeds draw from it too.
    RenderTexture* solid = render_create_texture(256, 256, RENDER_FMT_A8R8G8B8);
    const uint32_t* from = render_texture_pixels(atlas);
    uint32_t* to = render_texture_pixels(solid);
    for (uint32_t i = 0; i < 256 * 256; ++i) to[i] = from[i] | 0xFF000000u;
    return solid;
}

// The floor from random eyes, with and without fog, over a stretched backdrop
// (its depth cleared after it, as the game does, or not) and under the
// sprites; some floors sample only opaque texels, so that they hide the
// backdrop.
void random_floors(RenderDevice* d, uint32_t seed) {
    Random rnd{seed};
    RenderTexture* atlas = render_get_texture(d, 0);
    RenderTexture* solid = make_opaque_copy(atlas);
    // A generator of its own for the backdrop, the floor widths and the choice of texture: drawing
    // from it leaves the sequence of eyes, fog and colours in rnd unchanged.
    Random backdrop{seed * 7919u + 1u};
    const int32_t bu = backdrop.range(0, 60), bv = backdrop.range(0, 60);
    // Reaches 2 pixels beyond the screen on each side, so it covers every pixel whatever the
    // filter.
    draw_screen_quad(d, -2.0f, -2.0f, 642.0f, 482.0f, static_cast<float>(bu), static_cast<float>(bv),
                     static_cast<float>(bu + backdrop.range(100, 190)),
                     static_cast<float>(bv + backdrop.range(100, 190)),
                     backdrop.chance(70) ? 0xFFFFFFFFu : random_colour(backdrop), 256.0f, 0.0f);
    // When this is skipped in a scene that writes depth, the backdrop's depth of 0 stays in the
    // buffer and hides the floors behind it. Both outcomes have to match the reference.
    if (backdrop.chance(80)) render_clear(d, 0, nullptr, RENDER_CLEAR_ZBUFFER, 0, 1.0f, 0);
    // A position without rhw: unlike SV it passes through the world, view and projection matrices
    // and can take fog.
    struct WV {
        float x, y, z;
        uint32_t c;
        float u, v;
    };
    // Render states are 32-bit integers, so a float is passed as its bit pattern and not
    // converted: 1.0f becomes 0x3F800000, not 1.
    auto bits = [](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    RenderMatrix proj, view, world;
    // The angle is 60 degrees in radians; the near plane is at 1 and the far one at 100.
    render_matrix_perspective_fov_lh(&proj, 1.0471976f, 1.0f, 1.0f, 100.0f);
    render_matrix_identity(&world);
    render_set_transform(d, RENDER_TS_PROJECTION, &proj);
    render_set_transform(d, RENDER_TS_WORLD, &world);
    render_set_render_state(d, RENDER_RS_FOGCOLOR, rnd.chance(50) ? 0x00FFFFFFu : rnd.next() & 0x00FFFFFFu);
    // The start is at most 5 and the end at least 10, so the fog range never shrinks to nothing.
    render_set_render_state(d, RENDER_RS_FOGSTART, bits(static_cast<float>(rnd.range(0, 5))));
    render_set_render_state(d, RENDER_RS_FOGEND, bits(static_cast<float>(rnd.range(10, 40))));
    render_set_render_state(d, RENDER_RS_FOGVERTEXMODE, RENDER_FOG_LINEAR);
    for (int i = 0; i < 3; ++i) {
        render_set_render_state(d, RENDER_RS_FOGENABLE, rnd.chance(70) ? 1 : 0);
        // Level eyes (the game's) and a few tilted ones.
        const float ex = static_cast<float>(rnd.range(-20, 20)) / 10.0f;
        // The eye is at height 0 to 4 and the floor at -1, so the floor is always seen from above.
        // With ez between -15 and -5 the eye often stands over the floor, which reaches back to z
        // -10, so part of it lies behind the viewer and has to be clipped.
        const float ey = static_cast<float>(rnd.range(0, 40)) / 10.0f;
        const float ez = -static_cast<float>(rnd.range(50, 150)) / 10.0f;
        const RenderVector3 eye = {ex, ey, ez};
        // With the target at the same x the view isn't turned sideways, and texture rows run level
        // across the screen. Otherwise the eye turns towards x 0, and u and v both change along a
        // row.
        const RenderVector3 at = {rnd.chance(70) ? ex : 0.0f, rnd.chance(70) ? 0.0f : ey * 0.5f, 0.0f};
        const RenderVector3 up = {0.0f, 1.0f, 0.0f};
        render_matrix_look_at_lh(&view, &eye, &at, &up);
        render_set_transform(d, RENDER_TS_VIEW, &view);
        // v reaches 2048 / 256 = 8 texture heights, so the floor samples far beyond the first
        // repeat.
        const float u = static_cast<float>(rnd.range(0, 320)) / 10.0f, v = static_cast<float>(rnd.range(0, 2048));
        const float su = static_cast<float>(rnd.range(1, 320)), sv = static_cast<float>(rnd.range(1, 240));
        const uint32_t c = rnd.chance(60) ? 0xFFFFFFFFu : random_colour(rnd);
        // Some floors narrower than the view, so that rows end inside it.
        const float w = backdrop.chance(30) ? 15.0f : static_cast<float>(backdrop.range(2, 8));
        WV q[4] = {{-w, -1, 10, c, u / 256.0f, v / 256.0f},
                   {w, -1, 10, c, (u + su) / 256.0f, v / 256.0f},
                   {w, -1, -10, c, (u + su) / 256.0f, (v + sv) / 256.0f},
                   {-w, -1, -10, c, u / 256.0f, (v + sv) / 256.0f}};
        render_set_fvf(d, RENDER_FVF_WORLD);
        render_set_texture(d, 0, backdrop.chance(60) ? solid : atlas);
        render_draw_primitive_up(d, RENDER_PT_TRIANGLEFAN, 2, q, sizeof(WV));
    }
    // Later draws sample this stage, and the copy is about to be released, so the atlas is bound
    // again first.
    render_set_texture(d, 0, atlas);
    render_release_texture(solid);
    // The sprites that follow are drawn without fog, and the state would otherwise stay on for the
    // next pass.
    render_set_render_state(d, RENDER_RS_FOGENABLE, 0);
    // Drawn last, so that they are blended over the floor's colours and tested against the depth
    // it left.
    random_sprites(d, seed * 31u + 7u);
}

// The same backdrop again and again, as every frame draws it: over other
// pixels, after its texels change, opaque, tinted, and with clear or
// translucent texels (whose pixels depend on what lies under them).
void repeated_backdrops(RenderDevice* d, uint32_t seed) {
    Random rnd{seed};
    RenderTexture* atlas = render_get_texture(d, 0);
    RenderTexture* solid = make_opaque_copy(atlas);
    // Seeds 3 and 6 use the translucent atlas, and seeds 1 and 5 tint the opaque copy. 2 and 4
    // draw it plain.
    const bool translucent = seed % 3 == 0;
    render_set_texture(d, 0, translucent ? atlas : solid);
    const uint32_t colour = seed % 4 == 1 ? 0xFFFF8040u : 0xFFFFFFFFu;
    const int32_t bu = rnd.range(0, 60), bv = rnd.range(0, 60), su = rnd.range(100, 190), sv = rnd.range(100, 190);
    auto backdrop = [&] {
        draw_screen_quad(d, -2.0f, -2.0f, 642.0f, 482.0f, static_cast<float>(bu), static_cast<float>(bv),
                         static_cast<float>(bu + su), static_cast<float>(bv + sv), colour, 256.0f, 0.0f);
    };
    for (int frame = 0; frame < 4; ++frame) {
        // A new colour under each repeat: an opaque backdrop must hide it, while a translucent one
        // must show it, so pixels kept from the frame before would be wrong there.
        if (frame > 0) render_clear(d, 0, nullptr, RENDER_CLEAR_TARGET, rnd.next() | 0xFF000000u, 1.0f, 0);
        if (frame == 3) {
            // New texels where the opaque backdrop samples them.
            uint32_t* texels = render_texture_pixels(solid);
            // The row lies halfway down the sampled area and is at most 60 + 95 = 155, inside the
            // texture. Only the copy is altered: a change to the atlas would last into the next
            // pass and spoil the comparison. Translucent seeds don't sample the copy.
            for (uint32_t x = 0; x < 256; ++x) texels[(bv + sv / 2) * 256 + x] = 0xFF000000u | (x << 8);
        }
        backdrop();
        // The sprites use the atlas and disturb the screen between two backdrops; then the
        // backdrop's own texture is bound again.
        render_set_texture(d, 0, atlas);
        random_sprites(d, seed * 131u + frame);
        render_set_texture(d, 0, translucent ? atlas : solid);
    }
    render_set_texture(d, 0, atlas);
    render_release_texture(solid);
}

// Sprites whose texel rectangles reach past their texels into clear
// margins, 1:1, doubled, stretched or mirrored, drawn again after one column
// and one row of the margins turn opaque or translucent: the pixels over the
// margins must be drawn then.
void sprites_in_clear_margins(RenderDevice* d, uint32_t seed) {
    RenderTexture* atlas = render_get_texture(d, 0);
    // A texture created anew in each pass, so the texels changed in round 1 are clear again when
    // the next pass begins.
    RenderTexture* framed = render_create_texture(256, 256, RENDER_FMT_A8R8G8B8);
    uint32_t* texels = render_texture_pixels(framed);
    std::memcpy(texels, render_texture_pixels(atlas), 256 * 256 * 4);
    // Only the square from 64 to 191 keeps its alpha. The margins keep their colour and lose just
    // the alpha, so a clear texel isn't necessarily black.
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            if (x < 64 || x >= 192 || y < 64 || y >= 192) texels[y * 256 + x] &= 0x00FFFFFFu;
    render_set_texture(d, 0, framed);
    const bool bilinear = render_get_sampler_state(d, 0, RENDER_SAMP_MAGFILTER) == RENDER_TEXF_LINEAR;
    for (int round = 0; round < 2; ++round) {
        // Marks column 40 opaque green and row 40 translucent red, from 8 to 247. Where they
        // cross, at 40, 40, the red is written second and stays. Bounds of the visible texels
        // worked out in round 0 no longer hold after this.
        if (round == 1) {
            texels = render_texture_pixels(framed);
            for (uint32_t k = 8; k < 248; ++k) {
                texels[k * 256 + 40] = 0xFF00FF00u;
                texels[40 * 256 + k] = 0x80FF0000u;
            }
        }
        // Seeded again in each round, so both draw exactly the same sprites and only the texels
        // differ.
        Random rnd{seed};
        for (int i = 0; i < 40; ++i) {
            // Both starts are below 64, so every rectangle begins in the clear margin. Those that
            // also end beyond 192 have margins on both sides.
            const int32_t u = rnd.range(10, 60), v = rnd.range(10, 60);
            const int32_t w = rnd.range(40, 180), h = rnd.range(40, 180);
            // 0 is 1:1, 1 doubled, 2 stretched or shrunk to any size, and 3 mirrored at 1:1.
            const uint32_t kind = rnd.next() % 4;
            const int32_t dw = kind == 1 ? 2 * w : kind == 2 ? rnd.range(8, 300) : w;
            const int32_t dh = kind == 1 ? 2 * h : kind == 2 ? rnd.range(8, 200) : h;
            const int32_t x = rnd.range(-40, 600), y = rnd.range(-40, 440);
            float x0 = static_cast<float>(x), x1 = static_cast<float>(x + dw);
            if (kind == 3) std::swap(x0, x1);
            const float shift = bilinear ? 0.5f : 0.0f, z = static_cast<float>(rnd.range(0, 100)) / 100.0f;
            draw_screen_quad(d, x0 - shift, static_cast<float>(y) - shift, x1 - shift,
                             static_cast<float>(y + dh) - shift, static_cast<float>(u), static_cast<float>(v),
                             static_cast<float>(u + w), static_cast<float>(v + h), random_colour(rnd), 256.0f, z);
        }
    }
    render_set_texture(d, 0, atlas);
    render_release_texture(framed);
}

// A few sprites drawn again and again, as a boss's segments or a swarm are:
// scaled, mirrored or 1:1, tinted or translucent, partly off screen, two of
// them in the same texel columns, and drawn again after their texels change.
void repeated_sprites(RenderDevice* d, uint32_t seed) {
    RenderTexture* atlas = render_get_texture(d, 0);
    // A private copy, since round 2 overwrites some of its texels and the atlas is shared with the
    // other passes.
    RenderTexture* own = render_create_texture(256, 256, RENDER_FMT_A8R8G8B8);
    std::memcpy(render_texture_pixels(own), render_texture_pixels(atlas), 256 * 256 * 4);
    render_set_texture(d, 0, own);
    const bool bilinear = render_get_sampler_state(d, 0, RENDER_SAMP_MAGFILTER) == RENDER_TEXF_LINEAR;
    Random rnd{seed};
    struct Kind {
        // The rectangle in texels, then the size drawn on screen. All of it is fixed before the
        // rounds, so a kind comes back with the same scale and tint and only its position changes.
        int32_t u, v, w, h, dw, dh;
        uint32_t colour;
        bool mirrored;
    };
    Kind kinds[6];
    for (Kind& k : kinds) {
        k.u = rnd.range(0, 200);
        k.v = rnd.range(0, 200);
        k.w = rnd.range(8, 48);
        k.h = rnd.range(8, 48);
        const uint32_t scale = rnd.next() % 3;
        // One pixel more than double: 20 texels cover 41 pixels, so the step through the texture
        // isn't an even half texel.
        k.dw = scale == 0 ? k.w : scale == 1 ? 2 * k.w + 1 : rnd.range(8, 140);
        k.dh = scale == 0 ? k.h : scale == 1 ? 2 * k.h + 1 : rnd.range(8, 120);
        k.colour = random_colour(rnd);
        k.mirrored = rnd.chance(25);
    }
    // The first two alike but for their height: their first rows sample the same texels, later ones do not.
    kinds[0].dw = 2 * kinds[0].w + 1;
    // Odd seeds give the pair an opaque tint and even ones a translucent one, so both ways of
    // writing pixels are tried.
    kinds[0].colour = seed % 2 ? 0xFFFF0000u : 0xC0FFFFFFu;
    kinds[1] = kinds[0];
    // At least 3 pixels taller over the same texels, so v advances more slowly per row. Rows
    // worked out for the first kind must not be reused for this one merely because the columns
    // agree.
    kinds[1].dh = kinds[0].dh + rnd.range(3, 30);
    kinds[2].dw = kinds[2].w;   // 1:1, tinted
    kinds[2].colour = 0xFFFF8040u;
    for (int round = 0; round < 3; ++round) {
        if (round == 2) {
            uint32_t* texels = render_texture_pixels(own);
            // The row goes through the middle of the first two kinds and is at most 200 + 24 =
            // 224. Two rounds have already drawn these texels, so anything remembered from them is
            // out of date now.
            for (int32_t x = 0; x < 256; ++x) texels[(kinds[0].v + kinds[0].h / 2) * 256 + x] = 0x80FF00FFu;
        }
        for (int i = 0; i < 80; ++i) {
            // Every kind whole, then cut off at each edge; then anywhere.
            const Kind& k = kinds[i < 30 ? i / 5 : rnd.next() % 6];
            // The first 30 sprites go through six kinds with five placements each: 13 is kind 2 at
            // edge 3, cut off on the right. From 30 on, 5 matches none of the cases below and the
            // position stays random.
            const int32_t edge = i < 30 ? i % 5 : 5;
            // Drawn even if a placement below replaces them, so each sprite takes the same share
            // of the random sequence.
            int32_t x = rnd.range(-60, 620), y = rnd.range(-60, 460);
            if (edge == 0) x = 200, y = 150;
            // Half the drawn size lies outside, so the span starts in the middle of the sprite and
            // its first texel must be worked out from there.
            if (edge == 1) x = -k.dw / 2;
            if (edge == 2) y = -k.dh / 2;
            if (edge == 3) x = 640 - k.dw / 2;
            if (edge == 4) y = 480 - k.dh / 2;
            float x0 = static_cast<float>(x), x1 = static_cast<float>(x + k.dw);
            if (k.mirrored) std::swap(x0, x1);
            // In front, as sprites are: the depth test passes them all.
            const float shift = bilinear ? 0.5f : 0.0f;
            draw_screen_quad(d, x0 - shift, static_cast<float>(y) - shift, x1 - shift,
                             static_cast<float>(y + k.dh) - shift, static_cast<float>(k.u), static_cast<float>(k.v),
                             static_cast<float>(k.u + k.w), static_cast<float>(k.v + k.h), k.colour, 256.0f, 0.0f);
        }
    }
    render_set_texture(d, 0, atlas);
    render_release_texture(own);
}

TEST_P(FastSpans, SpritesMatchTheReference) {
    // A failed ASSERT returns from expect_same but not from this loop, so the remaining seeds are
    // still compared.
    for (uint32_t seed = 1; seed <= 6; ++seed) expect_same(random_sprites, seed);
}

TEST_P(FastSpans, SpritesInClearMarginsMatchTheReference) {
    for (uint32_t seed = 1; seed <= 4; ++seed) expect_same(sprites_in_clear_margins, seed);
}

TEST_P(FastSpans, RepeatedSpritesMatchTheReference) {
    for (uint32_t seed = 1; seed <= 8; ++seed) expect_same(repeated_sprites, seed);
}

TEST_P(FastSpans, RepeatedBackdropsMatchTheReference) {
    // Six seeds reach every variant the function derives from the seed: plain, tinted and
    // translucent.
    for (uint32_t seed = 1; seed <= 6; ++seed) expect_same(repeated_backdrops, seed);
}

TEST_P(FastSpans, TurnedSpritesMatchTheReference) {
    for (uint32_t seed = 1; seed <= 4; ++seed) expect_same(random_turned_sprites, seed);
}

TEST_P(FastSpans, TrianglesMatchTheReference) {
    for (uint32_t seed = 1; seed <= 4; ++seed) expect_same(random_triangles, seed);
}

TEST_P(FastSpans, FloorsMatchTheReference) {
    for (uint32_t seed = 1; seed <= 8; ++seed) expect_same(random_floors, seed);
}

// A depth-tested bilinear row whose first texel is column 0 of the texture
// once took that column as clear black.
TEST(DepthTestedBilinearRow, StartingAtTheFirstTexelColumnSamplesIt) {
    headless_render_reset();
    TestDevice dev;
    RenderTexture* texture = make_coordinate_texture(2048);
    set_game_states(dev.get(), texture, true);
    render_set_render_state(dev.get(), RENDER_RS_ZENABLE, 1);
    render_set_render_state(dev.get(), RENDER_RS_ZFUNC, RENDER_CMP_LESSEQUAL);
    // Both paths are held against the known texels and not just against each other, so an error
    // they shared would show as well.
    for (int ref = 0; ref < 2; ++ref) {
        g_render_reference_spans = ref != 0;
        render_clear(dev.get(), 0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        // 32 pixels for 32 texels, moved half a pixel so that each pixel centre falls on a texel
        // centre: pixel 10 samples exactly column 0 and pixel 41 column 31. Row 20 samples texel
        // row 100.
        draw_screen_quad(dev.get(), 9.5f, 19.5f, 41.5f, 23.5f, 0, 100, 32, 104, 0xFFFFFFFFu, 2048.0f, 0.5f);
        for (int x = 10; x < 42; ++x) ASSERT_EQ(dev.pixel(x, 20), coordinate_texel(x - 10, 100)) << x << " ref " << ref;
    }
    g_render_reference_spans = false;
    render_release_texture(texture);
}

// The flags stand for bilinear, blend and depth write, in that order. The opaque entries switch
// blending off, and the 16-bit ones draw to R5G6B5. The closing lambda names each run after its
// scene, so names must be unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, FastSpans,
                         ::testing::Values(Scene{"point", RENDER_FMT_X8R8G8B8, false, true, false},
                                           Scene{"bilinear", RENDER_FMT_X8R8G8B8, true, true, false},
                                           Scene{"point_depth", RENDER_FMT_X8R8G8B8, false, true, true},
                                           Scene{"bilinear_depth", RENDER_FMT_X8R8G8B8, true, true, true},
                                           Scene{"point_opaque", RENDER_FMT_X8R8G8B8, false, false, false},
                                           Scene{"bilinear_opaque", RENDER_FMT_X8R8G8B8, true, false, true},
                                           Scene{"point_16bit", RENDER_FMT_R5G6B5, false, true, false},
                                           Scene{"bilinear_16bit", RENDER_FMT_R5G6B5, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace
