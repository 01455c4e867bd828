// The software render device: pixel centres, the fill rule, texel addressing,
// filtering, blending, depth, fog, clipping and the two back-buffer formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/headless_render.h"
#include "host/render.h"
#include "tests/support/render_fixture.h"

namespace {

// Draws small quads and triangles through the render API, reads the colour or depth buffer back
// and compares it with values worked out by hand. The bound texture stores texel positions in its
// colours, so a pixel shows which texel it was sampled from. DeviceTest supplies the device, that
// texture and the sprite state; WorldTest adds a camera for vertices given in world space. State
// set on the device carries over from one draw to the next within a test, so the order of texture,
// vertex format and render state calls matters.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_render_reset();
        texture = make_coordinate_texture(2048);
        set_game_states(dev.get(), texture, false);
    }
    // Runs before the member dev is destroyed, so the device still exists when its bound texture
    // is released.
    void TearDown() override { render_release_texture(texture); }
    TestDevice dev;
    RenderTexture* texture = nullptr;
};

// The low 11 bits hold the column, enough for 0 to 2047 in the 2048-wide texture.
uint32_t texel_x(uint32_t pixel) { return pixel & 0x7FF; }
// The row sits in the next 11 bits. Column and row together take 22 bits, so they fit in the 24
// colour bits of a pixel.
uint32_t texel_y(uint32_t pixel) { return (pixel >> 11) & 0x7FF; }

struct CopyCase {
    const char* name;
    bool bilinear;
    // Pixel centres lie at whole coordinates but texel centres at halves. With the left edge at
    // 99.5, pixel 100 samples u = 300.5, the exact centre of texel 300, so its neighbours get no
    // weight.
    float shift;   // the half-pixel shift the sprite code makes with bilinear filtering
};

class OneToOneCopy : public DeviceTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(OneToOneCopy, LandsEveryTexelOnItsPixel) {
    const CopyCase& c = GetParam();
    set_game_states(dev.get(), texture, c.bilinear);
    // 64 by 32 pixels show 64 by 32 texels, one step each. The source starts at 300,400, so no
    // copied texel is 0 and count_not(0) can count them.
    draw_screen_quad(dev.get(), 100 - c.shift, 50 - c.shift, 164 - c.shift, 82 - c.shift, 300, 400, 364, 432,
                     0xFFFFFFFFu);
    for (int y = 50; y < 82; ++y)
        for (int x = 100; x < 164; ++x)
            ASSERT_EQ(dev.pixel(x, y), coordinate_texel(300 + (x - 100), 400 + (y - 50))) << x << "," << y;
    // Rules out pixels drawn outside the rectangle, which the loop above does not visit.
    EXPECT_EQ(dev.count_not(0), 64 * 32);
}

