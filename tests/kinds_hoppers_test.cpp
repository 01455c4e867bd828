// Hoppers and the riser: the endless bounce with its tile effects, and the
// riser's way up through its column, its jump, crouch and leap.
#include <gtest/gtest.h>

#include "kinds/hoppers.h"
#include "platform/sound.h"
#include "tests/support/kind_fixture.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/spawn.h"

namespace {

// Runs the table's spawn function for the code and then looks the object up by kind, so the result
// is null when the spawn was refused. The tests assert on it before they read a field.
ActorBody* spawn_kind(int32_t code, int32_t x, int32_t y, int32_t cell = 0) {
    g_spawn_table[code](x, y, code, cell);
    GameObject* record = only_of_kind(code);
    return record ? object_body<ActorBody>(record) : nullptr;
}

// --- Hoppers ---------------------------------------------------------------

constexpr int32_t GROUND = 14;   // ground top at y 448; a hopper stands at y 320

TEST(Hopper, BouncesEightyOnePixelsHighFromEveryLanding) {
    KindWorld world(40, 16);
    world.fill_row(GROUND, 0, 39, SOLID_TILE);
    world.bare_player(900, 100);
    // The height is 448 - 128 = 320, so the feet already touch the ground top. Column 22 lies
    // outside the view, where a hopper is accepted.
    ActorBody* hopper = spawn_kind(KIND_HOPPER_A, 704, GROUND * 32 - 128);
    ASSERT_NE(hopper, nullptr);
    EXPECT_EQ(hopper->vx, 4.0);
    world.update();   // lands at once and starts its jump
    EXPECT_EQ(hopper->y, 320);
    EXPECT_EQ(hopper->fall_index, 0);
    // The steps are 30, 24, 16, 8, 2 and 1 pixels, 81 in sum, so the top of the bounce is at 320 -
    // 81 = 239.
    const int32_t rise[] = {290, 266, 250, 242, 240, 239};
    for (int32_t y : rise) {
        world.update();
        EXPECT_EQ(hopper->y, y);
    }
    // A fall index back at 0 marks the start of the next jump, so the loop ends once the hopper
    // has come down and bounced again. The limit of 30 stops the test from hanging if it does not
    // land.
    int updates = 0;
    do {
        world.update();
        ++updates;
    } while (hopper->fall_index != 0 && updates < 30);
    EXPECT_EQ(hopper->y, 320);   // back on the ground and away again
    // Seven updates came before the counted ones: the landing and six of the rise. It moves 4
    // pixels sideways in all of them, the landing update included.
    EXPECT_EQ(hopper->x, 704 + 4 * (7 + updates));
}

TEST(Hopper, TileEffectsUnderAndAboveIt) {
    // A sinking floor holds it sinking; a breakable block above breaks.
    {
        SCOPED_TRACE("sinking");
        KindWorld world(40, 16);
        world.fill_row(GROUND, 0, 39, TILE_SINKING);
        world.bare_player(900, 100);
        ActorBody* hopper = spawn_kind(KIND_HOPPER_B, 704, GROUND * 32 - 128);
        ASSERT_NE(hopper, nullptr);
        world.update();
        // Read after the first update, so that only the later change counts: one pixel down per
        // update in place of a bounce.
        const int32_t y0 = hopper->y;
        for (int n = 1; n <= 5; ++n) {
            world.update();
            EXPECT_EQ(hopper->y, y0 + n);
        }
    }
    {
        SCOPED_TRACE("breakable");
        KindWorld world(40, 16);
        world.fill_row(GROUND, 0, 39, SOLID_TILE);
        world.fill_row(GROUND - 6, 0, 39, TILE_BREAKABLE);   // 64 px over its head
        world.bare_player(900, 100);
        ActorBody* hopper = spawn_kind(KIND_HOPPER_A, 704, GROUND * 32 - 128);
        ASSERT_NE(hopper, nullptr);
        world.updates(3);   // lands, rises 30, strikes the row with its next 24
        // At 4 pixels per update x is now 716, so the top-left corner lies in column 22, which
        // spans 704 to 735.
        EXPECT_EQ(tile(22, GROUND - 6), 0);
        EXPECT_EQ(tile(23, GROUND - 6), TILE_BREAKABLE);   // one block per strike
        // Row 8 ends at y 288. The first step reached 290 and a full second one would give 266,
        // inside the row, so the head is set flush against its lower edge.
        EXPECT_EQ(hopper->y, 288);
        EXPECT_EQ(count_kind(KIND_BLOCK_DEBRIS), 1);
    }
}

TEST(Hopper, TurnsAtAWall) {
    KindWorld world(40, 16);
    world.fill_row(GROUND, 0, 39, SOLID_TILE);
    // The wall reaches from the top of the map down to the ground, so no bounce can carry the
    // hopper over it.
    for (int32_t r = 0; r < GROUND; ++r) set_tile(26, r, SOLID_TILE);   // wall at x 832
    world.bare_player(900, 100);
    ActorBody* hopper = spawn_kind(KIND_HOPPER_A, 704, GROUND * 32 - 128);
    ASSERT_NE(hopper, nullptr);
    // Ten updates move x to 744 at most, well short of 832, so the turn has to come from the right
    // edge of the box and not from x.
    world.updates(10);
    EXPECT_EQ(hopper->vx, -4.0);
    EXPECT_EQ(hopper->facing, FACING_LEFT);
    EXPECT_LE(hopper->x + hopper->w, 832);
}

TEST(Hopper, OneHitKillsItAndItsCodeGoesBack) {
    KindWorld world(40, 16);
    world.bare_player(100, 100);
    world.fill_row(GROUND, 0, 39, SOLID_TILE);
    set_spawn(22, 10, KIND_HOPPER_A);
    // The last argument is the cell's index in a map 40 wide: row times width plus column. The
    // code goes back to that cell at the end.
    spawn_from_cell(22, 10, 22 + 10 * 40);
    GameObject* record = only_of_kind(KIND_HOPPER_A);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(spawn_code(22, 10), 0);
    world.update();
    ActorBody* hopper = object_body<ActorBody>(record);
    place_player_shot(hopper->x, hopper->y, 2, 2);
    // Both shots overlap the hopper in the same update. Each scores 100, which makes 200, but the
    // death happens once: one gem and one explosion.
    place_player_shot(hopper->x, hopper->y, 2, 2);
    world.update();
    const std::vector<std::pair<int32_t, int32_t>> gems = {{hopper->x + 16, hopper->y + 32}};
    EXPECT_EQ(gem_drops(), gems);
    EXPECT_EQ(count_kind(KIND_HOPPER_A), 0);
    EXPECT_EQ(g_score, 200);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 1);
    EXPECT_EQ(spawn_code(22, 10), KIND_HOPPER_A);
}

