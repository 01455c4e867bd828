// The platform wheel: direction chosen at spawn, spawning only wholly off
// screen, carrying on the carriers only, and the angle's wrap-around.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kinds/wheel.h"
#include "tests/support/player_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

// Drives the platform wheel through a simulated world and compares the positions and angles of its
// segments with exact numbers. Tests that need the wheel on screen go through one helper, which
// spawns it out of sight, moves its hub into view and runs one update, so the wheel has already
// turned one degree when a test body begins. The spawn, removal and camera tests then cover where
// a wheel may appear, when it goes and how scrolling shifts it. Segments are stored arm by arm
// with the carrier first in each arm.
constexpr int32_t FLOOR_ROW = 14;

// A wheel spawned below the view with the player at player_x, then moved so
// its hub is at (hub_x, hub_y) and run for one update to place its arms there.
WheelBody* wheel_in_view(PlayerWorld& world, int32_t player_x, int32_t hub_x, int32_t hub_y) {
    // The player has to exist before the spawn, because the wheel picks its direction from the
    // player's x at that moment and is refused without one.
    world.player_on_floor(player_x, FLOOR_ROW);
    spawn_platform_wheel(hub_x, 1000, KIND_PLATFORM_WHEEL, 0);
    GameObject* record = first_of_kind(KIND_PLATFORM_WHEEL);
    // Null means the spawn was refused, so callers check the result before using it.
    if (!record) return nullptr;
    WheelBody* body = object_body<WheelBody>(record);
    // The wheel could not be spawned at this height, since its boxes would be on screen. Moving
    // the hub is enough, because the update places the segments around it.
    body->hub_y = hub_y;
    world.step();
    return body;
}

