// Platforms and carrying the player: the catch box, jumping off, knock-back
// recovery, camera requests, walls, and the path, sinking and elevator movers.
#include <gtest/gtest.h>

#include "kinds/platforms.h"
#include "tests/support/player_fixture.h"
#include "world/camera.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

// Spawns a platform off screen (where the init accepts it) and moves it to (x, y).
PlatformBody* place_platform(int32_t kind, ObjectInit init, int32_t x, int32_t y, int32_t cell = 0) {
    // The spawn point x 700 is only there to get past the init. Velocity and mover stay as the
    // init set them, and just the position is replaced afterwards.
    GameObject* record = spawn_object(700, 0, kind, cell, init);
    if (!record) return nullptr;
    PlatformBody* body = object_body<PlatformBody>(record);
    body->x = x;
    body->y = y;
    return body;
}

// A player standing on the platform top at y, before the update's steps.
ActorBody* player_on(PlayerWorld& world, int32_t x, int32_t y) { return world.spawn_player(x, y - 64); }
// The same player after its own step of the update, 8 px into the platform,
// as the platform's carry finds it.
ActorBody* player_sunk_into(PlayerWorld& world, int32_t x, int32_t y) { return world.spawn_player(x, y - 64 + 8); }

// The catch box is deeper than the platform: feet at 200 to 247 are caught although the platform
// is only 32 px high. Horizontally, an overlap of one column is enough.
TEST(CarryPlayer, CatchesFeetFromTheTopRowTo47PixelsBelowIt) {
    struct Case {
        const char* what;
        int32_t px, feet;
        int expected;
    };
    // Platform (200, 200) 128 by 32: columns 200..327.
    const Case cases[] = {
        {"feet one row above the top", 240, 199, 0},
        {"feet on the top row", 240, 200, 1},
        {"feet 47 below the top", 240, 247, 1},
        {"feet 48 below the top", 240, 248, 0},
        {"right edge on the left column", 200 - 31, 210, 1},
        {"right edge left of the platform", 200 - 32, 210, 0},
        {"left edge on the right column", 327, 210, 1},
        {"left edge right of the platform", 328, 210, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        // Feet means the player's lowest row. The player is 64 px high, so its y is feet - 63.
        ActorBody* player = world.spawn_player(c.px, c.feet - 63);
        ASSERT_NE(player, nullptr);
        // Both values are set beforehand so that a catch has something to overwrite and a miss can
        // be seen to leave the fall index alone.
        player->fall_index = 3;
        g_double_jump_ready = 1;
        EXPECT_EQ(carry_player(200, 200, 0, 0, 128, 32), c.expected);
        if (c.expected) {
            // A caught player is put at y 136, with its feet on row 199, one row above the catch
            // box. It stays on the platform only because its own fall step brings it back into the
            // box before the next carry.
            EXPECT_EQ(player->y, 200 - 64);
            EXPECT_EQ(player->fall_index, FALL_INDEX_FALL);
            EXPECT_EQ(g_double_jump_ready, 0);
        } else {
            EXPECT_EQ(player->y, c.feet - 63);
            EXPECT_EQ(player->fall_index, 3);
        }
    }
}

// The box covers the whole 640 by 480 view, so the result 0 can only come from there being no
// player, not from a miss.
TEST(CarryPlayer, NoPlayerCarriesNothing) {
    PlayerWorld world;
    EXPECT_EQ(carry_player(0, 0, 2, 2, 640, 480), 0);
}

TEST(CarryPlayer, JumpLeavesThePlatformWithTheAirJumpReady) {
    PlayerWorld world;
    ActorBody* player = player_sunk_into(world, 240, 200);
    player->input = INPUT_JUMP | INPUT_RIGHT;
    // The flag starts at 0 so that the 1 below must come from the call. An ordinary catch does the
    // opposite and clears it.
    g_double_jump_ready = 0;
    // A jump gives the same result as a miss, so the caller sees no rider. Only the jump bit is
    // taken out of the input; the direction bit stays.
    EXPECT_EQ(carry_player(200, 200, 2, 0, 128, 32), 0);
    EXPECT_EQ(player->input, uint32_t{INPUT_RIGHT});
    EXPECT_EQ(player->fall_index, FALL_INDEX_JUMP);
    EXPECT_EQ(g_double_jump_ready, 1);
    EXPECT_EQ(player->move_fn, player_move_air);
    EXPECT_EQ(player->x, 240);   // not carried in the update it jumps
}

TEST(CarryPlayer, KnockedBackPlayerRecoversOnThePlatform) {
    PlayerWorld world;
    ActorBody* player = player_sunk_into(world, 240, 200);
    // These two pointers make up the knocked-back state: the player runs player_hit and reads no
    // input. Both must be restored together, or the player would stand on the platform without
    // obeying the keys.
    player->state_fn = player_hit;
    player->input_fn = read_no_input;
    // Cleared first, so the full time found afterwards shows that the recovery itself starts the
    // invincibility.
    g_invincible_timer = 0;
    EXPECT_EQ(carry_player(200, 200, 0, 0, 128, 32), 1);
    EXPECT_EQ(player->state_fn, player_normal);
    EXPECT_EQ(player->input_fn, read_keyboard_input);
    EXPECT_EQ(g_invincible_timer, INVINCIBLE_TIME);
}

// A request needs both a carry in that direction and a position past that side's limit. The limits
// themselves do not scroll: a top at 320 sinks without a request, while one at 330 asks for the
// camera. Speeds carry a sign, so left and up are negative.
TEST(CarryPlayer, CameraFollowsOnlyInTheDirectionOfTheCarry) {
    struct Case {
        const char* what;
        int32_t px, dx, dy, top;
        int32_t h_state, h_speed, v_state, v_speed;
    };
    const Case cases[] = {
        {"carried right, right of 320", 330, 2, 0, 200, SCROLL_RIGHT, 2, SCROLL_NONE, 0},
        {"carried left, right of 320", 330, -2, 0, 200, SCROLL_NONE, 0, SCROLL_NONE, 0},
        {"carried left, left of 288", 200, -2, 0, 200, SCROLL_LEFT, -2, SCROLL_NONE, 0},
        {"carried right, left of 288", 200, 2, 0, 200, SCROLL_NONE, 0, SCROLL_NONE, 0},
        {"sinking below 320", 200, 0, 2, 330, SCROLL_NONE, 0, SCROLL_DOWN, 2},
        {"sinking above 320", 200, 0, 2, 320, SCROLL_NONE, 0, SCROLL_NONE, 0},
        {"rising above 160", 200, 0, -2, 150, SCROLL_NONE, 0, SCROLL_UP, -2},
        {"rising below 160", 200, 0, -2, 160, SCROLL_NONE, 0, SCROLL_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        player_sunk_into(world, c.px, c.top);
        clear_scroll_requests();
        // The player's own fall asked the camera down; a held player cancels it.
        g_scroll_v_state = SCROLL_DOWN;
        g_scroll_v_speed = 8;
        // Starting the platform 40 px left of the player keeps the player over its 128 px width in
        // each case, so only position and movement differ.
        EXPECT_EQ(carry_player(c.px - 40, c.top, c.dx, c.dy, 128, 32), 1);
        EXPECT_EQ(g_scroll_h_state, c.h_state);
        EXPECT_EQ(g_scroll_h_speed, c.h_speed);
        EXPECT_EQ(g_scroll_v_state, c.v_state);
        EXPECT_EQ(g_scroll_v_speed, c.v_speed);
    }
}

// Walking replaces the carry instead of adding to it: the player moves 8 px per update in either
// direction, not 6 or 10. After five updates it is at 340 or 260, still above the platform at 246,
// so its height keeps following.
TEST(PathPlatform, CarriesAStandingPlayerButNotAWalkingOne) {
    struct Case {
        uint32_t byte;
        int32_t per_update;
    };
    const Case cases[] = {{0, -2}, {INPUT_RIGHT, 8}, {INPUT_LEFT, -8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        PlayerWorld world;
        PlatformBody* platform = place_platform(KIND_PATH_PLATFORM_LEFT, platform_path_left_init, 256, 300);
        ASSERT_NE(platform, nullptr);
        ActorBody* player = player_on(world, 300, 300);
        for (int n = 1; n <= 5; ++n) {
            world.step(c.byte);
            EXPECT_EQ(player->x, 300 + n * c.per_update);
            EXPECT_EQ(player->y, platform->y - 64);
        }
        EXPECT_EQ(platform->x, 256 - 10);
    }
}

TEST(PathPlatform, TurnsAtMarkersWhenItsCornerReachesTheirCell) {
    PlayerWorld world;
    // Cell (2, 6) turns it down, cell (2, 8) stops it.
    set_spawn(2, 6, PATH_MARKER_DOWN);
    set_spawn(2, 8, PATH_MARKER_STOP);
    set_spawn(3, 6, 'A');   // not a marker
    PlatformBody* platform = place_platform(KIND_PATH_PLATFORM_LEFT, platform_path_left_init, 128, 192);
    world.steps(32);
    EXPECT_EQ(platform->x, 64);
    EXPECT_EQ(platform->y, 192);
    // The new velocity is already in place after the update that reaches the marker, so the next
    // 32 updates give the full 64 px down to y 256, the top of row 8.
    EXPECT_EQ(platform->vy, 2);
    EXPECT_EQ(platform->vx, 0);
    world.steps(32);
    EXPECT_EQ(platform->x, 64);
    EXPECT_EQ(platform->y, 256);
    // Ten more updates show that the platform rests at the stop marker and does not merely pass
    // through this position.
    world.steps(10);
    EXPECT_EQ(platform->y, 256);
    EXPECT_EQ(spawn_code(2, 6), PATH_MARKER_DOWN);   // markers stay
}

TEST(PathPlatform, SpawnsOnlyOffScreenAndGivesItsCodeBackWhenItLeaves) {
    PlayerWorld world(40, 16);
    world.spawn_player(100, 100);
    EXPECT_EQ(spawn_object(320, 200, KIND_PATH_PLATFORM_UP, 5, platform_path_up_init), nullptr);
    set_spawn(30, 10, KIND_PATH_PLATFORM_LEFT);
    const int32_t cell = 30 + 10 * 40;
    GameObject* record = spawn_object(960, 320, KIND_PATH_PLATFORM_LEFT, cell, platform_path_left_init);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->update_priority, 2);
    EXPECT_EQ(record->draw_layer, 3);
    // The cell is emptied while its platform is alive. The code comes back when the platform
    // leaves, and the final check depends on the index 30 + 10 * 40 = 430 naming this same cell.
    EXPECT_EQ(spawn_code(30, 10), 0);
    object_body<PlatformBody>(record)->vx = 2;   // away from the view
    // 64 updates at 2 px carry it 128 px further right, from 960 to 1088, which takes it out of
    // the area where it is kept alive.
    world.steps(64);
    EXPECT_TRUE(PlayerWorld::all_of(KIND_PATH_PLATFORM_LEFT).empty());
    EXPECT_EQ(spawn_code(30, 10), KIND_PATH_PLATFORM_LEFT);
}

TEST(CarryPlayer, PlayerPushedAgainstAWallStaysThereAndFallsOffTheEnd) {
    PlayerWorld world;
    world.fill_column(5, 0, 15, SOLID_TILE);   // x 160..191
    PlatformBody* platform = place_platform(KIND_PATH_PLATFORM_LEFT, platform_path_left_init, 192, 300);
    ActorBody* player = player_on(world, 196, 300);
    // The carry moves the player from 196 to 194 and then to 192, where the wall begins. The
    // platform itself is not stopped by solid tiles and slides on beneath the player.
    world.steps(2);
    EXPECT_EQ(player->x, 192);   // snapped against the wall
    EXPECT_EQ(player->y, 300 - 64);
    // Its right column (x + 127) last meets the player's left one (192) at x 66.
    world.steps(61);
    EXPECT_EQ(platform->x, 66);
    EXPECT_EQ(player->x, 192);
    EXPECT_EQ(player->y, 300 - 64);
    // Without a catch nothing undoes the player's own fall step, so the player drops in the very
    // update the platform slips away.
    world.step();
    EXPECT_GT(player->y, 300 - 64);
}

// Both platforms act on the player in one update. The first carries it from 300 to 298, the second
// then lifts it to its own top at 288, so the sideways carry of one and the height of the other
// remain.
TEST(CarryPlayer, TheLastOfTwoOverlappingPlatformsKeepsThePlayer) {
    PlayerWorld world;
    place_platform(KIND_PATH_PLATFORM_LEFT, platform_path_left_init, 256, 300);
    place_platform(KIND_PATH_PLATFORM_UP, platform_path_up_init, 256, 290);
    ActorBody* player = player_on(world, 300, 300);
    world.step();
    EXPECT_EQ(player->y, 288 - 64);
    EXPECT_EQ(player->x, 298);
}

TEST(SinkingPlatform, SinksWhileRiddenAndComesBackToItsHeight) {
    PlayerWorld world;
    PlatformBody* platform = place_platform(KIND_PLATFORM_SINKING, platform_sinking_init, 200, 300);
    ActorBody* player = player_on(world, 260, 300);
    world.steps(10);
    // Sinking starts the update after the first contact.
    EXPECT_EQ(platform->y, 318);
    // The counter goes down by one for each update with a rider, while the sinking lags by one:
    // ten updates ridden give nine moves of 2 px, from 300 to 318.
    EXPECT_EQ(platform->counter, -10);
    player->x = 500;   // steps off
    world.step();
    // The velocity set in one update moves the platform in the next, so it sinks once more after
    // the player has left and only then turns back.
    EXPECT_EQ(platform->y, 320);
    for (int n = 0; n < 9; ++n) world.step();
    EXPECT_EQ(platform->y, 302);
    // The first of these updates reaches 300, and the second has time to clear the velocity. The
    // five updates after that show that it does not climb past its starting height.
    world.steps(2);
    EXPECT_EQ(platform->y, 300);
    EXPECT_EQ(platform->counter, 0);
    EXPECT_EQ(platform->vy, 0);
    world.steps(5);
    EXPECT_EQ(platform->y, 300);
}

// A single contact is enough to start the delay, which then runs on without a rider. The player is
// moved away at once to show this.
TEST(Elevator, RisesAfterItsDelayEvenWhenRiddenForOneUpdate) {
    PlayerWorld world;
    PlatformBody* platform = place_platform(KIND_PLATFORM_ELEVATOR, platform_elevator_init, 64, 320);
    ActorBody* player = player_on(world, 100, 320);
    world.step();
    EXPECT_EQ(platform->mover, platform_elevator_delay);
    player->x = 600;
    player->y = 100;
    world.steps(50);
    EXPECT_EQ(platform->mover, platform_elevator_delay);
    // The delay hands over to platform_follow_path at its 51st update but does not move the
    // platform itself, so the first 2 px of the rise come one update later.
    world.step();
    EXPECT_EQ(platform->mover, platform_follow_path);
    EXPECT_EQ(platform->y, 320);
    world.step();
    EXPECT_EQ(platform->y, 318);
}

}   // namespace
