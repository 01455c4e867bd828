// Sprites, the 2D kit and the 3D floor, checked on the vertices they hand to
// the device and on the pixels that come out.
#include <gtest/gtest.h>

#include <cmath>

#include "host/headless_render.h"
#include "platform/draw2d.h"
#include "platform/floor3d.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sprite.h"
#include "tests/support/render_fixture.h"
#include "world/camera.h"
#include "world/scene.h"
#include "world/stage_map.h"

namespace {

// Draws through the platform code into a headless device and checks the result twice: on the
// vertices kept in a draw log and on the pixels and depth left in the device. Sprites, number
// fonts, panels and the 3D floor share the global device, atlas and option flags, which are set
// afresh for each test. The log grows with each draw call, so a test that checks several calls one
// by one clears it between them. Indexes into the log follow the order of the calls.
class SpriteTest : public ::testing::Test {
protected:
    // The bilinear and fog flags are globals that single tests change, so they are assigned here
    // each time. Logging goes on last, after the texture and states are in place.
    void SetUp() override {
        headless_render_reset();
        atlas = make_coordinate_texture(2048);
        set_game_states(dev.get(), atlas, false);
        g_device = dev.get();
        g_atlas = atlas;
        g_opt_bilinear = 0;
        g_opt_fog = 1;
        headless_render_log_draws(true);
    }
    // The globals let go of the device and the atlas before the texture is released, so neither is
    // left pointing at something gone. The device itself is a member and outlives this call.
    void TearDown() override {
        headless_render_log_draws(false);
        g_device = nullptr;
        g_atlas = nullptr;
        render_release_texture(atlas);
    }
    // Screen rectangle of each logged quad: (x of vertex 0, y of vertex 0, x of vertex 2, y of vertex 2).
    std::vector<RECT> drawn_rects() {
        std::vector<RECT> out;
        // Draws without exactly four screen vertices, such as the floor's world quad, are skipped.
        // The casts cut toward zero, so a corner at -0.5 would read as 0; callers keep bilinear
        // filtering off to get whole numbers.
        for (const HeadlessDraw& d : headless_render_draws())
            if (d.screen.size() == 4)
                out.push_back({static_cast<int32_t>(d.screen[0].x), static_cast<int32_t>(d.screen[0].y),
                               static_cast<int32_t>(d.screen[2].x), static_cast<int32_t>(d.screen[2].y)});
        return out;
    }
    // Turns the u and v of opposite corners back into atlas texels: 0.125 * 2048 = 256. The index
    // counts all logged draws, not just those drawn_rects keeps, and at() throws when it is past
    // the end.
    RECT drawn_source(size_t i) {
        const HeadlessDraw d = headless_render_draws().at(i);
        return {static_cast<int32_t>(std::lround(d.screen[0].u * 2048)),
                static_cast<int32_t>(std::lround(d.screen[0].v * 2048)),
                static_cast<int32_t>(std::lround(d.screen[2].u * 2048)),
                static_cast<int32_t>(std::lround(d.screen[2].v * 2048))};
    }
    TestDevice dev;
    RenderTexture* atlas = nullptr;
};

// Takes bits 11 to 21 of a pixel, an 11-bit field that holds 0 to 2047, enough for the rows of a
// 2048-texel atlas.
uint32_t texel_y_of(uint32_t p) { return (p >> 11) & 0x7FF; }

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(SpriteTest, FullScreenQuadWithBilinearShiftsHalfAPixel) {
    g_opt_bilinear = 1;
    RECT d = {0, 0, 640, 480}, s = {0, 0, 640, 480};
    draw_sprite(&d, &s, 0xFFFFFFFFu, nullptr);
    auto draws = headless_render_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, RENDER_PT_TRIANGLEFAN);
    EXPECT_EQ(draws[0].primitive_count, 2u);
    EXPECT_EQ(draws[0].fvf, 0x144u);
    // Seven four-byte values make up the 28 bytes: x, y, z, rhw, diffuse, u and v.
    EXPECT_EQ(draws[0].stride, 28u);
    // With the left edge at -0.5, x = 0 lies half a pixel inside the quad and so half a texel into
    // the source, on the centre of texel 0. Without the shift, bilinear filtering would blend
    // neighbours and the exact texel checks below would fail.
    const float x[4] = {-0.5f, 639.5f, 639.5f, -0.5f}, y[4] = {-0.5f, -0.5f, 479.5f, 479.5f};
    // 640 / 2048 = 0.3125 and 480 / 2048 = 0.234375. Both are exact in a float, which is why the
    // loop can compare with EXPECT_EQ.
    const float u[4] = {0, 0.3125f, 0.3125f, 0}, v[4] = {0, 0, 0.234375f, 0.234375f};
    for (int i = 0; i < 4; ++i) {
        const HeadlessScreenVertex& p = draws[0].screen[i];
        EXPECT_EQ(p.x, x[i]);
        EXPECT_EQ(p.y, y[i]);
        EXPECT_EQ(p.u, u[i]);
        EXPECT_EQ(p.v, v[i]);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_EQ(p.rhw, 1.0f);
        EXPECT_EQ(p.diffuse, 0xFFFFFFFFu);
    }
    // And the picture is the atlas, texel for texel.
    EXPECT_EQ(dev.pixel(0, 0), coordinate_texel(0, 0));
    EXPECT_EQ(dev.pixel(639, 479), coordinate_texel(639, 479));
    EXPECT_EQ(dev.pixel(321, 17), coordinate_texel(321, 17));
}

