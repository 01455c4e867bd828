// The boss frame: the entry, the damage model, the knockback and motion steps,
// the facing routines, stopping straight shots and the marker.
#include <gtest/gtest.h>

#include <numeric>

#include "host/headless_render.h"
#include "kinds/bosses/boss.h"
#include "kinds/gems.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/attacks.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

// With 32 pixel tiles the floor's top is at 320, so a 64 pixel body stands with its top at 256.
// The shot positions in the tests below, such as y 260 and 280, are chosen to lie on that body.
constexpr int32_t BOSS_TEST_FLOOR_ROW = 10;

// A straight shot (it stops at the boss's held rock or beam) or an orbiting piece.
OrbitBody* spawn_test_shot(int32_t x, int32_t y, int32_t w, int32_t h, bool straight) {
    OrbitBody* shot = object_body<OrbitBody>(place_player_shot(x, y, w, h));
    // The two sorts of shot are built alike but for `update_fn`, so code that treats them
    // differently has to go by this pointer.
    shot->update_fn = straight ? shot_update : orbit_piece_update;
    return shot;
}

// A bare boss record standing still: 32 x 64, 1000 HP, facing left.
ActorBody* spawn_test_boss(BossWorld& world, int32_t x, int32_t y) {
    // Fills in by hand the fields the frame routines read, so that the tests do not depend on a
    // particular boss's set-up.
    ActorBody* body = world.spawn_bare(KIND_BOSS, x, y);
    body->alive = 1;
    body->w = 32;
    body->h = 64;
    body->hp = 1000;
    // Starts in the falling part of the table. Index 0 would begin a hop, as the knockback test
    // does on purpose.
    body->fall_index = FALL_INDEX_FALL;
    body->facing = FACING_LEFT;
    return body;
}

constexpr int32_t STAND_Y = standing_y(BOSS_TEST_FLOOR_ROW);

// Three empty states that serve as labels: the tests hand them to the routines and then compare
// pointers to see which one was installed.
void return_state(ActorBody*) {}
void hurt_state(ActorBody*) {}
void dead_state(ActorBody*) {}

struct BossFrame : BossArena {
    BossFrame() : BossArena(21, BOSS_TEST_FLOOR_ROW) {}
};

// Entries 0 to 17 climb, 18 to 22 are zero and the rest fall. Both halves sum to 270, so a jump
// run through the whole table ends at the height it started from.
TEST_F(BossFrame, HighJumpRisesAndFalls270PixelsWithAFiveUpdateHover) {
    const int32_t* t = HIGH_JUMP_TABLE;
    EXPECT_EQ(std::accumulate(t, t + 18, 0), -270);
    for (int i = 18; i <= 22; ++i) EXPECT_EQ(t[i], 0) << i;
    EXPECT_GT(t[23], 0);
    EXPECT_EQ(std::accumulate(t + 23, t + HIGH_JUMP_TABLE_SIZE, 0), 270);
}

TEST_F(BossFrame, EntryRequests89ScrollsThenReleasesThePlayer) {
    add_player(64);
    ActorBody* boss = spawn_test_boss(world, 400, STAND_Y);
    boss_begin_entry(&boss->timer);
    // A placeholder that differs from `return_state`, so that the loop can see when the entry
    // hands over.
    boss->state_fn = hurt_state;
    EXPECT_EQ(player->state_fn, player_frozen);
    int scrolls = 0;
    int updates = 0;
    while (boss->state_fn != return_state && updates < 200) {
        // Cleared before each step, so that a scroll counted below was requested by that step and
        // is not left over.
        clear_scroll_requests();
        boss_entry_step(boss, return_state);
        ++updates;
        if (g_scroll_h_state == SCROLL_RIGHT && g_scroll_h_speed == 2) ++scrolls;
        if (boss->state_fn != return_state) {
            EXPECT_EQ(player->state_fn, player_frozen);
        }
    }
    // The 90th update hands over without a scroll, which makes 89 scrolls at speed 2, 178 pixels
    // in all. The timer is already loaded with 100 for the state that follows.
    EXPECT_EQ(updates, 90);
    EXPECT_EQ(scrolls, 89);
    EXPECT_EQ(boss->timer, 100);
    EXPECT_EQ(player->state_fn, player_normal);
}

