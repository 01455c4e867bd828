// Walkers and flippers: spawning only out of view, the start-up wait, the
// step against floors, ceilings and walls, the flip, hits, contact damage,
// the area test and the sprite rows.
#include <gtest/gtest.h>

#include "kinds/gems.h"
#include "kinds/walkers.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/kind_fixture.h"
#include "world/camera.h"
#include "world/effects.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/spawn.h"

namespace {

// A floor along row 10: a standing walker's top is at 256.
constexpr int32_t FLOOR_ROW = 10;
constexpr int32_t STANDING_Y = FLOOR_ROW * 32 - 64;
constexpr int32_t NEVER = 1;    // random value that never meets a 1/40 chance
constexpr int32_t ALWAYS = 0;   // random value that always does

// A walker spawned out of view (where the init accepts it), then put at (x, y).
ActorBody* place_walker(ObjectInit init, int32_t kind, int32_t x, int32_t y, int32_t cell = 0) {
    // The init refuses a spot inside the view, so the walker is made at x 700 and moved
    // afterwards. Its facing was already chosen from there: left when there is no player or the
    // player is further left. A test that needs the other way calls face().
    GameObject* record = spawn_object(700, 0, kind, cell, init);
    if (!record) return nullptr;
    ActorBody* body = object_body<ActorBody>(record);
    body->x = x;
    body->y = y;
    return body;
}

// Facing, input and speed describe the same direction and are set together, so that a step never
// sees them disagree. The speed is 4 px an update, as in a normal walk.
void face(ActorBody* body, int32_t facing) {
    body->facing = facing;
    body->input = facing == FACING_RIGHT ? INPUT_RIGHT : INPUT_LEFT;
    body->vx = facing == FACING_RIGHT ? 4.0 : -4.0;
}

TEST(WalkerSpawn, AcceptedOnlyWhollyOutsideTheViewWithItsFirstState) {
    struct Case {
        uint8_t code;
        ActorFn first_state;
    } const cases[] = {
        {KIND_WALKER_FLOOR, walker_floor_wait},
        {KIND_WALKER_CEILING, walker_ceiling_wait},
        {KIND_FLIPPER_CEILING, flipper_ceiling_wait},
        {KIND_FLIPPER_FLOOR, flipper_floor_wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // The view is 640 px wide, or 20 columns. Column 5 is inside it, while column 21 starts at
        // 21 * 32 = 672 and is wholly outside. A cell index is the column plus the row times the
        // map's 40 columns.
        PlayerWorld world(40, 16);
        world.spawn_player(100, 100);
        set_spawn(5, 3, c.code);
        set_spawn(21, 3, c.code);
        spawn_from_cell(5, 3, 5 + 3 * 40);
        EXPECT_EQ(count_kind(c.code), 0);
        // A refused spawn leaves its code in the map, so a later scan can try the cell again. An
        // accepted one clears the code, which keeps the same cell from producing a second walker.
        EXPECT_EQ(spawn_code(5, 3), c.code);

        spawn_from_cell(21, 3, 21 + 3 * 40);
        GameObject* record = first_of_kind(c.code);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(spawn_code(21, 3), 0);
        EXPECT_EQ(record->draw_layer, 5);
        EXPECT_EQ(record->update_priority, 3);
        const ActorBody* body = object_body<ActorBody>(record);
        EXPECT_EQ(body->state_fn, c.first_state);
        EXPECT_EQ(body->x, 672);
        EXPECT_EQ(body->y, 96);
        EXPECT_EQ(body->w, 64);
        EXPECT_EQ(body->h, 64);
        EXPECT_EQ(body->timer, 30);
        EXPECT_EQ(body->facing, FACING_LEFT);   // toward the player
        EXPECT_EQ(body->vx, -4.0);
    }
}

TEST(WalkerSpawn, WithoutAPlayerFacesLeft) {
    PlayerWorld world(40, 16);
    set_spawn(21, 3, KIND_WALKER_FLOOR);
    spawn_from_cell(21, 3, 21 + 3 * 40);
    GameObject* record = first_of_kind(KIND_WALKER_FLOOR);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(object_body<ActorBody>(record)->facing, FACING_LEFT);
    EXPECT_EQ(object_body<ActorBody>(record)->vx, -4.0);
}

TEST(WalkerSpawn, ACellInViewAtStartComesInOnlyFromAnEdgeStrip) {
    PlayerWorld world(60, 16);
    // With the camera at column 20, column 25 lies at screen x 160, in full view. The scan of the
    // whole view meets the cell, but the init turns it down and the code stays.
    g_scroll_x = 20 * 32;
    world.spawn_player(100, 100);
    set_spawn(25, 8, KIND_WALKER_FLOOR);
    spawn_view();
    EXPECT_EQ(count_kind(KIND_WALKER_FLOOR), 0);
    EXPECT_EQ(spawn_code(25, 8), KIND_WALKER_FLOOR);

    g_scroll_x = 4 * 32;   // column 25 is now the strip right of the view
    spawn_column_right();
    GameObject* record = first_of_kind(KIND_WALKER_FLOOR);
    ASSERT_NE(record, nullptr);
    // Positions are relative to the view: (25 - 4) * 32 = 672.
    EXPECT_EQ(object_body<ActorBody>(record)->x, 672);
    EXPECT_EQ(spawn_code(25, 8), 0);
}

TEST(WalkerWait, WalksFromThe32ndUpdateAndDrawsNoNumberWhileWaiting) {
    PlayerWorld world;
    RandomTable random(NEVER);
    // The floor laid for the player is also the one the walker stands on.
    world.player_on_floor(20, FLOOR_ROW);
    ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 400, STANDING_Y);
    ASSERT_NE(walker, nullptr);
    const int32_t cursor = g_random_cursor;
    // The timer starts at 30 and loses one an update. Reaching 0 does not end the wait by itself;
    // the state changes in the update after that.
    world.steps(30);
    EXPECT_EQ(walker->state_fn, walker_floor_wait);
    EXPECT_EQ(walker->timer, 0);
    world.step();   // the 31st update only switches
    EXPECT_EQ(walker->state_fn, walker_floor_walk);
    EXPECT_EQ(walker->x, 400);
    EXPECT_EQ(g_random_cursor, cursor);
    world.step();
    EXPECT_EQ(walker->x, 396);
    EXPECT_EQ(walker->y, STANDING_Y);
    EXPECT_EQ(g_random_cursor, cursor + 40);   // one chance per walking update, 40 a draw
}

TEST(WalkerStep, FallsFasterUntilTheFloorStopsIt) {
    PlayerWorld world;
    world.fill_row(5, 0, 20, SOLID_TILE);   // top at 160
    ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 300, 0);
    ASSERT_NE(walker, nullptr);
    // The fall grows by 8, 16, 24 and then 30 px a step, and stays at 30. From 78 the next step
    // would give 108, with the bottom row at 171, inside the floor that starts at 160.
    const int32_t expected_y[] = {8, 24, 48, 78};
    for (int32_t y : expected_y) {
        EXPECT_EQ(walker_step(walker, g_fall_table) & PROBE_STOP, 0u);
        EXPECT_EQ(walker->y, y);
    }
    // The next 30 px put the bottom row into the floor: snapped onto it.
    const uint32_t landed = walker_step(walker, g_fall_table);
    EXPECT_NE(landed & PROBE_STOP, 0u);
    EXPECT_EQ(walker->y, 160 - 64);
    // Landing puts the index back to the start of the fall, so a walker that later loses its floor
    // begins again with 8 px and not at full speed.
    EXPECT_EQ(walker->fall_index, FALL_INDEX_FALL);
    // Standing: every step presses 8 px in and is put back.
    EXPECT_NE(walker_step(walker, g_fall_table) & PROBE_STOP, 0u);
    EXPECT_EQ(walker->y, 160 - 64);
}