TEST_F(SpriteTest, FillPatchCoordinates) {
    RECT d = {0, 0, 767, 238}, s = {256, 1808, 1023, 2046};
    draw_sprite(&d, &s, 0xFFFFFFFFu, nullptr);
    auto draws = headless_render_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].screen[0].u, 0.125f);
    EXPECT_EQ(draws[0].screen[2].u, 0.49951171875f);
    EXPECT_EQ(draws[0].screen[0].v, 0.8828125f);
    EXPECT_EQ(draws[0].screen[2].v, 0.9990234375f);
    EXPECT_EQ(draws[0].screen[0].x, 0.0f);   // no shift with point filtering
    // The target is 767 wide and runs past the 640-pixel screen, but the scale stays one to one:
    // 256 + 639 = 895 and 1808 + 237 = 2045.
    EXPECT_EQ(dev.pixel(639, 237), coordinate_texel(895, 2045));
}

TEST_F(SpriteTest, AlphaZeroDrawsNothingAndNoDeviceDrawsNothing) {
    RECT d = {10, 10, 50, 50}, s = {0, 0, 40, 40};
    draw_sprite(&d, &s, 0x00FFFFFFu, nullptr);
    EXPECT_EQ(dev.count_not(0), 0);
    // Only the global pointer is cleared; dev still exists, so its pixels can be counted
    // afterwards. Both sprite functions have to return before they touch the device.
    g_device = nullptr;
    draw_sprite(&d, &s, 0xFFFFFFFFu, nullptr);
    const int32_t x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 10, 10};
    draw_sprite_corners(x, y, x, y, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(headless_render_draws().size(), 1u);   // only the invisible one reached the device
    EXPECT_EQ(dev.count_not(0), 0);
}

TEST_F(SpriteTest, CornersGoToTheDeviceInFanOrder) {
    g_opt_bilinear = 1;
    // A tilted quad, its corners given clockwise from the top. As a fan it becomes triangles 0-1-2
    // and 0-2-3, so another corner order would fold it.
    const int32_t x[4] = {100, 140, 120, 80}, y[4] = {50, 70, 110, 90};
    const int32_t u[4] = {0, 32, 32, 0}, v[4] = {0, 0, 32, 32};
    draw_sprite_corners(x, y, u, v, 0xFFFFFFFFu, nullptr);
    auto draws = headless_render_draws();
    ASSERT_EQ(draws.size(), 1u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[0].screen[i].x, x[i] - 0.5f);
        EXPECT_EQ(draws[0].screen[i].y, y[i] - 0.5f);
        EXPECT_EQ(draws[0].screen[i].u, u[i] / 2048.0f);
        EXPECT_EQ(draws[0].screen[i].diffuse, 0xFFFFFFFFu);
    }
    // (110, 80) is the mean of the four corners and lies on the diagonal that both triangles
    // share, so a gap between them would show here.
    EXPECT_NE(dev.pixel(110, 80), 0u);
}

