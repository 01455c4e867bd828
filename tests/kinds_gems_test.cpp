// Dropped score gems: the option and player gates, the burst and the rise,
// the pauses, homing and collection, and no release for leaving the view.
#include <gtest/gtest.h>

#include <vector>

#include "kinds/gems.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/kind_fixture.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/kinds.h"

namespace {

// Takes dropped score gems through their life: a burst or a rise, a pause, homing on the player,
// and the collected image floating up. The stage is a function pointer in state and the picture
// one in draw, so tests compare these pointers or set them by hand to skip ahead. Calling
// score_gem_drop_update directly advances one gem without the rest of the world. The drops read
// g_opt_score_items when they are made, and a burst also needs a player by then.
ScoreGemDropBody* gem_at(size_t i) {
    std::vector<GameObject*> gems = PlayerWorld::all_of(KIND_SCORE_GEM);
    return i < gems.size() ? object_body<ScoreGemDropBody>(gems[i]) : nullptr;
}

class GemDrop : public ::testing::Test {
protected:
    // The option is a global that one test turns off, so it is set both before and after.
    void SetUp() override { g_opt_score_items = 1; }
    void TearDown() override { g_opt_score_items = 1; }
    PlayerWorld world;
};

TEST_F(GemDrop, NothingWithTheOptionOffOrWithoutAPlayerForABurst) {
    g_opt_score_items = 0;
    score_gem_drop(300, 200, KIND_SCORE_GEM, 0);
    score_gem_drop_rising(300, 200, KIND_SCORE_GEM, 0);
    score_gem_drop_three(300, 200);
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 0);

    g_opt_score_items = 1;
    score_gem_drop(300, 200, KIND_SCORE_GEM, 0);   // no player
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 0);
    score_gem_drop_rising(300, 200, KIND_SCORE_GEM, 0);   // the rise needs none
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 1);
}

// The test is player x + 15 against the drop's x: 284 + 15 = 299 is left of 300 and gives 300
// degrees, up and right; 285 + 15 = 300 is not, and gives 240, up and left.
TEST(GemDropBurst, GoesAwayFromThePlayerSide) {
    struct Case {
        const char* what;
        int32_t player_x;
        int32_t angle;
    } const cases[] = {
        {"player left of the drop", 284, 300},
        {"player's x + 15 exactly at the drop", 285, 240},
        {"player right of the drop", 400, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w;
        g_opt_score_items = 1;
        w.spawn_player(c.player_x, 400);
        score_gem_drop(300, 200, KIND_SCORE_GEM, 0);
        ScoreGemDropBody* gem = gem_at(0);
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(gem->angle, c.angle);
        EXPECT_EQ(gem->x, 300);
        EXPECT_EQ(gem->y, 200);
        EXPECT_EQ(gem->homing_speed, 32);
        EXPECT_EQ(first_of_kind(KIND_SCORE_GEM)->draw_layer, 11);
    }
}

TEST_F(GemDrop, BurstStandsAtSixRadiiThenRestsFourUpdates) {
    world.spawn_player(20, 400);
    score_gem_drop(300, 300, KIND_SCORE_GEM, 0);
    ScoreGemDropBody* gem = gem_at(0);
    ASSERT_NE(gem, nullptr);
    // 300 degrees: up and to the right.
    for (int32_t r = 0; r <= 160; r += 32) {
        int32_t ex, ey;
        // The three 300s are the drop point's x and y and the angle, followed by the radius.
        polar_offset(&ex, &ey, 300, 300, 300, r);
        score_gem_drop_update(first_of_kind(KIND_SCORE_GEM));
        EXPECT_EQ(gem->x, ex);
        EXPECT_EQ(gem->y, ey);
    }
    // The sixth update, at radius 160, already switches the state, so the four pause updates start
    // with the next call.
    EXPECT_EQ(gem->state, score_gem_drop_burst_pause);
    const int32_t x = gem->x, y = gem->y;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gem->state, score_gem_drop_burst_pause);
        score_gem_drop_update(first_of_kind(KIND_SCORE_GEM));
        EXPECT_EQ(gem->x, x);
        EXPECT_EQ(gem->y, y);
    }
    EXPECT_EQ(gem->state, score_gem_drop_home);
}

TEST_F(GemDrop, ThreeGemsAtTheirPatternPointsBurstAlike) {
    world.spawn_player(600, 400);
    score_gem_drop_three(300, 200);
    ASSERT_EQ(count_kind(KIND_SCORE_GEM), 3);
    // The second and third start 48 px down and 48 px to either side. The player at 600 is right
    // of all three, so they share the angle.
    const int32_t expected[3][2] = {{300, 200}, {348, 248}, {252, 248}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gem_at(i)->origin_x, expected[i][0]);
        EXPECT_EQ(gem_at(i)->origin_y, expected[i][1]);
        EXPECT_EQ(gem_at(i)->angle, 240);
    }
}

