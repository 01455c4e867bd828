// The swing arm: its side and direction at spawn, the countdown, the swing over
// the top with its two latch sounds, and waiting for the rider to leave.
#include <gtest/gtest.h>

#include "kinds/swing_arm.h"
#include "platform/sound.h"
#include "tests/support/player_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/kinds.h"

namespace {

// With rows 32 px high this floor starts at y 448, far enough below the arm at 300 that a player
// standing on it is not on the tip.
constexpr int32_t FLOOR_ROW = 14;
constexpr int32_t PIVOT_X = 320;
constexpr int32_t PIVOT_Y = 300;

// An arm spawned below the view with the player at player_x, then moved to the
// pivot (PIVOT_X, PIVOT_Y) and run for one update to place it there.
SwingArmBody* arm_in_view(PlayerWorld& world, int32_t player_x) {
    // The player has to exist first: without one the spawn is refused, and its x decides which
    // side the arm lies on.
    world.player_on_floor(player_x, FLOOR_ROW);
    spawn_swing_arm(PIVOT_X, 1000, KIND_SWING_ARM, 0);
    GameObject* record = first_of_kind(KIND_SWING_ARM);
    if (!record) return nullptr;
    SwingArmBody* body = object_body<SwingArmBody>(record);
    // Only the pivot is moved here. The segments are placed from it during the update below, so
    // their positions mean nothing before that.
    body->pivot.y = PIVOT_Y;
    world.step();
    return body;
}

// Puts the player where a rider is held. It is 64 px high, so with the tip at y 300 it stands at
// 236. Segment 0 is the tip, and the arm notices the contact only in the next update.
void stand_on_tip(const SwingArmBody* arm) {
    ActorBody* player = find_player();
    player->x = arm->segments[0].x + 64;
    player->y = arm->segments[0].y - 64;
}

TEST(SwingArm, LiesOnThePlayersSideAndSwingsOverTheTop) {
    struct Case {
        int32_t player_x;
        int32_t start, end, direction;
    };
    // A player level with the pivot counts as being on its left. Angle 180 points left and 360
    // right, and both directions pass through 270, which is straight up.
    const Case cases[] = {{PIVOT_X - 1, 180, 360, 1}, {PIVOT_X, 180, 360, 1}, {PIVOT_X + 1, 360, 180, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x);
        PlayerWorld world;
        SwingArmBody* arm = arm_in_view(world, c.player_x);
        ASSERT_NE(arm, nullptr);
        for (const SwingArmSegment& s : arm->segments) EXPECT_EQ(s.angle, c.start);
        EXPECT_EQ(arm->pivot.direction, c.direction);
        EXPECT_EQ(arm->segments[0].y, PIVOT_Y);
        stand_on_tip(arm);
        // Contact, the countdown, the start, 180 degrees and the stop.
        world.steps(1 + 50 + 1 + 180 + 1);
        EXPECT_EQ(arm->segments[0].state, swing_arm_wait_leave);
        for (const SwingArmSegment& s : arm->segments) EXPECT_EQ(s.angle, c.end);
    }
}

TEST(SwingArm, CountsDownThenSwingsWithTheLinksOneDegreeAhead) {
    PlayerWorld world;
    SwingArmBody* arm = arm_in_view(world, 100);
    stand_on_tip(arm);
    ActorBody* player = find_player();
    world.step();   // first contact
    EXPECT_EQ(arm->segments[0].state, swing_arm_countdown);
    // The requests tell only of the latest update, so they are added up after each one. The sum
    // runs on through the second loop.
    int latches = 0;
    for (int n = 1; n <= 50; ++n) {
        world.step();
        latches += g_sound_requests[SOUND_LATCH];
    }
    EXPECT_EQ(latches, 0);
    EXPECT_EQ(arm->segments[0].angle, 180);
    // The 51st update sets the swing going: the links move, the tip waits.
    world.step();
    EXPECT_EQ(g_sound_requests[SOUND_LATCH], 1);
    EXPECT_EQ(arm->segments[0].angle, 180);
    // Links start in this update and the tip in the next, which keeps them a degree ahead until
    // they reach the limit.
    for (int32_t i = 1; i < SWING_ARM_SEGMENTS; ++i) EXPECT_EQ(arm->segments[i].angle, 181);
    world.step();
    EXPECT_EQ(arm->segments[0].angle, 181);
    EXPECT_EQ(arm->segments[1].angle, 182);
    EXPECT_EQ(player->y, arm->segments[0].y - 64);
    // Over the top the player rides on the tip.
    world.steps(89);
    EXPECT_EQ(arm->segments[0].angle, 270);
    // At 270 the tip is 256 px straight above the pivot: 300 - 256 = 44, which puts the rider at
    // -20.
    EXPECT_EQ(player->y, PIVOT_Y - 256 - 64);
    EXPECT_EQ(player->x, arm->segments[0].x + 64);
    for (int n = 0; n < 90; ++n) {
        world.step();
        latches += g_sound_requests[SOUND_LATCH];
    }
    EXPECT_EQ(latches, 0);
    EXPECT_EQ(arm->segments[0].angle, 360);
    // The links got to 360 one update before the tip and were held there instead of going on to
    // 361.
    EXPECT_EQ(arm->segments[1].angle, 360);
    world.step();
    EXPECT_EQ(g_sound_requests[SOUND_LATCH], 1);
    EXPECT_EQ(arm->pivot.velocity, 0);
    EXPECT_EQ(arm->segments[0].state, swing_arm_wait_leave);
    // Staying on does not swing it back.
    world.steps(100);
    EXPECT_EQ(arm->segments[0].state, swing_arm_wait_leave);
    EXPECT_EQ(arm->segments[0].angle, 360);
    EXPECT_EQ(player->y, PIVOT_Y - 64);
}

TEST(SwingArm, RiderWhoJumpsOffDuringTheCountdownDoesNotStopTheSwing) {
    PlayerWorld world;
    SwingArmBody* arm = arm_in_view(world, 100);
    stand_on_tip(arm);
    world.step();
    ActorBody* player = find_player();
    player->x = 500;
    player->y = standing_y(FLOOR_ROW);
    world.steps(50 + 1 + 181);
    EXPECT_EQ(arm->segments[0].angle, 360);
    EXPECT_EQ(arm->segments[0].state, swing_arm_wait_leave);
    // The swing ends in the leave state even with nobody on the tip. It takes one more update to
    // find the tip empty and accept a rider again.
    world.step();
    EXPECT_EQ(arm->segments[0].state, swing_arm_wait_rider);
    // The next rider is swung back the other way.
    stand_on_tip(arm);
    // One update for the contact, 51 for the countdown and start, and one for the tip's first
    // degree, from 360 down to 359.
    world.steps(1 + 51 + 1);
    EXPECT_EQ(arm->pivot.velocity, -1);
    EXPECT_EQ(arm->segments[0].angle, 359);
}

TEST(SwingArm, AtRestItHoldsAStandingPlayerWithoutMovingIt) {
    PlayerWorld world;
    SwingArmBody* arm = arm_in_view(world, 500);
    ASSERT_EQ(arm->segments[0].angle, 360);
    stand_on_tip(arm);
    ActorBody* player = find_player();
    const int32_t x = player->x;
    for (int n = 0; n < 10; ++n) {
        world.step();
        EXPECT_EQ(player->x, x);
        EXPECT_EQ(player->y, PIVOT_Y - 64);
    }
}

TEST(SwingArm, ClampKeepsTheAngleWithinTheHalfCircle) {
    struct Case {
        int32_t angle, clamped, changed;
    };
    // Both limits belong to the range. The return value is 1 only when the angle had to be
    // changed.
    const Case cases[] = {{179, 180, 1}, {180, 180, 0}, {270, 270, 0}, {360, 360, 0}, {361, 360, 1}};
    for (const Case& c : cases) {
        SwingArmSegment segment{};
        segment.angle = c.angle;
        EXPECT_EQ(swing_arm_clamp_angle(&segment), c.changed) << c.angle;
        EXPECT_EQ(segment.angle, c.clamped) << c.angle;
    }
}

TEST(SwingArm, NeedsAPlayerAndAWhollyHiddenArmToSpawn) {
    struct Case {
        const char* what;
        bool player;
        int32_t x, y;
        bool accepted;
    };
    // Pointing left from x 1000 the tip's box starts at 1000 - 256 - 64.
    const Case cases[] = {
        {"no player", false, 320, 1000, false},
        {"below the view", true, 320, 1000, true},
        {"tip inside the view", true, 960, 200, false},
        {"right of the view", true, 961, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        // A player at x 100 is left of each pivot here, so the arms point left. At 960 the tip's
        // box starts at 640, which still counts as in view; 961 gives 641.
        if (c.player) world.spawn_player(100, 100);
        spawn_swing_arm(c.x, c.y, KIND_SWING_ARM, 0);
        EXPECT_EQ(first_of_kind(KIND_SWING_ARM) != nullptr, c.accepted);
    }
}

TEST(SwingArm, ACameraMoveShiftsThePivotAndEverySegment) {
    PlayerWorld world;
    SwingArmBody* arm = arm_in_view(world, 100);
    ASSERT_NE(arm, nullptr);
    const SwingArmBody before = *arm;
    g_scroll_h_state = SCROLL_LEFT;
    g_scroll_h_speed = -8;
    g_scroll_v_state = SCROLL_DOWN;
    g_scroll_v_speed = 4;
    // Drawing alone applies the camera move. No update runs, so only the scroll can shift the arm,
    // and it shifts against the camera: -8 gives +8 and 4 gives -4.
    draw_objects();
    EXPECT_EQ(arm->pivot.x, before.pivot.x + 8);
    EXPECT_EQ(arm->pivot.y, before.pivot.y - 4);
    for (int32_t i = 0; i < SWING_ARM_SEGMENTS; ++i) {
        EXPECT_EQ(arm->segments[i].x, before.segments[i].x + 8) << i;
        EXPECT_EQ(arm->segments[i].y, before.segments[i].y - 4) << i;
    }
    clear_scroll_requests();
}

}   // namespace