// ---- The 2D kit ----------------------------------------------------------------------------------

TEST_F(SpriteTest, SmallNumbersKeepBlankLeadingPlaces) {
    // Three places with a top divisor of 100. The two blank places still advance 9 each, an 8-wide
    // digit plus a gap of 1, which puts the 5 at 100 + 18 = 118.
    draw_number_small(100, 50, 5, 3, 100);
    auto r = drawn_rects();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(same(r[0], RECT{118, 50, 126, 60}));
    EXPECT_TRUE(same(drawn_source(0), g_digits_small[5]));
    headless_render_clear_draws();
    // Zero still shows its last place, at the same position as the 5 above.
    draw_number_small(100, 50, 0, 3, 100);
    r = drawn_rects();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(same(r[0], RECT{118, 50, 126, 60}));
    EXPECT_TRUE(same(drawn_source(0), g_digits_small[0]));
    headless_render_clear_draws();
    draw_number_small(0, 0, 4021, 4, 1000);   // an inner zero is drawn; the 4 is 9 wide
    r = drawn_rects();
    ASSERT_EQ(r.size(), 4u);
    // The 9-wide 4 plus the gap of 1 gives 10; the 8-wide digits after it advance 9 each, to 19
    // and 28.
    EXPECT_EQ(r[1].left, 10);
    EXPECT_EQ(r[2].left, 19);
    EXPECT_EQ(r[3].left, 28);
    headless_render_clear_draws();
    // A negative value draws no glyph at all.
    draw_number_large(5, 5, -1, 2, 10);
    EXPECT_TRUE(headless_render_draws().empty());
}

TEST_F(SpriteTest, HugeNumbersAreCentredWithoutTheirGaps) {
    draw_number_huge_centered(200, 12345, 8, 10000000);
    auto r = drawn_rects();
    ASSERT_EQ(r.size(), 5u);
    // The steps between these positions differ because each digit has its own width. The three
    // blank leading places take no room in the centring.
    const int32_t xs[5] = {222, 254, 296, 338, 386};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i].left, xs[i]);
        EXPECT_EQ(r[i].top, 200);
    }
    EXPECT_EQ(r[0].bottom, 251);
    headless_render_clear_draws();
    draw_number_huge_centered(200, 0, 8, 10000000);
    r = drawn_rects();
    ASSERT_EQ(r.size(), 1u);
    // A lone 0 starts 22 left of the screen's middle at 320, so the seven blank places before it
    // count for nothing.
    EXPECT_EQ(r[0].left, 298);
    // Glyph heights differ too: the 1 above ends at 251, the 0 at 252.
    EXPECT_EQ(r[0].bottom, 252);
}