TEST_F(GemDrop, RisingGemClimbs44PixelsThenRestsEightUpdates) {
    score_gem_drop_rising(300, 300, KIND_SCORE_GEM, 0);
    GameObject* record = first_of_kind(KIND_SCORE_GEM);
    ASSERT_NE(record, nullptr);
    ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(record);
    EXPECT_EQ(gem->homing_speed, 16);
    for (int32_t r = 0; r <= 44; r += 4) {
        score_gem_drop_update(record);
        EXPECT_EQ(gem->x, 300);
        EXPECT_EQ(gem->y, 300 - r);
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(gem->state, score_gem_drop_rise_pause);
        score_gem_drop_update(record);
        EXPECT_EQ(gem->y, 256);
    }
    EXPECT_EQ(gem->state, score_gem_drop_home);
}

TEST_F(GemDrop, HomesAtFullSpeedAndIsCollectedForAHundredPoints) {
    ActorBody* player = world.spawn_player(300, 100);
    ASSERT_NE(player, nullptr);
    score_gem_drop_rising(300, 348, KIND_SCORE_GEM, 0);
    GameObject* record = first_of_kind(KIND_SCORE_GEM);
    ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(record);
    // Skips the rise and pause. With the same x as the player the gem moves straight up, so y
    // alone shows its speed.
    gem->state = score_gem_drop_home;
    gem->x = 300;
    gem->y = 300;
    g_score = 0;
    sound_clear_requests();
    score_gem_drop_update(record);   // 16 px straight up: 284, not touching yet (player bottom 163)
    EXPECT_EQ(gem->x, 300);
    EXPECT_EQ(gem->y, 284);
    EXPECT_EQ(gem->state, score_gem_drop_home);
    while (gem->state == score_gem_drop_home) score_gem_drop_update(record);
    // Eight steps leave it at 172, below row 163; the ninth brings it to 156.
    EXPECT_EQ(gem->y, 300 - 16 * 9);   // first overlap with the player's bottom row 163
    EXPECT_EQ(g_score, 100);
    EXPECT_EQ(g_sound_requests[SOUND_GEM], 1);
    EXPECT_EQ(gem->draw, score_gem_drop_collected_draw);
    const int32_t y = gem->y;
    // The collected gem floats up 4 px an update; the 16th still moves it before releasing it,
    // hence 64 px in all.
    for (int i = 1; i <= 15; ++i) {
        score_gem_drop_update(record);
        EXPECT_EQ(record->active, 1);
        EXPECT_EQ(gem->y, y - 4 * i);
    }
    score_gem_drop_update(record);   // the 16th: released
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(gem->y, y - 64);
}

TEST_F(GemDrop, NeverReleasedForLeavingTheView) {
    world.spawn_player(20, 100);
    score_gem_drop_rising(3000, -2000, KIND_SCORE_GEM, 0);
    // 12 updates of rise and 8 of pause leave 10 for homing, far too few at 16 px to reach the
    // player.
    world.steps(30);
    EXPECT_EQ(count_kind(KIND_SCORE_GEM), 1);
    EXPECT_EQ(gem_at(0)->state, score_gem_drop_home);
}

TEST_F(GemDrop, PausedGemMovesOnlyWithTheCamera) {
    world.spawn_player(20, 400);
    score_gem_drop_rising(300, 300, KIND_SCORE_GEM, 0);
    GameObject* record = first_of_kind(KIND_SCORE_GEM);
    ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(record);
    // 12 updates finish the rise, radius 0 to 44 in fours, and stop at the start of the pause.
    for (int i = 0; i < 12; ++i) score_gem_drop_update(record);
    ASSERT_EQ(gem->state, score_gem_drop_rise_pause);
    g_scroll_h_speed = 8;
    g_scroll_h_state = SCROLL_RIGHT;
    // The draw applies the scroll to both the position and the origin, 300 - 8 = 292, and the
    // pause update after it must leave that alone.
    score_gem_drop_draw(record);
    clear_scroll_requests();
    EXPECT_EQ(gem->x, 292);
    EXPECT_EQ(gem->origin_x, 292);
    score_gem_drop_update(record);
    EXPECT_EQ(gem->x, 292);
    EXPECT_EQ(gem->y, 256);
}

TEST_F(GemDrop, DrawsTheSpinFrameThenTheCollectedImage) {
    DrawLog log;
    world.spawn_player(20, 400);
    score_gem_drop_rising(300, 300, KIND_SCORE_GEM, 0);
    GameObject* record = first_of_kind(KIND_SCORE_GEM);
    ScoreGemDropBody* gem = object_body<ScoreGemDropBody>(record);
    score_gem_drop_update(record);
    score_gem_drop_update(record);   // anim 2
    score_gem_drop_draw(record);
    std::vector<DrawnSprite> drawn = log.take();
    ASSERT_EQ(drawn.size(), 1u);
    // Frames lie 33 px apart and are 32 px wide, so anim 2 starts 66 px in. The second update also
    // put the gem at radius 4, hence the top of 296.
    EXPECT_EQ(drawn[0].src.left, 146 + 66);
    EXPECT_EQ(drawn[0].src.right, 178 + 66);
    EXPECT_EQ(drawn[0].dest.left, 300);
    EXPECT_EQ(drawn[0].dest.top, 296);
    EXPECT_EQ(drawn[0].dest.right, 332);
    // score_gem_drop_draw goes through this pointer, so setting it swaps the picture with no
    // collection needed.
    gem->draw = score_gem_drop_collected_draw;
    score_gem_drop_draw(record);
    drawn = log.take();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].src.left, 113);
    EXPECT_EQ(drawn[0].src.bottom, 531);
}

}   // namespace
