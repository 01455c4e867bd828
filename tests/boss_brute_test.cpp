// The brute: its opening, the charge and where it stops, the choice after the
// shake, the throw and the wait, the leap's debris, hits and the death.
#include <gtest/gtest.h>

#include "host/headless_render.h"
#include "kinds/bosses/boss.h"
#include "kinds/bosses/brute.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "tests/support/render_fixture.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/spawn.h"

namespace {

// Row to height: the spawn test below pins this y as the top of a boss placed two rows above the
// floor row, so a 64 pixel body has its feet on the floor.
constexpr int32_t STAND_Y = standing_y(ARENA_FLOOR_ROW);

// Holds the two helpers that the fixture tests share. The plain TEST cases build their own
// BossWorld instead, because they need a fresh or wider world.
struct Brute : BossArena {
    // The brute as the map spawns it.
    ActorBody* spawn(int32_t x) { return map_spawn_actor_boss(KIND_BOSS_BRUTE, x, STAND_Y); }
    // The live rock; a released one stays listed until the sweep.
    static ProjectileBody* rock() {
        for (GameObject* record : PlayerWorld::all_of(KIND_HELD_ROCK))
            if (record->active) return object_body<ProjectileBody>(record);
        return nullptr;
    }
};

TEST_F(Brute, BothActorBossesSpawnFromTheirCellsEvenOnScreen) {
    for (int32_t code : {KIND_BOSS_BRUTE, KIND_BOSS_GUNNER}) {
        SCOPED_TRACE(code);
        set_spawn(10, ARENA_FLOOR_ROW - 2, static_cast<uint8_t>(code));
        // Cells are numbered row by row in an arena 21 columns wide, so the index is column + row
        // * 21. The record has to remember it as its spawn_cell.
        const int32_t cell = 10 + (ARENA_FLOOR_ROW - 2) * 21;
        spawn_from_cell(10, ARENA_FLOOR_ROW - 2, cell);
        GameObject* record = find_object_by_kind(g_active_head.next, KIND_BOSS);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->spawn_cell, cell);
        EXPECT_EQ(record->draw_layer, 8);
        EXPECT_EQ(record->update_priority, 3);
        const ActorBody* body = object_body<ActorBody>(record);
        // Column 10 times the 32 pixel tile gives 320.
        EXPECT_EQ(body->x, 320);
        EXPECT_EQ(body->y, STAND_Y);
        EXPECT_EQ(body->hp, 1000);
        EXPECT_EQ(body->timer, 90);
        // The map cell reads 0 once its boss has spawned, so the same cell does not hold a second
        // one.
        EXPECT_EQ(spawn_code(10, ARENA_FLOOR_ROW - 2), 0);
        // The release alone leaves the record listed. The step sweeps it, so that the second pass
        // of the loop finds the gunner and not the brute of the first.
        release_kind(KIND_BOSS);
        world.step();
    }
}

// The timeline in updates: 90 for the entry, then 101 for the idle, whose timer of 100 has to run
// out before the update that changes state. The rock appears in that same update, the 191st.
TEST_F(Brute, OpensWithTheEntryAndTheIdleThenPicksUpARock) {
    add_player(64);
    ActorBody* brute = spawn(400);
    ASSERT_NE(brute, nullptr);
    EXPECT_EQ(player->state_fn, player_frozen);
    world.step();
    EXPECT_EQ(g_boss_hp, 1000);
    // The centre is the left edge plus half the 32 pixel width: 400 + 16.
    EXPECT_EQ(g_boss_center_x, 416);
    world.steps(89);
    EXPECT_EQ(brute->state_fn, boss_brute_idle);
    EXPECT_EQ(player->state_fn, player_normal);
    world.steps(100);
    EXPECT_EQ(brute->state_fn, boss_brute_idle);
    EXPECT_EQ(rock(), nullptr);
    world.step();
    EXPECT_EQ(brute->state_fn, boss_brute_hold);
    ASSERT_NE(rock(), nullptr);
    EXPECT_EQ(brute->facing, FACING_LEFT);
    // The rock's place is checked one update after the pick-up: 50 pixels to the left of the
    // brute, the side it faces, and 8 above its top.
    world.step();
    EXPECT_EQ(rock()->x, 400 - 50);
    EXPECT_EQ(rock()->y, STAND_Y - 8);
}