// --- Riser -----------------------------------------------------------------

// A map taller than the view so that the riser's start point lies in it.
constexpr int32_t MAP_W = 21, MAP_H = 26;

// Passes y 0 because the start height does not come from the cell: the tests expect the riser at
// 660 all the same.
ActorBody* spawn_riser_at(int32_t column) { return spawn_kind(KIND_RISER, column * 32, 0); }

TEST(Riser, WaitsTenUpdatesThenRisesWithASound) {
    KindWorld world(MAP_W, MAP_H);
    world.bare_player(100, 100);
    for (int32_t r = 0; r < MAP_H; ++r) world.fill_row(r, 10, 11, SOLID_TILE);
    ActorBody* riser = spawn_riser_at(10);
    ASSERT_NE(riser, nullptr);
    EXPECT_EQ(riser->y, 660);
    place_player_shot(320, 660, 64, 128);   // no hits while it waits
    // Ten updates pass in the waiting state. The eleventh switches to rising and asks for the
    // sound but does not move yet, so y is still 660 below.
    for (int n = 1; n <= 10; ++n) {
        world.update();
        ASSERT_EQ(riser->state_fn, riser_wait);
        ASSERT_FALSE(sound_requested(SOUND_RISE, SOUND_MODE_RESTART));
    }
    world.update();
    EXPECT_EQ(riser->state_fn, riser_rise);
    EXPECT_TRUE(sound_requested(SOUND_RISE, SOUND_MODE_RESTART));
    // The shot lay over the whole body for all eleven updates, so a score of 0 shows that it took
    // no hit.
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(riser->y, 660);
}

TEST(Riser, ASolidColumnAboveTheScreenHidesItUntilItIsReleased) {
    // The camera stands five rows down, so the column goes on above the view.
    KindWorld world(MAP_W, 32);
    g_scroll_y = 160;
    world.bare_player(100, 100);
    for (int32_t r = 0; r < 32; ++r) world.fill_row(r, 10, 11, SOLID_TILE);
    set_spawn(10, 10, KIND_RISER);
    spawn_from_cell(10, 10, 10 + 10 * MAP_W);
    GameObject* record = only_of_kind(KIND_RISER);
    ASSERT_NE(record, nullptr);
    ActorBody* riser = object_body<ActorBody>(record);
    // Ten updates of waiting and the one that switches state. From here on each update is one step
    // of 30 pixels.
    world.updates(11);
    int rises = 0;
    while (count_kind(KIND_RISER) == 1 && rises < 100) {
        ASSERT_EQ(riser->state_fn, riser_rise);
        world.update();
        ++rises;
    }
    // 660 - 30n + 128 < -32 first at n = 28.
    EXPECT_EQ(rises, 28);
    EXPECT_EQ(spawn_code(10, 10), KIND_RISER);
}

