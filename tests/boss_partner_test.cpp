// The warper's partner: floating beside the fight, and closing the last stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/headless_render.h"
#include "kinds/bosses/partner.h"
#include "kinds/bosses/warper.h"
#include "platform/graphics.h"
#include "tests/support/boss_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

// Steps a small arena update by update and checks the partner's state functions in the order the
// ending runs them: hover, fall, walk to the player, camera pan, done. The full run at stage 10
// goes through the whole chain, while the snap and pan tests set a state directly to probe its
// limits. The last test runs at stage 4, where the partner keeps hovering after the stage is
// cleared, and then checks what it draws. Tests share the fixture's record and partner pointers,
// which each spawn replaces.
constexpr int32_t FLOOR_Y = standing_y(ARENA_FLOOR_ROW);

struct Partner : BossArena {
    GameObject* record = nullptr;
    ActorBody* partner = nullptr;
    Partner() : BossArena(40) {}
    void SetUp() override { add_player(100); }
    void spawn(int32_t x, int32_t y) {
        record = spawn_object(x, y, KIND_WARPER_PARTNER, 0, warper_partner_init);
        ASSERT_NE(record, nullptr);
        partner = object_body<ActorBody>(record);
    }
    // The hover wave is written to input while y keeps the base height, so tests of the floating
    // must read this and not y.
    int32_t shown_y() const { return static_cast<int32_t>(partner->input); }
};

TEST_F(Partner, FloatsOnTheHoverWaveAndAnimatesOnlyWithThePlayerNear) {
    spawn(300, 200);
    EXPECT_EQ(record->draw_layer, 1);
    EXPECT_EQ(record->update_priority, 3);
    EXPECT_EQ(partner->facing, 4);
    EXPECT_EQ(shown_y(), 200);
    std::vector<int32_t> offsets;
    for (int i = 0; i < 9; ++i) {
        world.step();
        offsets.push_back(shown_y() - 200);
    }
    // The wave moves a pixel an update and turns at 8, so the ninth update comes back to 7.
    EXPECT_EQ(offsets, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 7}));
    EXPECT_EQ(partner->y, 200);
    // Both edges count as near: around x 300 the player at 172 or 428 still animates it, while 171
    // or 429 resets the frame.
    struct Case {
        int32_t player_x;
        bool animates;
    } const cases[] = {{300 - 128, true}, {300 + 128, true}, {300 - 129, false}, {300 + 129, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        player->x = c.player_x;
        // Starting from frame 3 tells the two outcomes apart: an advance gives 4, a reset gives 0.
        partner->anim_frame = 3;
        world.step();
        EXPECT_EQ(partner->anim_frame, c.animates ? 4 : 0);
    }
    player->x = 300;
    // With the player near, a 0 here is the wrap after frame 7, not the reset for distance.
    partner->anim_frame = 7;
    world.step();
    EXPECT_EQ(partner->anim_frame, 0);
}

TEST_F(Partner, WithoutAPlayerItHoldsStill) {
    spawn(300, 200);
    release_kind(KIND_PLAYER);
    world.step();   // the player's record goes at the end of this pass
    // Sampled only after the step that removes the player, since the partner may still move during
    // that pass.
    const int32_t y = shown_y(), phase = partner->timer;
    world.steps(3);
    EXPECT_EQ(shown_y(), y);
    EXPECT_EQ(partner->timer, phase);
}

TEST_F(Partner, AtTheLastStageItFallsWalksToThePlayerHasTheCameraCentreItAndClears) {
    g_stage = 10;
    spawn(500, 150);
    player->timer = 0;
    set_player_state(player_ending_walk);
    // n runs on through all the loops below, so their limits cap the total of counted updates, not
    // each phase.
    int n = 0;
    while (partner->state_fn == warper_partner_hover && n++ < 200) world.step();
    ASSERT_EQ(partner->state_fn, warper_partner_fall);
    // Compared with the partner's current x, because scrolling shifts both of them on screen.
    EXPECT_EQ(player->x, partner->x - 64);   // the camera followed the player there
    const int32_t landing_x = partner->x;
    while (partner->state_fn == warper_partner_fall && n++ < 400) world.step();
    ASSERT_EQ(partner->state_fn, warper_partner_walk_to_player);
    EXPECT_EQ(partner->y, FLOOR_Y);
    EXPECT_EQ(partner->timer, 100);
    // A 100-update pause, then a pixel an update toward the player.
    world.steps(99);
    EXPECT_EQ(partner->x, landing_x);
    // The timer of 100 covers 99 still updates; the hundredth already takes the first step.
    world.step();
    EXPECT_EQ(partner->x, landing_x - 1);
    EXPECT_EQ(partner->facing, FACING_LEFT);
    while (partner->state_fn == warper_partner_walk_to_player && n++ < 800) world.step();
    ASSERT_EQ(partner->state_fn, warper_partner_pan_camera);
    // It landed 64 to the player's right, so it stops on that side, 32 away.
    EXPECT_EQ(partner->x, player->x + 32);
    EXPECT_EQ(partner->anim_frame, 0);
    EXPECT_EQ(g_stage_cleared, 0);
    // The world slides 2 pixels an update until the partner is within 8 of 320.
    int32_t before = partner->x;
    while (partner->state_fn == warper_partner_pan_camera && n++ < 1000) {
        world.step();
        // The update that ends the pan is not held to the 2-pixel slide.
        if (partner->state_fn == warper_partner_pan_camera) {
            EXPECT_EQ(partner->x, before - 2);
            before = partner->x;
        }
    }
    EXPECT_EQ(partner->state_fn, warper_partner_done);
    EXPECT_LE(std::abs(partner->x - 320), 8);
    EXPECT_EQ(g_stage_cleared, 1);
    world.steps(5);
    EXPECT_EQ(g_stage_cleared, 1);
}