TEST(BruteCharge, StopsOverThePlayerOrAtAWall) {
    struct Case {
        const char* what;
        int32_t brute_x, player_x;
        bool wall;
        // The target is player x + 15. From the left, 400 gives 415 and a stop at 398 to 409; from
        // the right, 100 gives 115 and a stop at 151 to 162. Twelve positions are allowed because
        // the charge covers several pixels an update. The wall in column 15 starts at 480, and 480
        // - 32 leaves exactly 448, well short of the player at 600.
        int32_t lowest, highest;   // the stopping x lies in this range
    } const cases[] = {
        {"from the left", 100, 400, false, 398, 398 + 11},
        {"from the right", 500, 100, false, 162 - 11, 162},
        {"into a wall", 100, 600, true, 448, 448},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossWorld w;
        w.fill_row(ARENA_FLOOR_ROW, 0, 20, SOLID_TILE);
        if (c.wall) w.fill_column(15, 0, ARENA_FLOOR_ROW, SOLID_TILE);
        ActorBody* p = w.spawn_player(c.player_x, STAND_Y);
        w.step();
        ActorBody* brute = map_spawn_actor_boss(KIND_BOSS_BRUTE, c.brute_x, STAND_Y);
        // The aim comes first because the charge runs toward the stored target, which this call
        // puts into `input`.
        boss_brute_aim_charge(brute);
        EXPECT_EQ(static_cast<int32_t>(brute->input), p->x + 15);
        brute->state_fn = boss_brute_charge;
        int updates = 0;
        // The state function is called directly, so the player and the rest of the world stand
        // still. The cap of 100 makes a charge that does not stop fail the checks below instead of
        // hanging the run.
        while (brute->state_fn == boss_brute_charge && updates < 100) {
            boss_brute_charge(brute);
            ++updates;
        }
        EXPECT_EQ(brute->state_fn, boss_brute_shake_rock);
        EXPECT_EQ(brute->timer, 20);
        EXPECT_GE(brute->x, c.lowest);
        EXPECT_LE(brute->x, c.highest);
    }
}