// One straight and one orbiting shot overlap the body. The score counts both, 2 * 100, but the HP
// falls once, from 1000 to 950, however many shots hit in the update.
TEST_F(BossFrame, SeveralShotsTakeOneHitsDamageAndScoreEach) {
    add_player(64);
    ActorBody* boss = spawn_test_boss(world, 300, STAND_Y);
    boss->state_fn = return_state;
    spawn_test_shot(300, 260, 16, 16, true);
    spawn_test_shot(310, 280, 16, 16, false);
    const int32_t score = g_score;
    sound_clear_requests();
    EXPECT_EQ(boss_take_damage(boss, 50, return_state, hurt_state, dead_state), 1);
    EXPECT_EQ(boss->hp, 950);
    EXPECT_EQ(g_score - score, 200);
    EXPECT_EQ(boss->state_fn, hurt_state);
    // The state to return to is parked in `move_fn`, where the knockback picks it up on landing.
    // The hop is prepared here too: index 0 of the fall table and a sideways speed in `ax`.
    EXPECT_EQ(boss->move_fn, return_state);
    EXPECT_EQ(boss->fall_index, 0);
    EXPECT_EQ(boss->ax, 8.0);
    EXPECT_EQ(g_sound_requests[SOUND_BOSS_HIT], 1);
    EXPECT_EQ(g_sound_requests[SOUND_BOSS_DEATH], 0);
}

TEST_F(BossFrame, KnockbackPointsAwayFromThePlayer) {
    struct Case {
        int32_t boss_x;
        // The player stands at 64. A boss further right is thrown right, and one at the same x
        // counts as being on the left and is thrown left.
        double ax;
    } const cases[] = {{300, 8.0}, {40, -8.0}, {64, -8.0}};
    add_player(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boss_x);
        ActorBody* boss = spawn_test_boss(world, c.boss_x, 100);
        spawn_test_shot(c.boss_x, 100, 8, 8, true);
        EXPECT_EQ(boss_take_damage(boss, 20, return_state, hurt_state, dead_state), 1);
        EXPECT_EQ(boss->ax, c.ax);
        // The damage is the caller's argument, here 20, and not a fixed amount.
        EXPECT_EQ(boss->hp, 980);
        release_kind(KIND_PLAYER_SHOT);
        release_kind(KIND_BOSS);
        // Sweeps the released shot and boss, so that the next case starts with one of each.
        world.step();
    }
}

// The whole 32 x 64 body hurts, by 10 HP, a player whose box shares a pixel with it.
TEST_F(BossFrame, ThePlayerTouchingTheBodyLoses10HP) {
    struct Case {
        const char* where;
        // Both boxes are 32 x 64. An offset of 31 leaves one shared column and 63 one shared row,
        // while 32 or 64 makes the boxes meet without sharing a pixel.
        int32_t boss_dx, boss_dy;   // the boss's top-left from the player's
        int32_t loss;
    } const cases[] = {
        {"one column over its right edge", 31, 0, 10}, {"just right of it", 32, 0, 0},
        {"one column over its left edge", -31, 0, 10}, {"just left of it", -32, 0, 0},
        {"one row over its bottom edge", 0, 63, 10},   {"just below it", 0, 64, 0},
        {"one row over its top edge", 0, -63, 10},     {"just above it", 0, -64, 0},
    };
    add_player(200);
    ASSERT_EQ(player->w, 32);
    ASSERT_EQ(player->h, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        player->state_fn = player_normal;
        // A touch leaves the player hurt and briefly invincible, so state, timer and HP are reset,
        // or the touch of one case would hide that of the next.
        g_invincible_timer = 0;
        g_player_hp = 100;
        ActorBody* boss = spawn_test_boss(world, player->x + c.boss_dx, player->y + c.boss_dy);
        boss_take_damage(boss, 50, return_state, hurt_state, dead_state);
        EXPECT_EQ(g_player_hp, 100 - c.loss);
        release_kind(KIND_BOSS);
    }
}