TEST(Riser, OpenAirAtTheStartPointJumpsOutThere) {
    // The short map ends above the start point: what lies outside reads empty.
    KindWorld world(21, 16);
    world.bare_player(100, 100);
    ActorBody* riser = spawn_riser_at(10);
    ASSERT_NE(riser, nullptr);
    // Ten updates wait, the eleventh switches to rising, and the twelfth finds open air at once
    // and switches to the jump without moving.
    world.updates(12);
    EXPECT_EQ(riser->state_fn, riser_jump_out);
    EXPECT_EQ(riser->y, 660);
    EXPECT_EQ(riser->fall_index, 0);
}

TEST(Riser, ComesUpThroughTheGroundCrouchesAndLeapsAtThePlayer) {
    struct Case {
        int32_t player_x;
        double vx;
        int32_t facing;
    } const cases[] = {{100, -8.0, FACING_LEFT}, {320, 8.0, FACING_RIGHT}, {500, 8.0, FACING_RIGHT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        KindWorld world(MAP_W, MAP_H);
        world.bare_player(c.player_x, 100);
        for (int32_t r = 12; r < MAP_H; ++r) world.fill_row(r, 0, MAP_W - 1, SOLID_TILE);   // ground top at y 384
        ActorBody* riser = spawn_riser_at(10);
        ASSERT_NE(riser, nullptr);
        int n = 0;
        // The fourteenth step is the first to clear the ground: the bottom edge is then at 788 -
        // 14 * 30 = 368, above 384.
        while (riser->state_fn != riser_jump_out && n < 40) {
            world.update();
            ++n;
        }
        ASSERT_EQ(riser->state_fn, riser_jump_out);
        EXPECT_LE(riser->y + riser->h, 384);   // wholly above the ground
        // With the player at 320 the sum is 336, not beyond 352, so it faces left here. The leap
        // below goes right for the same player, so the direction is chosen afresh there.
        EXPECT_EQ(riser->facing, c.player_x + 16 > 320 + 32 ? FACING_RIGHT : FACING_LEFT);
        // The count runs on from the loop above, so 100 limits both stages together.
        while (riser->state_fn == riser_jump_out && n < 100) {
            world.update();
            ++n;
        }
        ASSERT_EQ(riser->state_fn, riser_crouch);
        EXPECT_EQ(riser->y, 384 - 128);
        // The crouch lasts 39 more updates without any movement, and the 40th starts the leap.
        for (int k = 1; k < 40; ++k) {
            world.update();
            ASSERT_EQ(riser->state_fn, riser_crouch);
            ASSERT_EQ(riser->y, 384 - 128);
        }
        world.update();
        ASSERT_EQ(riser->state_fn, riser_leap);
        EXPECT_EQ(riser->vx, c.vx);
        EXPECT_EQ(riser->facing, c.facing);
        // Through the ground and out of the screen.
        int leaps = 0;
        bool dropped_away = false;
        while (count_kind(KIND_RISER) == 1 && leaps < 60) {
            world.update();
            ++leaps;
            // Overwritten on each pass, so the value left over is the one read after the update
            // that removed the riser.
            dropped_away = sound_requested(SOUND_DROP_AWAY, SOUND_MODE_RESTART);
        }
        EXPECT_EQ(count_kind(KIND_RISER), 0);
        EXPECT_TRUE(dropped_away);
    }
}

TEST(Riser, ShotWhileRisingItExplodes) {
    KindWorld world(MAP_W, MAP_H);
    world.bare_player(100, 100);
    for (int32_t r = 0; r < MAP_H; ++r) world.fill_row(r, 10, 11, SOLID_TILE);
    ActorBody* riser = spawn_riser_at(10);
    ASSERT_NE(riser, nullptr);
    world.updates(12);
    // The riser climbs 30 per update, so the shot stands where its top will be after the next
    // step.
    place_player_shot(riser->x, riser->y - 30, 2, 2);
    world.update();
    EXPECT_EQ(count_kind(KIND_RISER), 0);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 1);
    EXPECT_EQ(g_score, 100);
}

}   // namespace