INSTANTIATE_TEST_SUITE_P(Filters, OneToOneCopy,
                         ::testing::Values(CopyCase{"point", false, 0.0f}, CopyCase{"bilinear", true, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTest, DoubledSpriteRepeatsEachTexelTwiceWithPointFiltering) {
    // 64 pixels span 32 texels, half a texel per pixel: pixel 3 samples u = 10 + 1.5 = 11.5, which
    // is texel 11, the same as 10 + 3 / 2.
    draw_screen_quad(dev.get(), 0, 0, 64, 64, 10, 20, 42, 52, 0xFFFFFFFFu);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(dev.pixel(x, y), coordinate_texel(10 + x / 2, 20 + y / 2));
}

TEST_F(DeviceTest, MirroredSpriteIsOneTexelOffWithPointAndExactWithBilinear) {
    // Left beyond right mirrors. Point sampling at pixel centres starts one texel in.
    draw_screen_quad(dev.get(), 164, 50, 100, 51, 300, 400, 364, 401, 0xFFFFFFFFu);
    // u = 300 + (164 - x), so pixel 100 reads 364, one past the 64 texels asked for, and pixel 163
    // reads 301. Texel 300 does not appear.
    EXPECT_EQ(texel_x(dev.pixel(100, 50)), 364u);
    EXPECT_EQ(texel_x(dev.pixel(163, 50)), 301u);
    EXPECT_EQ(dev.count_not(0), 64);
    // With the half-pixel shift bilinear sampling mirrors exactly.
    set_game_states(dev.get(), texture, true);
    // Now u = 300 + (163.5 - x): pixel 163 samples 300.5 and pixel 100 samples 363.5, both texel
    // centres. The vertical span 59.5 to 60.5 covers row 60 alone, clear of the row drawn before.
    draw_screen_quad(dev.get(), 163.5f, 59.5f, 99.5f, 60.5f, 300, 400, 364, 401, 0xFFFFFFFFu);
    for (int x = 100; x < 164; ++x) ASSERT_EQ(dev.pixel(x, 60), coordinate_texel(300 + (163 - x), 400));
}

TEST_F(DeviceTest, CopiedRowsBlendEveryTexelByItsOwnAlpha) {
    // Runs of opaque, clear and mixed texels, forward and mirrored.
    const uint32_t alphas[20] = {255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 128, 255, 1, 254, 64, 255, 255, 255, 0, 200};
    uint32_t* tex = render_texture_pixels(texture);
    // Writes columns 100 to 119 of texel row 5. The colour is the same throughout, so differences
    // between the pixels come from alpha.
    for (int i = 0; i < 20; ++i) tex[5 * 2048 + 100 + i] = (alphas[i] << 24) | 0x00C08040u;
    for (bool mirrored : {false, true}) {
        // Both passes draw to the same pixels, so the background must be restored or the mirrored
        // pass would blend over the forward one.
        render_clear(dev.get(), 0, nullptr, RENDER_CLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        if (mirrored)
            draw_screen_quad(dev.get(), 30, 7, 10, 8, 100, 5, 120, 6, 0xFFFFFFFFu);
        else
            draw_screen_quad(dev.get(), 10, 7, 30, 8, 100, 5, 120, 6, 0xFFFFFFFFu);
        for (int i = 0; i < 20; ++i) {
            // Point sampling of a mirrored quad starts one texel in (see above); the last pixel wraps past.
            const int k = mirrored ? 20 - i : i;
            // For i = 0 mirrored, k is 20, a column outside the prepared run, so that pixel is
            // left unchecked. The remaining pixels check k = 19 down to 1.
            if (k >= 20) continue;
            const uint32_t a = alphas[k];
            // Adding 127 before dividing rounds to the nearest value. For alpha 128 and red 0xC0
            // over 0x20: (192 * 128 + 32 * 127 + 127) / 255 = 112.
            auto mix = [&](uint32_t s, uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
            const uint32_t expected = mix(0xC0, 0x20) << 16 | mix(0x80, 0x40) << 8 | mix(0x40, 0x60);
            EXPECT_EQ(dev.pixel(10 + i, 7), expected) << (mirrored ? "mirrored " : "") << i;
        }
    }
}

struct FillCase {
    float x0, x1;
    int first, end;   // pixels [first, end) of the row are covered
};

class FillRule : public DeviceTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillRule, CoversPixelCentresInsideAndOnTheLeftEdge) {
    const FillCase& c = GetParam();
    // Without a texture the white vertex colour is drawn as it is, so a covered pixel is simply a
    // non-zero one.
    render_set_texture(dev.get(), 0, nullptr);
    draw_screen_quad(dev.get(), c.x0, 10.0f, c.x1, 11.0f, 0, 0, 0, 0, 0xFFFFFFFFu);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dev.pixel(x, 10) != 0, x >= c.first && x < c.end) << "pixel " << x;
    EXPECT_EQ(dev.count_not(0), c.end - c.first);   // the bottom edge (row 11) is not covered
}

INSTANTIATE_TEST_SUITE_P(Edges, FillRule,
                         ::testing::Values(FillCase{0.0f, 2.0f, 0, 2}, FillCase{0.5f, 2.5f, 1, 3},
                                           FillCase{0.4f, 2.4f, 1, 3}, FillCase{-0.5f, 1.5f, 0, 2},
                                           FillCase{0.6f, 0.9f, 0, 0}, FillCase{2.0f, 0.0f, 0, 2}));

TEST_F(DeviceTest, TranslucentQuadsMeetWithoutGapOrOverlap) {
    render_set_texture(dev.get(), 0, nullptr);
    // Two quads sharing a fractional edge, and a rotated quad drawn as two triangles.
    draw_screen_quad(dev.get(), 10.3f, 10.0f, 20.7f, 20.0f, 0, 0, 0, 0, 0x80FFFFFFu);
    // The shared edge at 20.7 gives columns 11 to 20 to the first quad and 21 to 30 to this one.
    draw_screen_quad(dev.get(), 20.7f, 10.0f, 30.2f, 20.0f, 0, 0, 0, 0, 0x80FFFFFFu);
    // The layout, 28 bytes, must match the screen vertex format that the quads above left set on
    // the device.
    struct V {
        float x, y, z, rhw;
        uint32_t c;
        float u, v;
    } diamond[4] = {{300.25f, 100.5f, 0, 1, 0x80FFFFFFu, 0, 0},
                    {340.5f, 140.75f, 0, 1, 0x80FFFFFFu, 0, 0},
                    {300.25f, 181.0f, 0, 1, 0x80FFFFFFu, 0, 0},
                    {260.0f, 140.75f, 0, 1, 0x80FFFFFFu, 0, 0}};
    // The fan's two triangles share the edge from the top corner to the bottom corner, where a
    // pixel claimed by both would be blended twice.
    render_draw_primitive_up(dev.get(), RENDER_PT_TRIANGLEFAN, 2, diamond, sizeof(V));
    int covered = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t p = dev.pixel(x, y);
            // Half-transparent white over black gives 0x80. A second layer would give about 0xC0,
            // so an overlap shows up as a third colour.
            ASSERT_TRUE(p == 0 || p == 0x808080u) << x << "," << y << " " << std::hex << p;
            covered += p != 0;
        }
    EXPECT_EQ(dev.pixel(10, 15), 0u);
    EXPECT_EQ(dev.pixel(11, 15), 0x808080u);
    EXPECT_EQ(dev.pixel(30, 15), 0x808080u);
    EXPECT_EQ(dev.pixel(31, 15), 0u);
    // 20 columns by 10 rows, plus the diamond (about half its 80.5 by 80.5 box).
    EXPECT_GT(covered, 200 + 3000);
    // Half of 80.5 * 80.5 is 3240, and the bounds leave room for how pixel centres fall along the
    // slanted edges.
    EXPECT_LT(covered, 200 + 3300);
}

struct ColourCase {
    const char* name;
    uint32_t texel;
    uint32_t colour;
    uint32_t background;
    uint32_t expected;
};

class Modulation : public DeviceTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Modulation, MultipliesTheTexelAndBlendsByItsAlpha) {
    const ColourCase& c = GetParam();
    // The 1 by 1 quad below samples just this texel and covers just pixel 0,0.
    render_texture_pixels(texture)[0] = c.texel;
    render_clear(dev.get(), 0, nullptr, RENDER_CLEAR_TARGET, c.background, 1.0f, 0);
    draw_screen_quad(dev.get(), 0, 0, 1, 1, 0, 0, 1, 1, c.colour);
    EXPECT_EQ(dev.pixel(0, 0), c.expected);
}