TEST_F(BossFrame, WithoutAPlayerAHitIsIgnored) {
    ActorBody* boss = spawn_test_boss(world, 300, STAND_Y);
    boss->state_fn = return_state;
    spawn_test_shot(300, 260, 16, 16, true);
    // The return value reports a hit that was taken, so it is 0 here although a shot lies over the
    // body.
    EXPECT_EQ(boss_take_damage(boss, 50, return_state, hurt_state, dead_state), 0);
    EXPECT_EQ(boss->hp, 1000);
    EXPECT_EQ(boss->state_fn, return_state);
}

TEST_F(BossFrame, TheKillingHitRunsTheFlourishAndHandsOver) {
    add_player(64);
    // Put there so that its removal by the killing hit can be seen.
    world.spawn_bare(KIND_COMPANION, 0, 0);
    ActorBody* boss = spawn_test_boss(world, 300, STAND_Y);
    boss->hp = 40;
    spawn_test_shot(300, 260, 16, 16, true);
    sound_clear_requests();
    EXPECT_EQ(boss_take_damage(boss, 50, return_state, hurt_state, dead_state), 1);
    // 40 - 50 is held at 0 and does not go negative.
    EXPECT_EQ(boss->hp, 0);
    EXPECT_EQ(boss->state_fn, dead_state);
    EXPECT_EQ(boss->timer, 180);
    // A boss killed in the middle of a hop must come down, so the index is set to the fall and not
    // left where it was.
    EXPECT_EQ(boss->fall_index, FALL_INDEX_FALL);
    EXPECT_EQ(player->state_fn, player_after_boss);
    EXPECT_EQ(count_active(KIND_COMPANION), 0);
    EXPECT_EQ(count_active(KIND_FLASH_RING), 1);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 1);
    EXPECT_EQ(g_sound_requests[SOUND_BOSS_DEATH], 1);

    // The dying sequence: 180 updates, then the body ends with an explosion.
    int updates = 0;
    // Stepped directly until the body ends itself. The explosion of the killing hit is still
    // there, so the one at the end makes two.
    while (boss->alive && updates < 400) {
        boss_dying_step(boss);
        ++updates;
    }
    EXPECT_EQ(updates, 180);
    EXPECT_EQ(boss->y, STAND_Y);
    EXPECT_EQ(boss->x, 300);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 2);
}

// The death check looks at the HP alone: there is neither a shot nor a player here, the return
// value is 0 for no hit, and the dead state is still installed.
TEST_F(BossFrame, NoHPLeftKillsEvenWithoutAHit) {
    ActorBody* boss = spawn_test_boss(world, 300, STAND_Y);
    boss->hp = 0;
    EXPECT_EQ(boss_take_damage(boss, 50, return_state, hurt_state, dead_state), 0);
    EXPECT_EQ(boss->state_fn, dead_state);
}