TEST(WalkerStep, WalksOffALedgeWithoutTurning) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 9, SOLID_TILE);   // ends at x 320
    ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 240, STANDING_Y);
    ASSERT_NE(walker, nullptr);
    face(walker, FACING_RIGHT);
    // Thirty steps of 4 px take it from 240 to 360, past the floor's end at 320. Only walls turn a
    // walker; a missing floor just lets it fall, so the facing stays right.
    for (int i = 0; i < 30; ++i) walker_step(walker, g_fall_table);
    EXPECT_EQ(walker->facing, FACING_RIGHT);
    EXPECT_EQ(walker->x, 360);
    EXPECT_GT(walker->y, STANDING_Y);
}

TEST(WalkerStep, AnimationCyclesThroughEightFrames) {
    PlayerWorld world;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 300, STANDING_Y);
    ASSERT_NE(walker, nullptr);
    // The ninth step shows the wrap: the frames run 1 to 7, then 0, then 1 again.
    for (int i = 1; i <= 9; ++i) {
        walker_step(walker, g_fall_table);
        EXPECT_EQ(walker->anim_frame, i % 8);
    }
}

TEST(WalkerStep, CeilingWalkerBreaksEachBlockItPressesAgainst) {
    PlayerWorld world;
    world.fill_row(2, 0, 20, TILE_BREAKABLE);
    // Row 2 ends at y 96, so the walker's top already touches the blocks. The mirrored table makes
    // the fall go upward, and each step presses it against them.
    ActorBody* walker = place_walker(walker_ceiling_init, KIND_WALKER_CEILING, 64, 96);
    ASSERT_NE(walker, nullptr);
    face(walker, FACING_RIGHT);
    // A step needs a block left to stop it, so three steps use up three blocks. By then the box
    // spans x 76 to 139, which reaches columns 2 to 4 but not column 5 at 160.
    for (int i = 0; i < 3; ++i) {
        const uint32_t result = walker_step(walker, g_fall_table_mirrored);
        EXPECT_NE(result & PROBE_STOP, 0u);
        EXPECT_EQ(walker->y, 96);
    }
    EXPECT_EQ(tile(2, 2), 0);
    EXPECT_EQ(tile(3, 2), 0);
    EXPECT_EQ(tile(4, 2), 0);
    EXPECT_EQ(tile(5, 2), TILE_BREAKABLE);
    EXPECT_EQ(count_kind(KIND_BLOCK_DEBRIS), 3);
}

