// The homing flyer: its start heading, steering with and without a player,
// the always-accepted boss spawn, hits and the missing area test.
#include <gtest/gtest.h>

#include <cmath>

#include "kinds/bullets.h"
#include "kinds/flyer.h"
#include "platform/app.h"
#include "platform/keys.h"
#include "tests/support/kind_fixture.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/spawn.h"

namespace {

// Follows the homing flyer from spawn to death and checks its heading, steering, scoring and
// picture. The flyer keeps a heading in radians, turns it a little toward its target in an update
// and moves along it, and remembers the player's x for the draw. place_flyer hands the init
// function straight to spawn_object, past the map spawner's off-screen test, so a test can put one
// anywhere. Several tests then overwrite heading before stepping the world, to start from a known
// direction.
HomingFlyerBody* place_flyer(int32_t x, int32_t y, int32_t cell = 0) {
    GameObject* record = spawn_object(x, y, KIND_HOMING_FLYER, cell, homing_flyer_init);
    return record ? object_body<HomingFlyerBody>(record) : nullptr;
}

// A player strictly below, 301 against 300, sends the flyer up; a level one counts as above.
TEST(HeadingAwayFromPlayer, VerticallyAwayAndUpWithoutAPlayer) {
    struct Case {
        const char* what;
        bool player;
        int32_t player_y;
        double heading;
    } const cases[] = {
        {"player below", true, 301, HEADING_UP},
        {"player level", true, 300, HEADING_DOWN},
        {"player above", true, 100, HEADING_DOWN},
        {"no player", false, 0, HEADING_UP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        if (c.player) world.spawn_player(100, c.player_y);
        EXPECT_EQ(heading_away_from_player(300), c.heading);
    }
}

TEST(HomingFlyer, MapFlyerIsAcceptedOnlyOffScreenAndStartsAwayFromThePlayer) {
    PlayerWorld world(40, 16);
    world.spawn_player(100, 300);
    // Column 10 is x 320, on screen; column 22 is x 704, past its right edge. A refused spawn must
    // leave its code in the cell for a later try.
    set_spawn(10, 2, KIND_HOMING_FLYER);
    set_spawn(22, 2, KIND_HOMING_FLYER);
    set_spawn(22, 12, KIND_HOMING_FLYER);
    spawn_from_cell(10, 2, 10 + 2 * 40);
    EXPECT_EQ(count_kind(KIND_HOMING_FLYER), 0);
    EXPECT_EQ(spawn_code(10, 2), KIND_HOMING_FLYER);
    spawn_from_cell(22, 2, 22 + 2 * 40);     // y 64, above the player
    spawn_from_cell(22, 12, 22 + 12 * 40);   // y 384, below it
    std::vector<GameObject*> flyers = PlayerWorld::all_of(KIND_HOMING_FLYER);
    ASSERT_EQ(flyers.size(), 2u);
    EXPECT_EQ(flyers[0]->draw_layer, 8);
    EXPECT_EQ(object_body<HomingFlyerBody>(flyers[0])->heading, HEADING_UP);
    EXPECT_EQ(object_body<HomingFlyerBody>(flyers[1])->heading, HEADING_DOWN);
    EXPECT_EQ(object_body<HomingFlyerBody>(flyers[0])->player_x, 100);
}

TEST(HomingFlyer, BossFlyerIsAcceptedOnScreenWithItsHeadingInDegrees) {
    PlayerWorld world;
    g_spawn_param = 90;
    spawn_homing_flyer_at_angle(300, 200, KIND_HOMING_FLYER, 0);
    GameObject* record = first_of_kind(KIND_HOMING_FLYER);
    ASSERT_NE(record, nullptr);
    HomingFlyerBody* flyer = object_body<HomingFlyerBody>(record);
    // This is 90 * 3.14159 / 180, with the short pi; the tolerance is tight enough to tell it from
    // the exact half pi, 1.5707963.
    EXPECT_NEAR(flyer->heading, 1.570795, 1e-6);
    EXPECT_EQ(flyer->player_x, 300);   // no player: its own x
}

TEST(HomingFlyer, WithoutAPlayerSteersTowardTheMiddleOfTheScreen) {
    struct Case {
        const char* what;
        bool player;
        bool stays_on_column;
    } const cases[] = {{"no player: straight at (320, 240)", false, true}, {"a player far right", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world;
        if (c.player) world.spawn_player(2000, 0);
        HomingFlyerBody* flyer = place_flyer(320, 700);
        ASSERT_NE(flyer, nullptr);
        flyer->heading = HEADING_UP;
        world.steps(20);
        // Steps are cut to whole pixels, so flying straight up at speed 6 may give 5; the bound
        // asks for just over 95 px in 20 updates.
        EXPECT_LT(flyer->y, 700 - 5 * 19);
        EXPECT_EQ(flyer->x == 320, c.stays_on_column);
        if (!c.player) {
            EXPECT_EQ(flyer->player_x, flyer->x);
        }
    }
}

TEST(HomingFlyer, TurnsTwoDegreesAnUpdateAndFliesSix) {
    PlayerWorld world;
    world.spawn_player(300, 600);   // below: the heading turns toward +y
    HomingFlyerBody* flyer = place_flyer(700, 0);
    ASSERT_NE(flyer, nullptr);
    flyer->heading = PI_APPROX;   // flying left, the player below-left
    world.step();
    // y grows downward, so turning from left toward below makes the angle smaller.
    EXPECT_LT(flyer->heading, PI_APPROX);
    EXPECT_NEAR(flyer->heading, PI_APPROX - STEER_TURN, 1e-6);
    // cos(3.14159 - 2 degrees) * 6 lies just above -6 and truncates to -5;
    // 6 * sin(2 degrees) truncates to 0.
    EXPECT_EQ(flyer->x, 695);
    EXPECT_EQ(flyer->y, 0);
}

TEST(HomingFlyer, TwoShotsKillItOnceFor200PointsAndTheCodeGoesBack) {
    PlayerWorld world(40, 16);
    g_opt_score_items = 1;
    world.spawn_player(20, 400);
    const int32_t cell = 30 + 3 * 40;
    HomingFlyerBody* flyer = place_flyer(700, 100, cell);
    ASSERT_NE(flyer, nullptr);
    flyer->heading = HEADING_DOWN;
    place_player_shot(690, 100, 200, 200);
    // Both shots overlap the flyer in the same step. Counting each would give 400 points or a
    // second explosion.
    place_player_shot(700, 150, 100, 100);
    g_score = 0;
    world.step();
    EXPECT_EQ(count_kind(KIND_HOMING_FLYER), 0);
    EXPECT_EQ(g_score, 200);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 1);
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 1);
    // Death writes the code back to cell 150, column 30 of row 3, so the map can spawn the flyer
    // again.
    EXPECT_EQ(read_layer_index(g_spawn_layer, cell), KIND_HOMING_FLYER);
}

TEST(HomingFlyer, KeepsHuntingFarOutsideTheActiveArea) {
    PlayerWorld world;
    world.spawn_player(100, 200);
    HomingFlyerBody* flyer = place_flyer(5000, 200);
    ASSERT_NE(flyer, nullptr);
    flyer->heading = PI_APPROX;
    // The active area that ends other kinds stops at x 832; at 5000 this one lives on.
    world.steps(20);
    EXPECT_EQ(count_kind(KIND_HOMING_FLYER), 1);
    EXPECT_LT(flyer->x, 5000 - 4 * 20);
}

TEST(HomingFlyer, FacesThePlayerSideItLastSaw) {
    PlayerWorld world;
    DrawLog log;
    world.spawn_player(300, 200);
    HomingFlyerBody* flyer = place_flyer(700, 200);
    ASSERT_NE(flyer, nullptr);
    GameObject* record = first_of_kind(KIND_HOMING_FLYER);
    struct Case {
        int32_t x;
        RECT src;
    } const cases[] = {{299, {594, 412, 644, 468}}, {300, {594, 356, 644, 411}}};
    for (const Case& c : cases) {
        // player_x stays 300 because no update runs between the draws. 299 is left of it and takes
        // the image at 412; 300 is level and takes the one at 356, so equality counts as the right
        // side.
        flyer->x = c.x;
        homing_flyer_draw(record);
        const std::vector<DrawnSprite> drawn = log.take();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].src.top, c.src.top);
        EXPECT_EQ(drawn[0].src.bottom, c.src.bottom);
        EXPECT_EQ(drawn[0].dest.left, c.x);
        EXPECT_EQ(drawn[0].dest.right, c.x + 64);
    }
}

}   // namespace
