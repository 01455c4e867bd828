// After a boss: the wait for gems, the walk to the boss's last centre, the
// stage clear, and the final walk of stage 10.
#include <gtest/gtest.h>

#include "kinds/bosses/partner.h"
#include "tests/support/player_fixture.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

// Puts a player on a flat floor, sets its state function by hand and steps the world one update at
// a time to follow what comes after a boss. player_after_boss waits, walks and then either sets
// g_stage_cleared or, in stage 10, hands over to player_ending_walk, which ends in player_frozen.
// The tests steer these states through globals and leftover records, set before the updates that
// read them.
constexpr int32_t FLOOR_ROW = 10;

TEST(PlayerAfterBoss, WaitsForGemsThenWalksToTheBossAndStopsWithin63Pixels) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(64, standing_y(FLOOR_ROW));
    world.steps(2);
    g_boss_hp_max = 100;
    g_boss_hp = 0;
    g_boss_center_x = 400;
    ActorBody* gem = world.spawn_bare(KIND_SCORE_GEM, 500, 500);
    ActorBody* remains = world.spawn_bare(KIND_BOSS, 0, 0);
    ASSERT_TRUE(gem && remains);
    set_player_state(player_after_boss);
    // Counting down by one, five updates would leave 4, so the 0 below shows that the wait clears
    // the timer outright.
    g_invincible_timer = 9;
    world.steps(5, INPUT_RIGHT);
    EXPECT_EQ(player->x, 64);
    EXPECT_EQ(g_invincible_timer, 0);
    release_kind(KIND_SCORE_GEM);
    world.step();
    for (int n = 0; n < 60; ++n) {
        const int32_t before = player->x;
        world.step();
        // The first update without movement ends the walk: 80 + 33 * 8 = 344 is 56 short of 400,
        // while 336 would still be 64 short.
        if (player->x == before) break;
        ASSERT_EQ(player->x - before, 8);
    }
    // Centre 80 at first; the walk stops once the centre is within 63 of 400.
    EXPECT_EQ(player->x + 16, 344);
    EXPECT_EQ(player->anim_frame, 0);
    EXPECT_EQ(g_stage_cleared, 0);   // a boss record remains
    release_kind(KIND_BOSS);
    world.step();
    world.step();
    EXPECT_EQ(g_stage_cleared, 1);
}

TEST(PlayerAfterBoss, ClearsOnlyWithTheBossBeatenAndNoExplosionLeft) {
    struct Case {
        const char* what;
        // A boss_hp_max of 0 means no boss, so boss_hp 0 alone must not count as a win; a
        // leftover_kind of 0 spawns nothing.
        int32_t boss_hp, boss_hp_max, leftover_kind;
        bool cleared;
    } const cases[] = {
        {"boss beaten, nothing left", 0, 100, 0, true},
        {"gems do not hold the clear", 0, 100, KIND_SCORE_GEM, true},
        {"an explosion is still running", 0, 100, KIND_EXPLOSION, false},
        {"boss HP left", 5, 100, 0, false},
        {"no boss on the map", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
        world.spawn_player(64, standing_y(FLOOR_ROW));
        g_boss_hp = c.boss_hp;
        g_boss_hp_max = c.boss_hp_max;
        if (c.leftover_kind) world.spawn_bare(c.leftover_kind, 0, 0);
        set_player_state(player_after_boss);
        world.step();
        EXPECT_EQ(g_stage_cleared == 1, c.cleared);
    }
}

TEST(PlayerAfterBoss, StageTenWaitsThenWalksToThePartnerAndFreezesFacingRight) {
    PlayerWorld world;
    g_stage = 10;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(500, standing_y(FLOOR_ROW));
    world.step(INPUT_RIGHT);
    ActorBody* partner = world.spawn_bare(KIND_WARPER_PARTNER, 200, standing_y(FLOOR_ROW));
    g_boss_hp = 0;
    g_boss_hp_max = 100;
    g_boss_center_x = player->x + 16;   // already at the boss
    set_player_state(player_after_boss);
    world.step();
    ASSERT_EQ(player->state_fn, player_ending_walk);
    EXPECT_EQ(g_stage_cleared, 0);
    const int32_t x = player->x;
    world.steps(49);
    EXPECT_EQ(player->x, x);
    // From the 50th update: 8 px while farther than 64, then 1 px.
    const int32_t target = 200 - 64;
    int updates = 0;
    // From x 508 the way to 136 is 372 px: 39 steps of 8 leave 60, then 60 steps of 1, so 99
    // moves, just inside the limit of 100.
    while (player->state_fn == player_ending_walk && updates < 100) {
        const int32_t before = player->x;
        world.step();
        ++updates;
        const int32_t d = before - target;
        ASSERT_EQ(before - player->x, d > 64 ? 8 : d > 0 ? 1 : 0) << updates;
    }
    EXPECT_EQ(player->x, target);
    EXPECT_EQ(player->state_fn, player_frozen);
    // The walk went left, so the player is turned round at its end.
    EXPECT_EQ(player->facing, FACING_RIGHT);
    EXPECT_EQ(partner->state_fn, warper_partner_fall);
    EXPECT_EQ(partner->draw_fn, warper_partner_draw_plain);
    EXPECT_EQ(g_stage_cleared, 0);
}

TEST(PlayerFrozen, FallsAndLandsButNeitherMovesSidewaysNorReadsInput) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* player = world.spawn_player(300, 64);
    set_player_state(player_frozen);
    // Twenty updates leave this at 10: the frozen state does not count it down.
    g_invincible_timer = 10;
    world.steps(20, INPUT_RIGHT | INPUT_JUMP);
    EXPECT_EQ(player->x, 300);
    EXPECT_EQ(player->y, standing_y(FLOOR_ROW));
    // No input is used up, even with keys held.
    EXPECT_EQ(g_input_cursor, 0);
    EXPECT_EQ(g_invincible_timer, 10);
    // Back in the normal state the player walks 8 px at once on the same floor, so it was the
    // state that held it still.
    set_player_state(player_normal);
    world.step(INPUT_RIGHT);
    EXPECT_EQ(player->x, 308);
}

}   // namespace