TEST(WalkerPause, AgainstAWallTurnsAwayAndStaysPut) {
    PlayerWorld world;
    RandomTable random(NEVER);
    world.fill_column(12, 0, FLOOR_ROW - 1, SOLID_TILE);   // wall from x 384
    world.player_on_floor(20, FLOOR_ROW);
    ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 320, STANDING_Y);
    ASSERT_NE(walker, nullptr);
    // The right edge, 320 + 63 = 383, is flush against the wall at 384. Spawned walkers face left
    // here, so it has to be turned toward the wall first.
    face(walker, FACING_RIGHT);
    walker->state_fn = walker_floor_pause;
    // Any frame but 0 would do: it shows that the pause resets the animation.
    walker->anim_frame = 5;
    world.step();
    EXPECT_EQ(walker->x, 320);
    EXPECT_EQ(walker->y, STANDING_Y);
    EXPECT_EQ(walker->facing, FACING_LEFT);
    EXPECT_EQ(walker->vx, -4.0);
    EXPECT_EQ(walker->anim_frame, 0);
    EXPECT_EQ(walker->state_fn, walker_floor_pause);
    // The second update faces away from the wall with free space ahead. It still does not move, so
    // the pause itself holds x and not the wall.
    world.step();
    EXPECT_EQ(walker->x, 320);
}

TEST(WalkerSwitch, WalkAndPauseTakeTurnsOnTheChance) {
    struct Case {
        ActorFn from, to;
        bool ceiling;
    } const cases[] = {
        {walker_floor_walk, walker_floor_pause, false},
        {walker_floor_pause, walker_floor_walk, false},
        {walker_ceiling_walk, walker_ceiling_pause, true},
        {walker_ceiling_pause, walker_ceiling_walk, true},
    };
    for (const Case& c : cases) {
        PlayerWorld world;
        RandomTable random(ALWAYS);
        world.fill_row(2, 0, 20, SOLID_TILE);
        world.player_on_floor(20, FLOOR_ROW);
        // The floor init serves for the ceiling cases too, because the state function set below
        // decides how the walker behaves. Both surfaces are in place, and each start touches its
        // own, so y must not change.
        ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 300, c.ceiling ? 96 : STANDING_Y);
        ASSERT_NE(walker, nullptr);
        walker->state_fn = c.from;
        world.step();
        EXPECT_EQ(walker->state_fn, c.to);
        EXPECT_EQ(walker->y, c.ceiling ? 96 : STANDING_Y);
    }
}