TEST_F(Partner, SnapsToThirtyTwoPixelsBesideThePlayer) {
    struct Case {
        // With the player at 100 the targets are 68 and 132. Starting at 110, too close, it ends
        // at 132 on its own side; starting level at 100 it takes the left.
        int32_t from, to;
    } const cases[] = {{110, 132}, {90, 68}, {100, 68}, {200, 132}, {20, 68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        spawn(c.from, FLOOR_Y);
        partner->state_fn = warper_partner_walk_to_player;
        // A timer of 1 skips the long pause before the walk.
        partner->timer = 1;
        int n = 0;
        while (partner->state_fn == warper_partner_walk_to_player && n++ < 200) world.step();
        EXPECT_EQ(partner->x, c.to);
        release_object(record);
    }
}

TEST_F(Partner, ThePanStopsWithinEightPixelsOfTheMiddle) {
    // A distance of exactly 8 (312 or 328) ends the pan and clears the stage; at 9 (311 or 329) it
    // still asks for a scroll toward the partner's side.
    struct Case {
        int32_t x;
        int32_t h_state, h_speed;
        bool cleared;
    } const cases[] = {
        {328, SCROLL_NONE, 0, true},   {312, SCROLL_NONE, 0, true},   {320, SCROLL_NONE, 0, true},
        {329, SCROLL_RIGHT, 2, false}, {311, SCROLL_LEFT, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        g_stage_cleared = 0;
        spawn(c.x, FLOOR_Y);
        partner->state_fn = warper_partner_pan_camera;
        clear_scroll_requests();
        // Called directly, not through a world step, so the scroll request can be read straight
        // from the globals.
        warper_partner_update(record);
        EXPECT_EQ(g_scroll_h_state, c.h_state);
        EXPECT_EQ(g_scroll_h_speed, c.h_speed);
        EXPECT_EQ(g_stage_cleared, c.cleared ? 1 : 0);
        clear_scroll_requests();
        release_object(record);
    }
}

TEST_F(Partner, AtOtherStagesItFloatsOnThroughTheClearBanner) {
    g_stage = 4;
    g_boss_hp = 20;
    g_boss_hp_max = 1000;
    // Spawning the boss also brings the partner, so both records are looked up in the active list;
    // the boss is listed under KIND_BOSS.
    spawn_boss_warper(400, 300, KIND_BOSS_WARPER, 0);
    GameObject* boss_record = find_object_by_kind(g_active_head.next, KIND_BOSS);
    record = find_object_by_kind(g_active_head.next, KIND_WARPER_PARTNER);
    ASSERT_TRUE(boss_record && record);
    partner = object_body<ActorBody>(record);
    boss_warper_die(object_body<WarperBody>(boss_record));
    for (int i = 0; i < 400 && !g_stage_cleared; ++i) world.step();
    EXPECT_EQ(g_stage_cleared, 1);
    EXPECT_EQ(partner->state_fn, warper_partner_hover);
    // The partner must outlast this release and keep bobbing afterwards.
    release_non_persistent_objects();
    ASSERT_EQ(count_active(KIND_WARPER_PARTNER), 1);
    const int32_t y = shown_y();
    world.step();
    EXPECT_NE(shown_y(), y);

    TestDevice device;
    g_device = device.get();
    headless_render_log_draws(true);
    headless_render_clear_draws();
    warper_partner_draw(record);
    std::vector<HeadlessDraw> draws = headless_render_draws();
    ASSERT_GE(draws.size(), 2u);   // the figure, then the glow over it
    EXPECT_EQ(draws[0].screen[0].x, static_cast<float>(partner->x));
    EXPECT_EQ(draws[0].screen[0].y, static_cast<float>(shown_y()));
    // Corner 2 lies 64 below corner 0, the height of the figure.
    EXPECT_EQ(draws[0].screen[2].y, static_cast<float>(shown_y() + 64));
    // The plain figure of the closing walk stands at y, without the glow.
    partner->draw_fn = warper_partner_draw_plain;
    headless_render_clear_draws();
    // The same entry point now follows the replaced draw_fn, giving one draw at y instead of the
    // wave height.
    warper_partner_draw(record);
    draws = headless_render_draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].screen[0].y, static_cast<float>(partner->y));
    headless_render_log_draws(false);
    // g_device points into the local device, so it is cleared before that object goes out of
    // scope.
    g_device = nullptr;
}

}   // namespace
