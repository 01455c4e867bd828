// The bobber: its wave, the active area, its draw layer and its one-hit death.
#include <gtest/gtest.h>

#include "kinds/bobber.h"
#include "kinds/gems.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/player_fixture.h"
#include "world/attack.h"
#include "world/effects.h"
#include "world/kinds.h"

namespace {

// A bobber spawned off screen and moved to (x, y).
BobberBody* bobber_at(int32_t x, int32_t y, int32_t cell = 0) {
    // x 700 gets past the spawner's off-screen test. y has to be right already, since the code
    // below replaces x alone.
    spawn_bobber(700, y, KIND_BOBBER, cell);
    auto all = PlayerWorld::all_of(KIND_BOBBER);
    if (all.empty()) return nullptr;
    BobberBody* body = object_body<BobberBody>(all.front());
    body->x = x;
    return body;
}

TEST(Bobber, BobsSixtyFourPixelsDownAndBackEveryThirtyTwoUpdates) {
    PlayerWorld world;
    world.spawn_player(0, 0);
    BobberBody* bobber = bobber_at(300, 200);
    ASSERT_NE(bobber, nullptr);
    // The step grows from 1 to 8 and shrinks again to 0, giving 36 + 28 = 64 at update 15 and a
    // standstill at update 16; update 17 is the first step back up.
    const int32_t down[] = {1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63, 64, 64, 63};
    for (int n = 0; n < 17; ++n) {
        world.step();
        EXPECT_EQ(bobber->y - 200, down[n]) << "update " << n + 1;
    }
    world.steps(15);
    EXPECT_EQ(bobber->y, 200);
    // Three more full waves must end on the same y, so no drift may build up.
    world.steps(32 * 3);
    EXPECT_EQ(bobber->y, 200);
}

TEST(Bobber, DrawnOnTheLowestLayerAndSpawnedOnlyOffScreen) {
    PlayerWorld world;
    spawn_bobber(300, 200, KIND_BOBBER, 0);
    EXPECT_TRUE(PlayerWorld::all_of(KIND_BOBBER).empty());
    spawn_bobber(641, 200, KIND_BOBBER, 0);
    auto all = PlayerWorld::all_of(KIND_BOBBER);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front()->draw_layer, 1);
    EXPECT_EQ(all.front()->update_priority, 3);
}

TEST(Bobber, LeavesOnlyWhenItsWholeBoxIsOutsideTheActiveArea) {
    struct Case {
        int32_t x;
        bool stays;
    };
    // The active area ends at x 832; the box is 96 wide.
    const Case cases[] = {{800, true}, {832, true}, {833, false}, {-224 - 96, true}, {-224 - 97, false}};
    // On the left the box's right edge decides: -320 + 96 = -224 still touches the area, -321 + 96
    // = -225 does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        PlayerWorld world;
        world.spawn_player(0, 0);
        set_spawn(3, 4, KIND_BOBBER);
        bobber_at(c.x, 200, 3 + 4 * 21);
        world.steps(5);
        EXPECT_EQ(PlayerWorld::all_of(KIND_BOBBER).size(), c.stays ? 1u : 0u);
        // The cell is column 3 of row 4 in a map 21 wide. Its code is 0 while the bobber lives and
        // is written back when it leaves.
        EXPECT_EQ(spawn_code(3, 4), c.stays ? 0 : KIND_BOBBER);
    }
}

TEST(Bobber, OneHitExplodesItAndDropsAGem) {
    PlayerWorld world;
    world.spawn_player(0, 0);
    // The option is a global shared with other tests, so its value is put back at the end.
    const int32_t score_items = g_opt_score_items;
    g_opt_score_items = 1;
    ASSERT_NE(bobber_at(300, 200), nullptr);
    place_player_shot(390, 264, 8, 8);   // meets the bottom row only once the bobber has moved down 1 px
    world.step();
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
    EXPECT_TRUE(PlayerWorld::all_of(KIND_BOBBER).empty());
    auto explosions = PlayerWorld::all_of(KIND_EXPLOSION);
    ASSERT_EQ(explosions.size(), 1u);
    // explode() centres its 96-px explosion 16 px up and left of its point.
    const ExplosionBody* e = object_body<ExplosionBody>(explosions.front());
    // The explosion point is 16 right and 8 down from the body, whose y is already 201 when the
    // hit is found, which gives (300, 193).
    EXPECT_EQ(e->x, 300 + 16 - 16);
    EXPECT_EQ(e->y, 201 + 8 - 16);
    auto gems = PlayerWorld::all_of(KIND_SCORE_GEM);
    ASSERT_EQ(gems.size(), 1u);
    EXPECT_EQ(object_body<ScoreGemDropBody>(gems.front())->origin_x, 300 + 32);
    EXPECT_EQ(object_body<ScoreGemDropBody>(gems.front())->origin_y, 201 + 16);
    g_opt_score_items = score_items;
}

}   // namespace