// The hop peaks 81 pixels up in its 6th update while `ax` carries the body 8 pixels sideways each
// time.
TEST_F(BossFrame, KnockbackHopsAwayAndLandsBackInTheSavedState) {
    ActorBody* boss = spawn_test_boss(world, 200, STAND_Y);
    boss->ax = 8.0;
    boss->fall_index = 0;
    boss->move_fn = return_state;
    boss->state_fn = hurt_state;
    boss->anim_frame = 5;
    int updates = 0;
    int32_t top = STAND_Y;
    while (boss->state_fn == hurt_state && updates < 100) {
        const int32_t x = boss->x;
        const uint32_t flags = boss_knockback_step(boss);
        ++updates;
        if (updates == 6) {
            EXPECT_EQ(boss->y, STAND_Y - 81);
        }
        top = std::min(top, boss->y);
        if (boss->state_fn == hurt_state) {
            EXPECT_EQ(boss->x - x, 8) << updates;
        } else {
            EXPECT_TRUE(flags & PROBE_LANDED);
            EXPECT_EQ(boss->x, x);   // nothing moves sideways in the landing update
        }
    }
    EXPECT_EQ(boss->state_fn, return_state);
    EXPECT_EQ(top, STAND_Y - 81);
    EXPECT_EQ(boss->y, STAND_Y);
    // The landing update is counted but does not move the body sideways. A landing in update 12,
    // for example, would leave it at 200 + 8 * 11 = 288.
    EXPECT_EQ(boss->x, 200 + 8 * (updates - 1));
    // The knockback leaves the animation frame alone, while the gravity step below advances it.
    EXPECT_EQ(boss->anim_frame, 5);
}

TEST_F(BossFrame, KnockbackIntoAWallReportsIt) {
    world.fill_column(12, 0, BOSS_TEST_FLOOR_ROW, SOLID_TILE);
    // The wall begins at 384 and the boss's right edge is at 380. A full 8 pixel move would reach
    // 4 pixels into the wall, so the body is set flush against it at 352.
    ActorBody* boss = spawn_test_boss(world, 12 * 32 - 36, STAND_Y);
    boss->ax = 8.0;
    boss->fall_index = 0;
    boss->state_fn = hurt_state;
    const uint32_t flags = boss_knockback_step(boss);
    EXPECT_TRUE(flags & PROBE_WALL);
    EXPECT_EQ(boss->x, 12 * 32 - 32);
}

// A standing body is pulled down and set back on the floor in each update, which is how a boss's
// state can keep testing for PROBE_LANDED. The frame counter wraps after 7.
TEST_F(BossFrame, StandingOnAFloorLandsInEveryUpdate) {
    ActorBody* boss = spawn_test_boss(world, 200, STAND_Y);
    boss->anim_frame = 6;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(boss_gravity_step(boss) & PROBE_LANDED) << i;
        EXPECT_EQ(boss->y, STAND_Y);
    }
    EXPECT_EQ(boss->anim_frame, 2);   // 7, 0, 1, 2
}

TEST_F(BossFrame, GravityWithXKeptUndoesTheMoveAndTheWallSnap) {
    world.fill_column(8, 0, BOSS_TEST_FLOOR_ROW, SOLID_TILE);
    // The wall begins at 256 and the right edge is at 248, so a speed of 12 reaches 4 pixels in.
    // The plain snap would leave x at 224; this variant reports the wall but puts x back to 216
    // and keeps just the fall.
    ActorBody* boss = spawn_test_boss(world, 8 * 32 - 40, STAND_Y - 40);
    boss->vx = 12.0;
    const uint32_t flags = boss_gravity_step_keep_x(boss);
    EXPECT_TRUE(flags & PROBE_WALL);
    EXPECT_EQ(boss->x, 8 * 32 - 40);
    EXPECT_EQ(boss->y, STAND_Y - 40 + g_fall_table[FALL_INDEX_FALL]);
}

TEST_F(BossFrame, HighJumpPeaksAt270AndAHeadBumpTurnsItIntoTheFall) {
    ActorBody* boss = spawn_test_boss(world, 200, STAND_Y);
    boss->fall_index = 0;
    int32_t top = STAND_Y;
    int updates = 0;
    uint32_t flags = 0;
    // The step has to run before there are flags to test. It starts from the floor, and the climb
    // keeps the first updates from reporting a landing.
    do {
        flags = boss_high_jump_step(boss);
        top = std::min(top, boss->y);
        ++updates;
    } while (!(flags & PROBE_LANDED) && updates < 100);
    EXPECT_EQ(top, STAND_Y - 270);
    EXPECT_EQ(boss->y, STAND_Y);
    // Landing leaves the index at the start of the fall, so a later step does not begin another
    // jump.
    EXPECT_EQ(boss->fall_index, HIGH_JUMP_INDEX_FALL);

    // Three rows above the floor row puts the ceiling's underside at 256, right on the boss's
    // head, so the first rising step bumps it.
    world.fill_row(BOSS_TEST_FLOOR_ROW - 3, 0, 20, SOLID_TILE);
    boss->fall_index = 0;
    flags = boss_high_jump_step(boss);
    EXPECT_TRUE(flags & PROBE_CEILING);
    EXPECT_EQ(boss->fall_index, HIGH_JUMP_INDEX_FALL);
}