// One chance in 40: of the draws 1 to 40 only the 40th meets it, for the
// walk-pause switch and for the flip alike.
TEST(WalkerSwitch, TheChanceIsOneIn40) {
    for (int32_t value = 1; value <= 40; ++value) {
        SCOPED_TRACE(value);
        RandomTable random(value);
        // A bare body is enough, since these two functions are given all they need. The flipper
        // gets PROBE_STOP because without a stop it would not draw a number at all.
        ActorBody walker{};
        walker.state_fn = walker_floor_walk;
        walker_maybe_switch(&walker, walker_floor_pause);
        EXPECT_EQ(walker.state_fn == walker_floor_pause, value == 40);
        ActorBody flipper{};
        flipper.state_fn = flipper_floor_walk;
        flipper_maybe_flip(&flipper, PROBE_STOP, flipper_ceiling_walk);
        EXPECT_EQ(flipper.state_fn == flipper_ceiling_walk, value == 40);
    }
}

TEST(Flipper, DrawsAChanceOnlyWhenTheStepStops) {
    struct Case {
        const char* what;
        uint8_t floor_code;
        int32_t y;
        bool flips;
        int32_t y_after;
    } const cases[] = {
        {"standing on a solid floor", SOLID_TILE, STANDING_Y, true, STANDING_Y},
        {"on a sinking tile: it sinks and never flips", TILE_SINKING, STANDING_Y, false, STANDING_Y + 1},
        {"in the air", SOLID_TILE, 0, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        RandomTable random(ALWAYS);
        world.fill_row(FLOOR_ROW, 0, 20, c.floor_code);
        // A second floor lies under the tested row, so there is still solid ground below the
        // sinking tiles.
        world.fill_row(15, 0, 20, SOLID_TILE);
        world.spawn_player(20, 0);
        ActorBody* flipper = place_walker(flipper_floor_init, KIND_FLIPPER_FLOOR, 300, c.y);
        ASSERT_NE(flipper, nullptr);
        flipper->state_fn = flipper_floor_walk;
        // The state is called just once, so the index that goes with a sinking tile is set
        // beforehand.
        if (c.floor_code == TILE_SINKING) flipper->fall_index = FALL_INDEX_SINKING;
        const int32_t cursor = g_random_cursor;
        // Called directly and not through an update of the world, so the cursor can move only by
        // what this flipper draws.
        flipper_floor_walk(flipper);
        EXPECT_EQ(flipper->y, c.y_after);
        EXPECT_EQ(flipper->state_fn, c.flips ? flipper_ceiling_walk : flipper_floor_walk);
        EXPECT_EQ(g_random_cursor, cursor + (c.flips ? 40 : 0));   // one draw from the table
    }
}

TEST(Flipper, KeepsItsFallIndexAndDropsOntoTheCeiling) {
    PlayerWorld world;
    RandomTable random(NEVER);
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.fill_row(1, 0, 20, SOLID_TILE);   // ceiling bottom at 64
    ActorBody* flipper = place_walker(flipper_floor_init, KIND_FLIPPER_FLOOR, 300, STANDING_Y);
    ASSERT_NE(flipper, nullptr);
    flipper->state_fn = flipper_floor_walk;
    flipper_floor_walk(flipper);   // stands: fall_index back to 11
    // The switch is made by hand, as NEVER rules out a flip by chance. The fall index is left
    // alone, and the upward fall therefore starts with the 8 px step: 256, 248, 232, 208, 178, and
    // then 30 px at a time.
    flipper->state_fn = flipper_ceiling_walk;
    const int32_t expected_y[] = {STANDING_Y - 8,   STANDING_Y - 24,  STANDING_Y - 48, STANDING_Y - 78,
                                  STANDING_Y - 108, STANDING_Y - 138, STANDING_Y - 168};
    for (int32_t y : expected_y) {
        flipper_ceiling_walk(flipper);
        EXPECT_EQ(flipper->y, y);
    }
    // From 88 a step of 30 would give 58, inside the ceiling that ends at 64, so the flipper is
    // put back to 64.
    flipper_ceiling_walk(flipper);
    EXPECT_EQ(flipper->y, 64);
}

TEST(WalkerHits, TwoShotsInOneUpdateKillItOnceFor200Points) {
    PlayerWorld world(40, 16);
    RandomTable random(NEVER);
    g_opt_score_items = 1;
    world.player_on_floor(20, FLOOR_ROW);
    const int32_t cell = 9 + 4 * 40;
    // The walker remembers the cell it is given. That is how its code gets back into the map when
    // it dies, although no scan took it from there.
    ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 300, STANDING_Y, cell);
    ASSERT_NE(walker, nullptr);
    // Both shots lie within the walker's box, x 300 to 363 and y 256 to 319, so both hit in the
    // same update. The first one to count must end the walker, or score, explosion and gem would
    // double.
    place_player_shot(310, 260, 20, 20);
    place_player_shot(330, 280, 20, 20);
    g_score = 0;
    world.step();
    EXPECT_EQ(count_kind(KIND_WALKER_FLOOR), 0);
    EXPECT_EQ(g_score, 200);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 1);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
    ASSERT_EQ(count_kind(KIND_SCORE_GEM), 1);
    const ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(first_of_kind(KIND_SCORE_GEM));
    // The gem starts 16 px in from the walker's corner on both axes. The walker is still waiting,
    // so x is the 300 it was placed at.
    EXPECT_EQ(gem->origin_x, 316);
    EXPECT_EQ(gem->origin_y, STANDING_Y + 16);
    // The code is back in its cell: the next scan brings a new walker.
    EXPECT_EQ(read_layer_index(g_spawn_layer, cell), KIND_WALKER_FLOOR);
}