TEST(PlatformWheel, TurnsAwayFromTheSideThePlayerStandsOn) {
    struct Case {
        int32_t player_x;
        int32_t step;
    };
    // The hub is at x 320. A player exactly there counts as standing on the right, so 320 gives -1
    // like 321.
    const Case cases[] = {{319, 1}, {320, -1}, {321, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        PlayerWorld world;
        WheelBody* wheel = wheel_in_view(world, c.player_x, 320, 240);
        ASSERT_NE(wheel, nullptr);
        for (int32_t arm = 0; arm < WHEEL_ARMS; ++arm) {
            const WheelSegment& carrier = wheel->segments[arm * WHEEL_ARM_SEGMENTS];
            EXPECT_EQ(carrier.step, c.step);
            // Arms start 90 degrees apart and have turned once. Arm 0 with step -1 gives (0 - 1 +
            // 360) % 360 = 359; the added 360 keeps the remainder from going negative.
            EXPECT_EQ(carrier.angle, (arm * 90 + c.step + 360) % 360);
        }
    }
}

TEST(PlatformWheel, SpawnsOnlyWhenEveryBoxIsOffScreen) {
    struct Case {
        const char* what;
        int32_t hub_x, hub_y;
        bool accepted;
    };
    // The upward carrier's top is 256 px above the hub; the left and right
    // carriers reach 256 + 64 px sideways.
    const Case cases[] = {
        {"upward carrier on the view's bottom row", 320, 736, false},
        {"upward carrier just below the view", 320, 737, true},
        {"hub right of the view, left carrier inside", 900, 240, false},
        {"hub far right of the view", 1000, 240, true},
        {"no player", 2000, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        // A hub x of 2000 marks the case without a player. That position is far off screen, so
        // only the missing player can explain the refusal.
        if (c.hub_x != 2000) world.spawn_player(100, 100);
        spawn_platform_wheel(c.hub_x, c.hub_y, KIND_PLATFORM_WHEEL, 7);
        EXPECT_EQ(first_of_kind(KIND_PLATFORM_WHEEL) != nullptr, c.accepted);
    }
}

TEST(PlatformWheel, CarriesAStandingPlayerAlongTheCircle) {
    PlayerWorld world;
    WheelBody* wheel = wheel_in_view(world, 400, 320, 300);
    ASSERT_NE(wheel, nullptr);
    WheelSegment& carrier = wheel->segments[0];   // at angle 0, turning up
    ActorBody* player = find_player();
    ASSERT_NE(player, nullptr);
    player->x = carrier.x + 60;
    player->y = carrier.y - 64;
    for (int n = 0; n < 60; ++n) {
        const int32_t carrier_x = carrier.x, player_x = player->x;
        world.step();
        ASSERT_EQ(player->y, carrier.y - 64) << "update " << n + 1;
        ASSERT_EQ(player->x - player_x, carrier.x - carrier_x) << "update " << n + 1;
    }
    // The helper's update took the angle from 0 to 359, and 60 more updates bring it to 299.
    EXPECT_EQ(carrier.angle, 299);
    // Walking, the player moves by its own speed alone.
    const int32_t player_x = player->x;
    world.step(INPUT_RIGHT);
    EXPECT_EQ(player->x - player_x, 8);
    // Walking drops only the sideways carry; the player's height still follows the carrier.
    EXPECT_EQ(player->y, carrier.y - 64);
}

TEST(PlatformWheel, LinksNeitherCarryNorHurt) {
    PlayerWorld world;
    WheelBody* wheel = wheel_in_view(world, 400, 320, 300);
    ASSERT_NE(wheel, nullptr);
    const WheelSegment& link = wheel->segments[2 * WHEEL_ARM_SEGMENTS + 3];   // left arm
    ActorBody* player = find_player();
    player->x = link.x;
    player->y = link.y - 60;
    const int32_t start_y = player->y;
    world.steps(3);
    EXPECT_EQ(player->y, start_y + 8 + 16 + 24);   // falling freely
    EXPECT_EQ(g_player_hp, 100);
}

TEST(PlatformWheel, AnglesWrapWithoutAJump) {
    for (int32_t player_x : {100, 400}) {
        SCOPED_TRACE(player_x);
        PlayerWorld world;
        WheelBody* wheel = wheel_in_view(world, player_x, 320, 300);
        ASSERT_NE(wheel, nullptr);
        // Arm 3 starts at 270 and passes 359 -> 0 (or arm 0 passes 0 -> 359).
        bool wrapped = false;
        // A hundred updates are enough for a wrap either way. Turning up, arm 3's carrier begins
        // at 271 and reaches 0 in the 89th; turning down, arm 1's begins at 89 and reaches 359 in
        // the 90th.
        for (int n = 0; n < 100; ++n) {
            int32_t before_x[WHEEL_SEGMENTS], before_y[WHEEL_SEGMENTS], before_angle[WHEEL_SEGMENTS];
            for (int32_t i = 0; i < WHEEL_SEGMENTS; ++i) {
                before_x[i] = wheel->segments[i].x;
                before_y[i] = wheel->segments[i].y;
                before_angle[i] = wheel->segments[i].angle;
            }
            world.step();
            for (int32_t i = 0; i < WHEEL_SEGMENTS; ++i) {
                const WheelSegment& s = wheel->segments[i];
                ASSERT_GE(s.angle, 0);
                ASSERT_LT(s.angle, 360);
                if (std::abs(s.angle - before_angle[i]) == 359) wrapped = true;
                // One degree on a 256 px radius is about 4.5 px of arc, so with rounding no
                // coordinate may change by more than 5.
                ASSERT_LE(std::abs(s.x - before_x[i]), 5) << "segment " << i << " update " << n;
                ASSERT_LE(std::abs(s.y - before_y[i]), 5) << "segment " << i << " update " << n;
            }
        }
        EXPECT_TRUE(wrapped);
    }
}

TEST(PlatformWheel, EndsWhenEveryBoxHasLeftTheActiveAreaAndGivesItsCodeBack) {
    PlayerWorld world(30, 16);
    world.spawn_player(100, 100);
    set_spawn(29, 2, KIND_PLATFORM_WHEEL);
    // The last argument is the map cell, column + row * width: 29 + 2 * 30 = 89, the cell set just
    // above.
    spawn_platform_wheel(1100, 240, KIND_PLATFORM_WHEEL, 29 + 2 * 30);
    ASSERT_NE(first_of_kind(KIND_PLATFORM_WHEEL), nullptr);
    EXPECT_EQ(spawn_code(29, 2), 0);
    world.step();
    ASSERT_NE(first_of_kind(KIND_PLATFORM_WHEEL), nullptr);   // the left carrier is still inside
    // The left carrier now reaches only to about 1200 - 320 = 880, against 780 before, so no box
    // is left in the active area.
    object_body<WheelBody>(first_of_kind(KIND_PLATFORM_WHEEL))->hub_x = 1200;
    world.step();
    EXPECT_EQ(first_of_kind(KIND_PLATFORM_WHEEL), nullptr);
    EXPECT_EQ(spawn_code(29, 2), KIND_PLATFORM_WHEEL);
}

TEST(PlatformWheel, ACameraMoveShiftsTheHubAndEverySegment) {
    PlayerWorld world;
    WheelBody* wheel = wheel_in_view(world, 400, 320, 300);
    ASSERT_NE(wheel, nullptr);
    const WheelBody before = *wheel;
    g_scroll_h_state = SCROLL_RIGHT;
    g_scroll_h_speed = 8;
    g_scroll_v_state = SCROLL_UP;
    g_scroll_v_speed = -4;
    // Only the draw pass runs, so no rotation mixes into the comparison. Positions change by minus
    // the scroll speed: 8 to the right moves them by -8, and -4 upward moves them by +4.
    draw_objects();
    EXPECT_EQ(wheel->hub_x, before.hub_x - 8);
    EXPECT_EQ(wheel->hub_y, before.hub_y + 4);
    for (int32_t i = 0; i < WHEEL_SEGMENTS; ++i) {
        EXPECT_EQ(wheel->segments[i].x, before.segments[i].x - 8) << i;
        EXPECT_EQ(wheel->segments[i].y, before.segments[i].y + 4) << i;
    }
    clear_scroll_requests();
}

}   // namespace