TEST_F(SpriteTest, DamagedValuesStayInsideTheFonts) {
    // A score table can hold anything: a place whose digit would be 10 or more
    // shows a 9, and more than 8 places are cut to 8.
    const struct {
        const char* what;
        const RECT* font;
        // The divisor is the place value of the first digit and need not fit n. With 123456789 and
        // 1000, the first place is 123456 and shows 9, the remainder 789 gives 7, 8, 9, and the
        // places left after the divisor runs out show 0.
        int32_t value, n, divisor;
        // Expected digits in drawing order, blank places left out. For 123 in 12 places, cut to 8,
        // the first place is blank, then come 1, 2, 3 and four zeros: seven glyphs.
        std::vector<int32_t> glyphs;
    } cases[] = {
        {"large", g_digits_large, 2000000000, 8, 10000000, {9, 0, 0, 0, 0, 0, 0, 0}},
        {"small", g_digits_small, 123456789, 8, 1000, {9, 7, 8, 9, 0, 0, 0, 0}},
        {"small, 12 places", g_digits_small, 123, 12, 1000, {1, 2, 3, 0, 0, 0, 0}},
        {"huge", g_digits_huge, 2147483647, 8, 10000000, {9, 7, 4, 8, 3, 6, 4, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless_render_clear_draws();
        if (c.font == g_digits_small)
            draw_number_small(0, 0, c.value, c.n, c.divisor);
        else if (c.font == g_digits_large)
            draw_number_large(0, 0, c.value, c.n, c.divisor);
        else
            draw_number_huge_centered(0, c.value, c.n, c.divisor);
        // The count has to match first, since drawn_source throws on an index past the log.
        ASSERT_EQ(headless_render_draws().size(), c.glyphs.size());
        for (size_t i = 0; i < c.glyphs.size(); ++i) EXPECT_TRUE(same(drawn_source(i), c.font[c.glyphs[i]])) << i;
    }
    headless_render_clear_draws();
    // Icon numbers outside the valid range, on either side, draw nothing.
    draw_character_icon(0, 0, 7);
    draw_character_icon(0, 0, -1);
    EXPECT_TRUE(headless_render_draws().empty());
}

TEST_F(SpriteTest, PanelsFillsFadesAndPlacedSprites) {
    draw_background(7);
    // 300 is held at full alpha, 0xFF; its low byte alone would be 0x2C. The overlay takes two
    // quads, an upper and a lower half, while level 0 adds none, so the strips start at index 3.
    draw_fade_overlay(300);
    draw_fade_overlay(0);
    const RECT strips[2] = {{0, 0, 640, 10}, {0, 100, 50, 400}};
    fill_rects(2, 0xFF000000u, strips);
    draw_sprite_centered(100, 100, 331, 120, 40, 1, 0xFFFFFFFFu, nullptr);
    const RECT src = {10, 20, 30, 25};
    draw_sprite_scaled(7, 9, 3, 0xFFFFFFFFu, &src, nullptr);
    draw_character_icon(3, 4, 1);
    auto r = drawn_rects();
    auto draws = headless_render_draws();
    ASSERT_EQ(r.size(), 8u);
    EXPECT_TRUE(same(r[0], RECT{-2, -2, 642, 482}));
    EXPECT_TRUE(same(drawn_source(0), g_background_panels[2]));
    EXPECT_TRUE(same(r[1], RECT{0, 0, 640, 240}));
    EXPECT_TRUE(same(r[2], RECT{0, 240, 640, 480}));
    EXPECT_EQ(draws[1].screen[0].diffuse, 0xFFFFFFFFu);
    EXPECT_TRUE(same(drawn_source(1), g_fill_patch));
    // The source is as wide as the strip, 256 + 640 = 896, but keeps the patch's full height
    // whatever the strip's height is.
    EXPECT_TRUE(same(drawn_source(3), RECT{256, 1808, 896, 2046}));
    EXPECT_TRUE(same(drawn_source(4), RECT{256, 1808, 306, 2046}));
    EXPECT_TRUE(same(r[4], RECT{0, 100, 50, 400}));
    // The source is 331 - 100 = 231 wide, and (640 - 231) / 2 drops its half to give 204. The
    // height of 20 takes the bottom from 40 to 60.
    EXPECT_TRUE(same(r[5], RECT{204, 40, 435, 60}));
    // A 20 by 5 source at scale 3 covers 60 by 15 pixels.
    EXPECT_TRUE(same(r[6], RECT{7, 9, 67, 24}));
    EXPECT_TRUE(same(r[7], RECT{3, 4, 32, 29}));
}

// ---- The 3D floor --------------------------------------------------------------------------------

TEST_F(SpriteTest, FloorFollowsTheCameraAndWraps) {
    set_floor_view(0, 0, -10, 0, 1024);
    for (int i = 0; i < 10; ++i) {
        g_scroll_h_state = SCROLL_RIGHT;
        floor_scroll_side();
    }
    // Ten steps of 0.1 add up with rounding error, hence the tolerance. The wrap and limit checks
    // below land on exact values.
    EXPECT_NEAR(g_floor_u, 1.0f, 1e-5);
    set_floor_view(0, 0, -10, 0, 1024);
    g_scroll_h_state = SCROLL_LEFT;
    floor_scroll_side();
    // One step left from 0 falls below the range and wraps to 32.
    EXPECT_EQ(g_floor_u, 32.0f);
    g_scroll_h_state = SCROLL_NONE;
    set_floor_view(0, 0, -10, 0, 1024);
    floor_scroll_forward();
    EXPECT_EQ(g_floor_v, 1056.0f);   // the first update after a stage start wraps
    floor_scroll_forward();
    EXPECT_EQ(g_floor_v, 1056.0f - 0.1f);
    set_floor_view(0, 0, -10, 0, 1024);
    floor_scroll_side();
    EXPECT_EQ(g_floor_v, 1024.0f);
    g_scroll_v_state = SCROLL_UP;
    // 500 steps are more than enough to reach the limit, so this checks that the eye stops at 4
    // going up and at 0 going down.
    for (int i = 0; i < 500; ++i) eye_height_step();
    EXPECT_EQ(g_camera_eye.y, 4.0f);
    g_scroll_v_state = SCROLL_DOWN;
    for (int i = 0; i < 500; ++i) eye_height_step();
    EXPECT_EQ(g_camera_eye.y, 0.0f);
    g_scroll_v_state = SCROLL_NONE;
}

TEST_F(SpriteTest, FloorQuadAndPassState) {
    set_floor_view(0, 0, -10, 12.5f, 1030);
    draw_3d_pass(draw_floor_quad);
    auto draws = headless_render_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].fvf, 0x142u);
    EXPECT_EQ(draws[0].stride, 24u);
    const float pos[4][3] = {{-15, -1, 10}, {15, -1, 10}, {15, -1, -10}, {-15, -1, -10}};
    // The quad spans 320 by 240 texels from the given start: 12.5 + 320 = 332.5 and 1030 + 240 =
    // 1270.
    const float uv[4][2] = {{12.5f, 1030}, {332.5f, 1030}, {332.5f, 1270}, {12.5f, 1270}};
    for (int i = 0; i < 4; ++i) {
        const HeadlessWorldVertex& v = draws[0].world[i];
        EXPECT_EQ(v.x, pos[i][0]);
        EXPECT_EQ(v.y, pos[i][1]);
        EXPECT_EQ(v.z, pos[i][2]);
        EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(v.u, uv[i][0] / 2048.0f);
        EXPECT_EQ(v.v, uv[i][1] / 2048.0f);
    }
    // The pass has to hand back a state fit for 2D drawing: depth writes and fog off. The white
    // fog colour stays behind and shows that fog was set up during the pass.
    EXPECT_EQ(render_get_render_state(g_device, RENDER_RS_ZWRITEENABLE), 0u);
    EXPECT_EQ(render_get_render_state(g_device, RENDER_RS_FOGENABLE), 0u);
    EXPECT_EQ(render_get_render_state(g_device, RENDER_RS_FOGCOLOR), 0x00FFFFFFu);
    // The floor fills the lower view and fades toward white at the far edge.
    uint32_t far = dev.pixel(320, 262), near = dev.pixel(320, 470);
    EXPECT_GT(far & 0xFF, near & 0xFF);
    EXPECT_EQ(dev.pixel(320, 200), 0u);
    // Sprites after the pass do not write depth.
    uint16_t before = dev.depth(5, 5);
    RECT d = {0, 0, 10, 10}, s = {0, 0, 10, 10};
    draw_sprite(&d, &s, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(dev.depth(5, 5), before);
}

TEST_F(SpriteTest, PassWithFogOffTouchesNoFogState) {
    g_opt_fog = 0;
    set_floor_view(0, 0, -10, 0, 1024);
    draw_3d_pass(draw_floor_quad);
    EXPECT_EQ(render_get_render_state(g_device, RENDER_RS_FOGENABLE), 0u);
    // The colour is still 0 here, where the pass with fog on leaves white.
    EXPECT_EQ(render_get_render_state(g_device, RENDER_RS_FOGCOLOR), 0u);
    EXPECT_EQ(render_get_render_state(g_device, RENDER_RS_FOGVERTEXMODE), RENDER_FOG_NONE);
    EXPECT_EQ(render_get_render_state(g_device, RENDER_RS_ZWRITEENABLE), 0u);
    // Without fog the far floor shows the atlas as stored.
    uint32_t p = dev.pixel(320, 300);
    EXPECT_LT(texel_y_of(p), 2048u);
}

}   // namespace