TEST(WalkerHits, AKilledWalkerInAnEdgeStripStandsThereAgainAtTheNextScan) {
    PlayerWorld world(40, 16);
    RandomTable random(NEVER);
    g_opt_score_items = 0;
    world.spawn_player(20, 100);
    set_spawn(21, 3, KIND_WALKER_FLOOR);
    spawn_column_right();
    GameObject* record = first_of_kind(KIND_WALKER_FLOOR);
    ASSERT_NE(record, nullptr);
    ActorBody* walker = object_body<ActorBody>(record);
    // The shot goes to wherever the scan put the walker, at x 672 outside the view: hits count
    // there as well.
    place_player_shot(walker->x, walker->y, 8, 8);
    world.step();
    EXPECT_EQ(count_kind(KIND_WALKER_FLOOR), 0);
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 0);   // score items off: no gem
    // The kill put the code back, and the camera has not moved, so the same strip yields a walker
    // again. It goes through the full wait like a new one.
    spawn_column_right();
    record = first_of_kind(KIND_WALKER_FLOOR);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(object_body<ActorBody>(record)->x, 672);
    EXPECT_EQ(object_body<ActorBody>(record)->state_fn, walker_floor_wait);
}

TEST(WalkerContact, HurtsOnlyInsideTheInsetBox) {
    struct Case {
        const char* what;
        // The player counts as 32 px wide and 64 px high, and boxes that share an edge pixel
        // touch. At 281 its right edge is 281 + 31 = 312 and it is hurt; at 280 the edge is 311
        // and it is not.
        int32_t px, py;
        bool hurt;
    } const cases[] = {
        // Walker box 300..363 by 200..263; the contact box 312..355 by 212..255.
        {"right edge on the left inset edge", 312 - 31, 200, true},
        {"right edge in the left band", 311 - 31, 200, false},
        {"left edge on the right inset edge", 355, 200, true},
        {"left edge in the right band", 356, 200, false},
        {"bottom edge on the top inset edge", 320, 212 - 63, true},
        {"bottom edge in the top band", 320, 211 - 63, false},
        {"top edge on the bottom inset edge", 320, 255, true},
        {"top edge in the bottom band", 320, 256, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        ActorBody* player = world.spawn_player(c.px, c.py);
        ASSERT_NE(player, nullptr);
        ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 300, 200);
        ASSERT_NE(walker, nullptr);
        // Only the contact check runs, so neither body moves off the pixel under test. A contact
        // costs 10 of the 100 health points and leaves the walker alive.
        walker_collide(walker);
        EXPECT_EQ(g_player_hp, c.hurt ? 90 : 100);
        EXPECT_EQ(walker->alive, 1);
    }
}