// Texel and vertex colour are multiplied channel by channel, alpha included, before blending. For
// "half", red 0xC0 * 128 / 255 = 96 = 0x60 over black. For "both_alphas" the alphas combine to 128
// * 128 / 255 = 64, so white comes out as 0x40.
INSTANTIATE_TEST_SUITE_P(Colours, Modulation,
                         ::testing::Values(ColourCase{"as_stored", 0xFFC08040u, 0xFFFFFFFFu, 0x000000u, 0xC08040u},
                                           ColourCase{"hit_tint", 0xFF336699u, 0xFFFF0000u, 0x000000u, 0x330000u},
                                           ColourCase{"alpha_zero", 0xFFC08040u, 0x00FFFFFFu, 0x123456u, 0x123456u},
                                           ColourCase{"half", 0xFFC08040u, 0x80FFFFFFu, 0x000000u, 0x604020u},
                                           ColourCase{"texel_alpha", 0x80FFFFFFu, 0xFFFFFFFFu, 0x000000u, 0x808080u},
                                           ColourCase{"transparent_texel", 0x00FFFFFFu, 0xFFFFFFFFu, 0x0000FFu,
                                                      0x0000FFu},
                                           ColourCase{"both_alphas", 0x80FFFFFFu, 0x80FFFFFFu, 0x000000u, 0x404040u}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceFormat, SixteenBitBufferHoldsFiveSixFiveColour) {
    headless_render_reset();
    TestDevice dev(RENDER_FMT_R5G6B5);
    ASSERT_NE(dev.get(), nullptr);
    render_clear(dev.get(), 0, nullptr, RENDER_CLEAR_TARGET, 0xFF123456u, 1.0f, 0);
    // Red and blue keep five bits, green six. 0x12 becomes 2 and reads back as 0x10, 0x34 becomes
    // 13 and reads back unchanged, 0x56 becomes 10 and reads back as 0x52.
    EXPECT_EQ(dev.pixel(5, 5), 0x103452u);
    set_game_states(dev.get(), nullptr, false);
    draw_screen_quad(dev.get(), 0, 0, 4, 4, 0, 0, 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(dev.pixel(0, 0), 0xFFFFFFu);
    draw_screen_quad(dev.get(), 0, 0, 4, 4, 0, 0, 0, 0, 0x80000000u);   // half black over white
    // Five-bit 15 expands to 0x7B and six-bit 31 to 0x7D, hence the slight difference in green.
    EXPECT_EQ(dev.pixel(0, 0), 0x7B7D7Bu);                              // 127 in 5-6-5
}

TEST_F(DeviceTest, DepthTestIsLessOrEqualAndWritesOnlyWhenSwitchedOn) {
    render_set_texture(dev.get(), 0, nullptr);
    draw_screen_quad(dev.get(), 0, 0, 10, 10, 0, 0, 0, 0, 0xFFFF0000u, 2048.0f, 0.5f);
    // 0.5 * 65535 = 32767.5, which is stored rounded up in the 16-bit depth buffer.
    EXPECT_EQ(dev.depth(5, 5), 32768);
    draw_screen_quad(dev.get(), 0, 0, 10, 10, 0, 0, 0, 0, 0xFF00FF00u, 2048.0f, 0.75f);   // behind: hidden
    EXPECT_EQ(dev.pixel(5, 5), 0xFF0000u);
    draw_screen_quad(dev.get(), 0, 0, 10, 10, 0, 0, 0, 0, 0xFF0000FFu, 2048.0f, 0.5f);   // equal: drawn
    EXPECT_EQ(dev.pixel(5, 5), 0x0000FFu);
    render_set_render_state(dev.get(), RENDER_RS_ZWRITEENABLE, 0);
    // Depth 0 is nearest and passes the test, so the colour changes while the stored depth stays
    // at that of the earlier quads.
    draw_screen_quad(dev.get(), 0, 0, 10, 10, 0, 0, 0, 0, 0xFFFFFFFFu, 2048.0f, 0.0f);
    EXPECT_EQ(dev.pixel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(dev.depth(5, 5), 32768);
    render_clear(dev.get(), 0, nullptr, RENDER_CLEAR_ZBUFFER, 0, 1.0f, 0);
    EXPECT_EQ(dev.depth(5, 5), 0xFFFF);
    EXPECT_EQ(dev.pixel(5, 5), 0xFFFFFFu);   // a depth clear keeps the picture
}

// ---- The 3D path ----------------------------------------------------------------------------

class WorldTest : public DeviceTest {
protected:
    // The camera stands at z = -10 looking along +z, so view depth is z + 10. A 60 degree field of
    // view gives the scale 1.7320508, and a point at height y and depth d lands on screen row 240
    // - 240 * 1.7320508 * y / d. The base SetUp comes first because it binds the texture and sets
    // the states.
    void SetUp() override {
        DeviceTest::SetUp();
        RenderMatrix proj, view, world;
        render_matrix_perspective_fov_lh(&proj, 1.0471976f, 1.0f, 1.0f, 100.0f);
        RenderVector3 eye = {0, 0, -10}, at = {0, 0, 0}, up = {0, 1, 0};
        render_matrix_look_at_lh(&view, &eye, &at, &up);
        render_matrix_identity(&world);
        render_set_transform(dev.get(), RENDER_TS_PROJECTION, &proj);
        render_set_transform(dev.get(), RENDER_TS_VIEW, &view);
        render_set_transform(dev.get(), RENDER_TS_WORLD, &world);
        render_set_fvf(dev.get(), RENDER_FVF_WORLD);
    }
    // Position before transformation, colour and texture coordinates, in the order
    // RENDER_FVF_WORLD is used with here.
    struct WV {
        float x, y, z;
        uint32_t c;
        float u, v;
    };
    // Draws a horizontal plane at y = -1, 30 units wide. Texel row 0 lies at z_far and row 100 at
    // z_near. The vertex format is set again so that the floor can follow a sprite, which changes
    // it.
    void floor(float z_near, float z_far, uint32_t colour = 0xFFFFFFFFu) {
        WV q[4] = {{-15, -1, z_far, colour, 0, 0},
                   {15, -1, z_far, colour, 320 / 2048.0f, 0},
                   {15, -1, z_near, colour, 320 / 2048.0f, 100 / 2048.0f},
                   {-15, -1, z_near, colour, 0, 100 / 2048.0f}};
        render_set_fvf(dev.get(), RENDER_FVF_WORLD);
        render_draw_primitive_up(dev.get(), RENDER_PT_TRIANGLEFAN, 2, q, sizeof(WV));
    }
};

TEST_F(WorldTest, TextureCoordinatesArePerspectiveCorrect) {
    floor(0.0f, 10.0f);
    // Row 268's centre sees the floor at view depth 1.7320508 / (28 / 240) = 14.846, z = 4.846,
    // which is texel row (10 - 4.846) / 10 * 100 = 51.5; screen-linear texturing would give 34.
    EXPECT_EQ(texel_y(dev.pixel(320, 268)), 51u);
    // The far edge (view depth 20) lies at y = 260.78: rows from 261 on.
    EXPECT_EQ(dev.pixel(320, 260), 0u);
    // Column 320 looks at x = 0, halfway across the 320 texels, so its colour is non-zero even in
    // texel row 0.
    EXPECT_NE(dev.pixel(320, 261), 0u);
}

TEST_F(WorldTest, FloorCrossingTheNearPlaneIsClipped) {
    // At z = -10 view depth is 0 and a perspective divide would be impossible, so these corners
    // must be cut at the near plane before projection. Row 479 sees the floor at depth 415.69 /
    // 239 = 1.74, about texel row 91.
    floor(-10.0f, 10.0f);   // the near edge lies at the eye
    EXPECT_NE(dev.pixel(320, 479), 0u);
    EXPECT_NE(dev.pixel(0, 479), 0u);
    EXPECT_EQ(dev.pixel(320, 260), 0u);
    // The texel under the bottom row: near plane at depth 1 cuts the floor at z = -9.
    EXPECT_LE(texel_y(dev.pixel(320, 479)), 100u);
}

TEST_F(WorldTest, FogIsLinearInEyeDepth) {
    render_set_texture(dev.get(), 0, nullptr);
    // Render states are 32-bit integers, so a float setting is passed as its bit pattern, not
    // converted to a whole number.
    auto bits = [](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    render_set_render_state(dev.get(), RENDER_RS_FOGENABLE, 1);
    render_set_render_state(dev.get(), RENDER_RS_FOGCOLOR, 0x00FFFFFFu);
    render_set_render_state(dev.get(), RENDER_RS_FOGSTART, bits(0.0f));
    render_set_render_state(dev.get(), RENDER_RS_FOGEND, bits(25.0f));
    render_set_render_state(dev.get(), RENDER_RS_FOGVERTEXMODE, RENDER_FOG_LINEAR);
    // A black wall facing the eye at depth 10: 60% of its colour, 40% white.
    WV wall[4] = {{-1, 1, 0, 0xFF000000u, 0, 0},
                  {1, 1, 0, 0xFF000000u, 0, 0},
                  {1, -1, 0, 0xFF000000u, 0, 0},
                  {-1, -1, 0, 0xFF000000u, 0, 0}};
    render_draw_primitive_up(dev.get(), RENDER_PT_TRIANGLEFAN, 2, wall, sizeof(WV));
    // The fog factor is (25 - 10) / (25 - 0) = 0.6, leaving 0.4 * 255 = 102 = 0x66 of the white
    // fog over black.
    EXPECT_EQ(dev.pixel(320, 240), 0x666666u);
    // Screen-space sprites are never fogged.
    draw_screen_quad(dev.get(), 0, 0, 4, 4, 0, 0, 0, 0, 0xFF000000u);
    EXPECT_EQ(dev.pixel(1, 1), 0u);
}

TEST(Matrices, FollowTheLeftHandedDefinitions) {
    RenderMatrix p;
    render_matrix_perspective_fov_lh(&p, 1.0471976f, 1.0f, 1.0f, 100.0f);
    EXPECT_NEAR(p.m[0][0], 1.7320508f, 1e-6);
    EXPECT_NEAR(p.m[1][1], 1.7320508f, 1e-6);
    // These two depth terms map view depth 1 to 0 and depth 100 to 1 after division by w. The 1 in
    // m[2][3] is what copies view depth into w.
    EXPECT_FLOAT_EQ(p.m[2][2], 100.0f / 99.0f);
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], -100.0f / 99.0f);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
    RenderMatrix v;
    RenderVector3 eye = {0, 4, -10}, at = {0, 0, 0}, up = {0, 1, 0};
    render_matrix_look_at_lh(&v, &eye, &at, &up);
    // Multiplies a row vector by the matrix, so the translation is read from row 3. The eye must
    // land on the origin and the target straight ahead on +z, at their distance sqrt(4 * 4 + 10 *
    // 10).
    auto apply = [&](RenderVector3 a) {
        return RenderVector3{a.x * v.m[0][0] + a.y * v.m[1][0] + a.z * v.m[2][0] + v.m[3][0],
                             a.x * v.m[0][1] + a.y * v.m[1][1] + a.z * v.m[2][1] + v.m[3][1],
                             a.x * v.m[0][2] + a.y * v.m[1][2] + a.z * v.m[2][2] + v.m[3][2]};
    };
    RenderVector3 e = apply(eye), o = apply(at);
    EXPECT_NEAR(e.x, 0, 1e-5);
    EXPECT_NEAR(e.y, 0, 1e-5);
    EXPECT_NEAR(e.z, 0, 1e-5);
    EXPECT_NEAR(o.x, 0, 1e-5);
    EXPECT_NEAR(o.y, 0, 1e-5);
    EXPECT_NEAR(o.z, std::sqrt(116.0f), 1e-4);
    EXPECT_FLOAT_EQ(v.m[0][0], 1.0f);   // x stays x: no roll
    EXPECT_FLOAT_EQ(v.m[3][3], 1.0f);
}

TEST_F(DeviceTest, BadCallsFailWithoutDrawing) {
    render_set_fvf(dev.get(), 0x999);
    draw_screen_quad(dev.get(), 0, 0, 10, 10, 0, 0, 1, 1, 0xFFFFFFFFu);   // draw_screen_quad sets the FVF
    EXPECT_EQ(render_draw_primitive_up(nullptr, RENDER_PT_TRIANGLEFAN, 2, nullptr, 28), RENDER_ERR_INVALID_CALL);
    // Needed a second time because the quad above replaced the unknown format. The buffer holds
    // four full vertices, so the format is what makes the next call fail.
    render_set_fvf(dev.get(), 0x999);
    uint8_t bytes[4 * 28] = {};
    EXPECT_EQ(render_draw_primitive_up(dev.get(), RENDER_PT_TRIANGLEFAN, 2, bytes, 28), RENDER_ERR_INVALID_CALL);
    EXPECT_EQ(render_set_viewport(dev.get(), nullptr), RENDER_ERR_INVALID_CALL);
    // Coordinates far outside the view are dropped, not drawn wrapped around.
    render_set_texture(dev.get(), 0, nullptr);
    // Removes the quad that was drawn successfully at the top, so that the final count sees just
    // the two draws below.
    render_clear(dev.get(), 0, nullptr, RENDER_CLEAR_TARGET, 0, 1.0f, 0);
    draw_screen_quad(dev.get(), -1e30f, -1e30f, 1e30f, 1e30f, 0, 0, 0, 0, 0xFFFFFFFFu);
    // NaN compares false with everything, so a range test written as "outside if less or greater"
    // would let it through.
    draw_screen_quad(dev.get(), NAN, 0, 10, 10, 0, 0, 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(dev.count_not(0), 0);
}

TEST_F(DeviceTest, ReleasingABoundTextureUnbindsIt) {
    RenderTexture* t = make_coordinate_texture(64);
    render_set_texture(dev.get(), 0, t);
    // The fixture's own texture was replaced on stage 0 but is still owned by the fixture, so t is
    // the one texture to release here.
    render_release_texture(t);
    EXPECT_EQ(render_get_texture(dev.get(), 0), nullptr);
    // With nothing bound the quad falls back to its plain vertex colour, which shows that the
    // released texels are no longer sampled.
    draw_screen_quad(dev.get(), 0, 0, 4, 4, 0, 0, 4, 4, 0xFF00FF00u);
    EXPECT_EQ(dev.pixel(0, 0), 0x00FF00u);
}

}   // namespace
