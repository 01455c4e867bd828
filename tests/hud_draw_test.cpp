// What the HUD draws: the gauges' fill width, and the caption shown in play only.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless_render.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "tests/support/render_fixture.h"
#include "world/hud.h"
#include "world/scene.h"

namespace {

// One logged quad in whole pixels, with the atlas corner it was cut from; that corner is how the
// tests tell one HUD part from another.
struct Quad {
    int32_t left, top, right, bottom, atlas_left, atlas_top;
};

// Logs the HUD's draws on a test device and compares their vertices; no pixels are read, so no
// atlas is set up. The scene is a global that the caption test changes, and TearDown puts it back
// to idle.
class HudDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_render_reset();
        g_device = device_.get();
        g_opt_bilinear = 0;
        headless_render_log_draws(true);
        headless_render_clear_draws();
    }
    void TearDown() override {
        headless_render_log_draws(false);
        g_device = nullptr;
        g_scene = SCENE_IDLE;
    }
    static std::vector<Quad> drawn() {
        std::vector<Quad> quads;
        for (const HeadlessDraw& d : headless_render_draws()) {
            if (d.screen.size() != 4) continue;
            // Screen positions are truncated, while texel positions get 0.5 added first, which
            // rounds them to the nearest whole number.
            quads.push_back({static_cast<int32_t>(d.screen[0].x), static_cast<int32_t>(d.screen[0].y),
                             static_cast<int32_t>(d.screen[2].x), static_cast<int32_t>(d.screen[2].y),
                             static_cast<int32_t>(d.screen[0].u * 2048.0f + 0.5f),
                             static_cast<int32_t>(d.screen[0].v * 2048.0f + 0.5f)});
        }
        return quads;
    }
    TestDevice device_;
};

TEST_F(HudDrawTest, GaugeFillIsOnePixelWiderThanItsShareAndAbsentAtZero) {
    struct Case {
        // The fill is value * 100 / max, truncated, plus one: 333 of 1000 gives 33 + 1 = 34. A
        // full gauge is thus 101 wide against a frame of 100, and 1200 of 1000 gives 121. A value
        // or maximum of 0, or a negative value, leaves the fill out.
        int32_t max, value;
        int32_t fill_width;   // 0: no fill drawn
    } const cases[] = {
        {100, 0, 0},       {100, 1, 2}, {100, 50, 51}, {100, 100, 101}, {1000, 333, 34},   // 33.3 truncated, plus one
        {1000, 1200, 121},   // above the maximum: wider than the gauge
        {0, 0, 0},           // no boss
        {100, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.max);
        headless_render_clear_draws();
        draw_gauge(460, 16, c.max, c.value);
        const std::vector<Quad> quads = drawn();
        ASSERT_EQ(quads.size(), c.fill_width ? 3u : 2u);
        EXPECT_EQ(quads.front().atlas_top, 1050);   // back first
        EXPECT_EQ(quads.back().atlas_top, 1076);    // frame last
        EXPECT_EQ(quads.back().right - quads.back().left, 100);
        if (c.fill_width) {
            // The fill comes between back and frame, so the frame is drawn over its edges.
            const Quad& fill = quads[1];
            EXPECT_EQ(fill.atlas_left, 718);
            EXPECT_EQ(fill.atlas_top, 1024);
            EXPECT_EQ(fill.left, 460);
            EXPECT_EQ(fill.top, 16);
            EXPECT_EQ(fill.right - fill.left, c.fill_width);
            EXPECT_EQ(fill.bottom - fill.top, 24);
        }
    }
}

// A map may place a boss while giving no boss HP: the boss then writes its HP
// against a maximum of 0. The gauge must still draw (and not hang or crash).
TEST_F(HudDrawTest, BossHpWithoutAMaximumDrawsSafely) {
    // The gauge's resting place above the screen and its place in view; back and frame are
    // submitted at both.
    for (int32_t y : {-56, 16}) {
        headless_render_clear_draws();
        draw_gauge(460, y, 0, 1000);
        ASSERT_EQ(drawn().size(), 2u) << "back and frame, no fill";
        EXPECT_EQ(drawn()[0].right - drawn()[0].left, 100);
        EXPECT_EQ(drawn()[1].right - drawn()[1].left, 100);
    }
}

TEST_F(HudDrawTest, CaptionShowsInPlayOnly) {
    // Gauge values are fixed for the whole loop, so the scene is the one thing that can change the
    // number of quads.
    g_player_hp_max = 100;
    g_boss_hp_max = 0;
    g_boss_hp = 0;
    struct Case {
        int32_t scene;
        bool caption;
    } const cases[] = {
        {SCENE_PLAY, true},
        {SCENE_PAUSE, false},
        {SCENE_STAGE_CLEAR, false},
        {SCENE_STAGE_INTRO, false},
    };
    // Filled in by the play scene, which must stay first in the table because the later cases
    // compare against it.
    size_t with_caption = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        g_scene = c.scene;
        headless_render_clear_draws();
        draw_hud();
        bool found = false;
        bool labels = false;
        for (const Quad& q : drawn()) {
            // The caption is known by its screen corner and atlas column together; the labels are
            // found the same way and must appear in every scene listed.
            if (q.left == 4 && q.top == 460 && q.atlas_left == 1030) found = true;
            if (q.left == 4 && q.top == 63 && q.atlas_left == 917) labels = true;
        }
        EXPECT_EQ(found, c.caption);
        EXPECT_TRUE(labels);
        if (c.scene == SCENE_PLAY) {
            with_caption = drawn().size();
        } else {
            // Exactly one quad fewer, so the caption is a single quad and nothing else vanishes
            // with it.
            EXPECT_EQ(drawn().size() + 1, with_caption);   // all else the same
        }
    }
}

}   // namespace