// The first draw decides the throw. A second is taken for the leap only with a player present and
// a distance of 201 to 500 either way, so `taken` shows whether the range check came before the
// draw. At 200 the queued second 0 stays unused.
TEST(BruteChoice, AfterTheShakeItThrowsLeapsOrHoldsByDistanceAndChance) {
    struct Case {
        const char* what;
        bool player;
        int32_t distance;   // x - player x + 30
        std::initializer_list<int32_t> draws;
        ActorFn state;
        int32_t taken;
    } const cases[] = {
        {"throw on 0 in 6", true, 300, {0}, boss_brute_wind_up, 1},
        {"no player: hold", false, 300, {1}, boss_brute_hold, 1},
        {"d 200: no leap", true, 200, {1, 0}, boss_brute_hold, 1},
        {"d 201: leap", true, 201, {1, 0}, boss_brute_crouch, 2},
        {"d 500: leap", true, 500, {1, 0}, boss_brute_crouch, 2},
        {"d 501: no leap", true, 501, {1, 0}, boss_brute_hold, 1},
        {"d 300, chance fails", true, 300, {1, 3}, boss_brute_hold, 2},
        {"player to the right", true, -300, {1, 0}, boss_brute_crouch, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossWorld w;
        w.fill_row(ARENA_FLOOR_ROW, 0, 20, SOLID_TILE);
        // The player stands at the side that leaves room for the brute: distance 300 puts it at 40
        // + 300 - 30 = 310, and -300 puts it at 600 - 300 - 30 = 270.
        const int32_t player_x = c.distance > 0 ? 40 : 600;
        if (c.player) w.spawn_player(player_x, STAND_Y);
        const int32_t brute_x = player_x + c.distance - 30;
        ActorBody* brute = map_spawn_actor_boss(KIND_BOSS_BRUTE, brute_x, STAND_Y);
        boss_brute_spawn_rock(brute);
        brute->state_fn = boss_brute_shake_rock;
        // With the timer at 0 a single call reaches the choice.
        brute->timer = 0;
        w.queue_random(c.draws);
        // Read after the rock is made and the draws are queued, so that the count covers the
        // shake's own draws.
        const int32_t from = g_random_cursor;
        boss_brute_shake_rock(brute);
        EXPECT_EQ(draws_since(from), c.taken);
        EXPECT_EQ(brute->state_fn, c.state);
        const bool holds = c.state == boss_brute_hold;
        // The throw and the leap give up the rock, while going back to the hold keeps it. The
        // timer tells the same two outcomes apart: 50 for the hold, 10 for the wind-up or the
        // crouch.
        EXPECT_EQ(count_active(KIND_HELD_ROCK), holds ? 1 : 0);
        EXPECT_EQ(brute->timer, holds ? 50 : 10);
    }
}

// A timer of 20 gives 21 updates, since the one that finds it at 0 still runs and makes the
// choice. No rock is made beforehand, so the heights below also need the shake to provide one.
TEST_F(Brute, TheShakeLiftsAndLowersTheRockForTwentyOneUpdates) {
    add_player(64);
    ActorBody* brute = spawn(400);
    brute->state_fn = boss_brute_shake_rock;
    brute->timer = 20;
    int updates = 0;
    int sounds = 0;
    std::vector<int32_t> heights;
    while (brute->state_fn == boss_brute_shake_rock && updates < 50) {
        // Cleared before each update, so that a request left from the previous one is not counted
        // twice.
        sound_clear_requests();
        boss_brute_shake_rock(brute);
        ++updates;
        sounds += g_sound_requests[SOUND_BOSS_ACTION];
        ProjectileBody* r = rock();
        // The last update may choose the throw or the leap, as its draws are not queued here, and
        // then there is no rock left to measure.
        if (r) heights.push_back(r->y - brute->y);
    }
    EXPECT_EQ(updates, 21);
    EXPECT_EQ(sounds, 10);   // odd t: 19, 17, .., 1
    // Must stop the test when it fails, because the indexing below would read past the end of the
    // vector.
    ASSERT_GE(heights.size(), 5u);
    // t = 20 (outside the cycle) reads as 0; then 19, 18, 17, 16.
    EXPECT_EQ(heights[0], -8);
    EXPECT_EQ(heights[1], 16);
    EXPECT_EQ(heights[2], 16);
    EXPECT_EQ(heights[3], -8);
    EXPECT_EQ(heights[4], -8);
}

TEST_F(Brute, TheThrowMakesThirtyPiecesAndTheWaitOutlastsThemAll) {
    add_player(40);
    ActorBody* brute = spawn(400);
    brute->state_fn = boss_brute_throw;
    brute->timer = 30;
    int updates = 0;
    while (brute->state_fn == boss_brute_throw && updates < 100) {
        world.step();
        ++updates;
    }
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(count_active(KIND_ARC_DEBRIS), 30);
    // Added once the throw is over, as a piece sure to outlast the thirty. It falls 8 pixels an
    // update: after 114 updates it is at 512, and the 115th takes it past.
    spawn_falling_debris(600, -400, KIND_ARC_DEBRIS, FACING_LEFT);
    int gone_at = -1;
    while (brute->state_fn == boss_brute_wait_debris && updates < 400) {
        world.step();
        ++updates;
        // Looks at the whole list and not just at active records, so a piece that has ended but is
        // still listed counts as present. `updates` runs on from the throw, hence the 30 in the
        // sums below.
        if (gone_at < 0 && PlayerWorld::all_of(KIND_ARC_DEBRIS).empty()) gone_at = updates;
    }
    EXPECT_EQ(brute->state_fn, boss_brute_hold);
    // The falling piece from y -400 passes 512 in its 115th update; the wait
    // ends in the update after the last piece went.
    EXPECT_EQ(gone_at, 30 + 115);
    EXPECT_EQ(updates, gone_at + 1);
}

// The draw sets the speed and the facing its sign: 9 to the right gives 20, 0 to the left gives
// -2, and both 7 and 8 give a piece that goes straight up and down.
TEST_F(Brute, ArcingDebrisFliesTheHighJumpAtItsSpeed) {
    struct Case {
        int32_t draw, facing, vx;
    } const cases[] = {{7, FACING_RIGHT, 0}, {8, FACING_LEFT, 0}, {9, FACING_RIGHT, 20}, {0, FACING_LEFT, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        // Queued before the spawn, which is where the draw is taken.
        world.queue_random({c.draw});
        spawn_arc_debris(300, 400, KIND_ARC_DEBRIS, c.facing);
        GameObject* record = PlayerWorld::all_of(KIND_ARC_DEBRIS).back();
        ProjectileBody* piece = object_body<ProjectileBody>(record);
        EXPECT_EQ(piece->vx, c.vx);
        int32_t top = 400;
        // The high jump rises for 18 updates and hovers for 5, so 23 moves take in the whole climb
        // of 270. Sideways the piece moves in each of them: at speed 20 it ends at 300 + 460 =
        // 760.
        for (int i = 0; i < 23; ++i) {
            arc_debris_move(piece);
            top = std::min(top, piece->y);
        }
        EXPECT_EQ(top, 400 - 270);
        EXPECT_EQ(piece->x, 300 + 23 * c.vx);
        release_kind(KIND_ARC_DEBRIS);
        world.step();
    }
}

// One update takes the piece from 505 to 513, past the limit of 512. Unshot it vanishes without
// explosion or score; with a shot waiting at 513 the hit must still count, for 100 points.
TEST_F(Brute, DebrisShotAsItPassesTheBottomStillExplodes) {
    for (bool shot : {false, true}) {
        SCOPED_TRACE(shot);
        spawn_falling_debris(300, 505, KIND_ARC_DEBRIS, FACING_LEFT);
        if (shot) place_player_shot(300, 513, 16, 16);
        const int32_t score = g_score;
        world.step();
        EXPECT_EQ(count_active(KIND_ARC_DEBRIS), 0);
        EXPECT_EQ(count_active(KIND_EXPLOSION), shot ? 1 : 0);
        EXPECT_EQ(g_score - score, shot ? 100 : 0);
        release_kind(KIND_PLAYER_SHOT);
        release_kind(KIND_EXPLOSION);
        world.step();
    }
}

TEST(BruteLeap, DropsDebrisEveryThirdUpdateUntilItLands) {
    // Sixty columns, 1920 pixels, leave the leap room to land before it meets a side of the world.
    BossWorld world(60, 16);
    world.fill_row(ARENA_FLOOR_ROW, 0, 59, SOLID_TILE);
    world.spawn_player(40, STAND_Y);
    ActorBody* brute = map_spawn_actor_boss(KIND_BOSS_BRUTE, 1200, STAND_Y);
    brute->state_fn = boss_brute_crouch;
    brute->timer = 10;
    // Eleven calls for a timer of 10: the last one finds it at 0 and starts the leap.
    for (int i = 0; i < 11; ++i) boss_brute_crouch(brute);
    ASSERT_EQ(brute->state_fn, boss_brute_leap);
    EXPECT_EQ(brute->vx, -16.0);
    int updates = 0;
    while (brute->state_fn == boss_brute_leap && updates < 100) {
        boss_brute_leap(brute);
        ++updates;
    }
    EXPECT_EQ(brute->state_fn, boss_brute_wait_debris);
    EXPECT_EQ(brute->y, STAND_Y);
    // The landing update moves sideways too, unlike the landing of a knockback, so all updates
    // count.
    EXPECT_EQ(brute->x, 1200 - 16 * updates);
    // A piece falls in the first update and in every third after it, which is the count divided by
    // 3 and rounded up: 4 updates give 2 pieces, 7 give 3. Nothing updates the debris here, so all
    // of it is still there to count.
    EXPECT_EQ(count_active(KIND_ARC_DEBRIS), (updates + 2) / 3);
}

// Two shots over the body cost one hit of 50 HP. The brute passes through the knockback to the
// state kept in `move_fn`, the recovery, and from there back to the hold.
TEST_F(Brute, AHitDropsTheRockAndEndsInARedRecovery) {
    add_player(64);
    ActorBody* brute = spawn(400);
    boss_brute_pick_up_rock(brute);
    place_player_shot(400, STAND_Y + 10, 16, 16);
    place_player_shot(410, STAND_Y + 20, 16, 16);
    boss_brute_hold(brute);
    EXPECT_EQ(brute->hp, 950);
    EXPECT_EQ(brute->state_fn, boss_brute_hitstun);
    EXPECT_EQ(brute->move_fn, boss_brute_recover);
    EXPECT_EQ(brute->timer, 20);
    EXPECT_EQ(rock(), nullptr);
    // No damage step while knocked back: the shots stay over it.
    int updates = 0;
    while (brute->state_fn == boss_brute_hitstun && updates < 100) {
        // The brute moves with each knockback update, so the shot is replaced at its new place to
        // keep one over it throughout.
        release_kind(KIND_PLAYER_SHOT);
        place_player_shot(brute->x, brute->y + 10, 16, 16);
        boss_brute_hitstun(brute);
        ++updates;
    }
    EXPECT_EQ(brute->hp, 950);
    EXPECT_EQ(brute->state_fn, boss_brute_recover);
    // Taken away so that the recovery's length is measured without a shot over the body.
    release_kind(KIND_PLAYER_SHOT);
    updates = 0;
    while (brute->state_fn == boss_brute_recover && updates < 100) {
        boss_brute_recover(brute);
        ++updates;
    }
    EXPECT_EQ(updates, 21);
    EXPECT_EQ(brute->state_fn, boss_brute_hold);
    // The first rock was lost to the hit, so this is a new one.
    EXPECT_NE(rock(), nullptr);
}

TEST_F(Brute, DyingClearsItsRockAndDebrisAndEndsTheRecord) {
    add_player(64);
    ActorBody* brute = spawn(400);
    boss_brute_pick_up_rock(brute);
    spawn_falling_debris(300, 0, KIND_ARC_DEBRIS, FACING_LEFT);
    // Exactly one hit's worth of HP, so the shot found by the charge's damage step kills.
    brute->hp = 50;
    place_player_shot(400, STAND_Y + 10, 16, 16);
    boss_brute_charge(brute);
    EXPECT_EQ(brute->state_fn, boss_brute_dying);
    EXPECT_EQ(player->state_fn, player_after_boss);
    release_kind(KIND_PLAYER_SHOT);
    // The dying state clears the rock and the debris in its first update and keeps them cleared.
    // It lasts 180 updates: after 179 the boss is still listed as active, and the next step ends
    // it.
    for (int i = 0; i < 179; ++i) {
        world.step();
        EXPECT_EQ(count_active(KIND_HELD_ROCK) + count_active(KIND_ARC_DEBRIS), 0);
    }
    EXPECT_EQ(count_active(KIND_BOSS), 1);
    world.step();
    EXPECT_EQ(count_active(KIND_BOSS), 0);
    EXPECT_EQ(g_boss_hp, 0);
}

TEST_F(Brute, DrawnRedOnlyWhileKnockedBackOrRecoveringWithItsMarkerBelow) {
    TestDevice device;
    // The draw code uses the global device, so it is set for this test and must be put back to
    // null before `device` goes out of scope.
    g_device = device.get();
    ActorBody* brute = spawn(300);
    struct Case {
        ActorFn state;
        uint32_t colour;
    } const cases[] = {
        {boss_brute_hold, 0xFFFFFFFFu},
        {boss_brute_hitstun, 0xFFFF0000u},
        {boss_brute_recover, 0xFFFF0000u},
        {boss_brute_charge, 0xFFFFFFFFu},
    };
    // The draw log is a global switch as well, turned off again at the end and emptied before each
    // case.
    headless_render_log_draws(true);
    for (const Case& c : cases) {
        brute->state_fn = c.state;
        headless_render_clear_draws();
        boss_brute_draw_body(brute);
        const std::vector<HeadlessDraw> draws = headless_render_draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].screen[0].diffuse, c.colour);
        EXPECT_EQ(draws[0].screen[0].x, 300.0f);
        // The body is drawn first and the marker second. The marker is 44 wide and centred under
        // the body: 300 + 16 - 22 = 294.
        EXPECT_EQ(draws[1].screen[0].x, 316.0f - 22.0f);
        EXPECT_EQ(draws[1].screen[0].y, 420.0f);
    }
    headless_render_log_draws(false);
    g_device = nullptr;
}

}   // namespace