// The boss stands at 300, and a player at the same x counts as being on the right. Moving away
// reverses the speed but not the facing, so the boss backs off while still looking at the player.
TEST_F(BossFrame, FacingAndSpeedsFollowThePlayer) {
    struct Case {
        const char* what;
        bool player;
        int32_t player_x;
        int32_t face;
        double toward, away;
        int32_t speed_facing;
    } const cases[] = {
        {"player left", true, 100, FACING_LEFT, -8.0, 8.0, FACING_LEFT},
        {"player right", true, 400, FACING_RIGHT, 8.0, -8.0, FACING_RIGHT},
        {"same x", true, 300, FACING_RIGHT, 8.0, -8.0, FACING_RIGHT},
        {"no player", false, 0, FACING_LEFT, 0.0, 0.0, FACING_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous player must be swept as well as released, so that the last case really has
        // none.
        release_kind(KIND_PLAYER);
        world.step();
        if (c.player) add_player(c.player_x);
        ActorBody* boss = spawn_test_boss(world, 300, STAND_Y);
        boss->facing = FACING_RIGHT;
        boss_face_player(boss);
        EXPECT_EQ(boss->facing, c.face);
        boss->facing = FACING_RIGHT;
        // Starts from a speed none of the cases expects, so that the 0.0 without a player shows
        // that it was written. In that case the two speed routines leave the facing alone, while
        // boss_face_player turns it left.
        boss->vx = 5.0;
        boss_set_speed_toward_player(boss, 8.0);
        EXPECT_EQ(boss->vx, c.toward);
        EXPECT_EQ(boss->facing, c.speed_facing);
        boss->facing = FACING_RIGHT;
        boss->vx = 5.0;
        boss_set_speed_away_from_player(boss, 8.0);
        EXPECT_EQ(boss->vx, c.away);
        EXPECT_EQ(boss->facing, c.speed_facing);
        release_kind(KIND_BOSS);
    }
}

// The box covers 100 to 149 both ways. A 16 pixel shot at 85 reaches column 100 and is stopped; at
// 84 it ends at 99 and passes.
TEST_F(BossFrame, OnlyStraightShotsInTheBoxAreStopped) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool straight;
        bool stopped;
    } const cases[] = {
        {"inside", 110, 110, true, true},
        {"touching the left edge", 85, 110, true, true},
        {"touching the bottom edge", 110, 149, true, true},
        {"one pixel left", 84, 110, true, false},
        {"one pixel right", 150, 110, true, false},
        {"orbiting piece", 110, 110, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spawn_test_shot(c.x, c.y, 16, 16, c.straight);
        cancel_player_shots_in_rect(100, 100, 50, 50);
        // A stopped shot is still listed until the step at the end of the case, so its `active`
        // flag can be read here.
        GameObject* shot = PlayerWorld::all_of(KIND_PLAYER_SHOT).at(0);
        EXPECT_EQ(shot->active == 0, c.stopped);
        EXPECT_EQ(count_active(KIND_EXPLOSION), c.stopped ? 1 : 0);
        release_kind(KIND_PLAYER_SHOT);
        release_kind(KIND_EXPLOSION);
        world.step();
    }
}

// The shot lies in both boxes. The second call must pass over a shot that has already ended, or
// there would be two explosions.
TEST_F(BossFrame, AShotUnderTwoBoxesIsStoppedOnce) {
    spawn_test_shot(110, 110, 16, 16, true);
    cancel_player_shots_in_rect(100, 100, 50, 50);
    cancel_player_shots_in_rect(105, 105, 50, 50);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 1);
}