TEST(WalkerArea, LeavesWhenWhollyOutsideTheActiveArea) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool stays;
    } const cases[] = {
        {"left edge on the right limit", 832, 100, true},  {"past the right limit", 833, 100, false},
        {"right edge on the left limit", -288, 100, true}, {"past the left limit", -289, 100, false},
        {"fallen below the map", 100, 673, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        const int32_t cell = 3 + 2 * 21;
        ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, c.x, c.y, cell);
        ASSERT_NE(walker, nullptr);
        world.step();   // still waiting: no motion
        EXPECT_EQ(count_kind(KIND_WALKER_FLOOR), c.stays ? 1 : 0);
        // A walker that leaves gives its code back to the cell, so it can be spawned again later.
        // While it stays the cell is 0, which prevents a double.
        EXPECT_EQ(read_layer_index(g_spawn_layer, cell), c.stays ? 0 : KIND_WALKER_FLOOR);
    }
}

TEST(WalkerDraw, RowByFacingAndSurfaceImageByFrame) {
    struct Case {
        int32_t facing;
        ActorFn state;
        // Eight frames share two images: 0 to 3 use the one at x 512 and 4 to 7 the one at 552.
        int32_t anim;
        // The state gives floor or ceiling and the facing gives the side, which selects one of
        // four rows 40 px high. Floor states use top 294 facing left and 334 facing right; ceiling
        // states use 414 and 374.
        RECT src;
    } const cases[] = {
        {FACING_RIGHT, walker_floor_walk, 0, {512, 334, 552, 374}},
        {FACING_RIGHT, flipper_floor_wait, 4, {552, 334, 592, 374}},
        {FACING_RIGHT, walker_ceiling_pause, 3, {512, 374, 552, 414}},
        {FACING_RIGHT, flipper_ceiling_walk, 7, {552, 374, 592, 414}},
        {FACING_LEFT, walker_floor_pause, 3, {512, 294, 552, 334}},
        {FACING_LEFT, flipper_floor_walk, 5, {552, 294, 592, 334}},
        {FACING_LEFT, walker_ceiling_wait, 0, {512, 414, 552, 454}},
        {FACING_LEFT, flipper_ceiling_wait, 6, {552, 414, 592, 454}},
    };
    PlayerWorld world;
    DrawLog log;
    ActorBody* walker = place_walker(walker_floor_init, KIND_WALKER_FLOOR, 100, 200);
    ASSERT_NE(walker, nullptr);
    // One floor walker runs through all the cases, flipper states included, because the row
    // depends on the state function and not on the kind it was spawned as.
    for (const Case& c : cases) {
        walker->facing = c.facing;
        walker->state_fn = c.state;
        walker->anim_frame = c.anim;
        walker_body_draw(walker);
        const std::vector<DrawnSprite> drawn = log.take();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].src.left, c.src.left);
        EXPECT_EQ(drawn[0].src.top, c.src.top);
        EXPECT_EQ(drawn[0].src.right, c.src.right);
        EXPECT_EQ(drawn[0].src.bottom, c.src.bottom);
        EXPECT_EQ(drawn[0].dest.left, 100);
        // The 40 px image is stretched to the 64 px body: 200 + 64 = 264.
        EXPECT_EQ(drawn[0].dest.bottom, 264);
        EXPECT_EQ(drawn[0].colour, 0xFFFFFFFFu);
    }
}

}   // namespace