TEST_F(BossFrame, TheMarkerStaysOnScreen) {
    TestDevice device;
    g_device = device.get();
    struct Case {
        // The left edge is centre - 22, kept within 0 to 596 so that all 44 pixels stay on a 640
        // wide screen. Centres 22 and 618 just reach the limits; 10 would give -12 and becomes 0,
        // and 630 would give 608 and becomes 596.
        int32_t centre, left;
    } const cases[] = {{10, 0}, {22, 0}, {300, 278}, {618, 596}, {630, 596}};
    headless_render_log_draws(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        headless_render_clear_draws();
        draw_boss_marker(c.centre);
        const std::vector<HeadlessDraw> draws = headless_render_draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].screen[0].x, static_cast<float>(c.left));
        EXPECT_EQ(draws[0].screen[0].y, 420.0f);
        EXPECT_EQ(draws[0].screen[2].x, static_cast<float>(c.left + 44));
        EXPECT_EQ(draws[0].screen[2].y, 430.0f);
        // Texture coordinates are pixel positions divided by the 2048 pixel texture size.
        EXPECT_EQ(draws[0].screen[0].u, 917.0f / 2048.0f);
        EXPECT_EQ(draws[0].screen[0].v, 25.0f / 2048.0f);
    }
    headless_render_log_draws(false);
    g_device = nullptr;
}

TEST_F(BossFrame, TheGemShowerFollowsTheScoreItemsOption) {
    // The option is global, so its value is put back at the end for the tests that follow.
    const int32_t saved = g_opt_score_items;
    for (int32_t option : {1, 0}) {
        SCOPED_TRACE(option);
        g_opt_score_items = option;
        add_player(64);
        ActorBody* boss = spawn_test_boss(world, 300, STAND_Y);
        // No HP left is enough to start the death, so no shot is needed.
        boss->hp = 0;
        sound_clear_requests();
        boss_take_damage(boss, 50, return_state, hurt_state, dead_state);
        std::vector<GameObject*> gems = PlayerWorld::all_of(KIND_SCORE_GEM);
        // The option governs the gems alone: the flash ring and the death sound come with either
        // setting.
        EXPECT_EQ(gems.size(), option ? 50u : 0u);
        EXPECT_EQ(count_active(KIND_FLASH_RING), 1);
        EXPECT_EQ(g_sound_requests[SOUND_BOSS_DEATH], 1);
        // Three rings about (x + 15, y + 31): 20 at 128, 20 at 96, 10 at 64.
        for (size_t i = 0; i < gems.size(); ++i) {
            const ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(gems[i]);
            // The gems are compared in the order they were made, ring by ring. Twenty to a ring
            // are 18 degrees apart and ten are 36 apart: gem 25 is the 6th of the second ring, at
            // 5 * 18 = 90 degrees and radius 96, and gem 42 is at 2 * 36 = 72 degrees and radius
            // 64.
            const int32_t radius = i < 20 ? 128 : i < 40 ? 96 : 64;
            const int32_t angle = i < 40 ? static_cast<int32_t>(i % 20) * 18 : static_cast<int32_t>(i - 40) * 36;
            int32_t px = 0;
            int32_t py = 0;
            polar_offset(&px, &py, 315, STAND_Y + 31, angle, radius);
            EXPECT_EQ(gem->origin_x, px) << i;
            EXPECT_EQ(gem->origin_y, py) << i;
        }
        release_kind(KIND_SCORE_GEM);
        release_kind(KIND_BOSS);
        release_kind(KIND_FLASH_RING);
        release_kind(KIND_EXPLOSION);
        // The player goes too, since each pass of the loop adds its own.
        release_kind(KIND_PLAYER);
        world.step();
    }
    g_opt_score_items = saved;
}

}   // namespace
