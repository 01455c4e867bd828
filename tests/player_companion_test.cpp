// The companion: its chase speeds, its hover and bob, and passing through walls.
#include <gtest/gtest.h>

#include "tests/support/player_fixture.h"
#include "world/companion.h"
#include "world/kinds.h"
#include "world/scene.h"

namespace {

// Places a companion near a player and checks its position after each update. It starts in
// companion_chase, which gathers speed towards the player, and changes to companion_hover once
// close, where x and y rest and only drawn_y swings.
constexpr int32_t FLOOR_ROW = 10;

CompanionBody* companion() {
    // spawn_player adds the companion itself for character 1; for character 0 the search finds
    // nothing and the result is null.
    GameObject* record = find_object_by_kind(g_active_head.next, KIND_COMPANION);
    return record ? object_body<CompanionBody>(record) : nullptr;
}

TEST(Companion, SpawnedAboveThePlayerOnlyForCharacterOne) {
    for (int32_t character : {0, 1}) {
        PlayerWorld world;
        g_character = character;
        ActorBody* player = world.spawn_player(300, 200);
        CompanionBody* c = companion();
        ASSERT_EQ(c != nullptr, character == 1);
        if (!c) continue;
        EXPECT_EQ(c->x, player->x - 16);
        EXPECT_EQ(c->y, player->y - 64);
        EXPECT_EQ(c->speed, 0);
        EXPECT_EQ(c->state_fn, companion_chase);
    }
}

TEST(Companion, ChaseSpeedsUpByOneToEightAndPassesThroughWalls) {
    PlayerWorld world;
    g_character = 1;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.fill_column(12, 0, FLOOR_ROW, SOLID_TILE);
    ActorBody* player = world.spawn_player(64, standing_y(FLOOR_ROW));
    CompanionBody* c = companion();
    c->x = 560;
    c->y = player->y - 64;
    // Each update moves by the current speed and then raises it, so the first moves 0. The list
    // adds up to 60 px, which brings the companion to x 500, still right of the wall at 384 to
    // 415; the loop below takes it through.
    const int32_t steps[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8};
    for (int32_t step : steps) {
        const int32_t x = c->x;
        world.step();
        ASSERT_EQ(x - c->x, step);
        ASSERT_EQ(c->y, player->y - 64);
        ASSERT_EQ(c->state_fn, companion_chase);
    }
    while (c->state_fn == companion_chase) world.step();
    EXPECT_LE(c->x - player->x, 96);
}

TEST(Companion, HoversStillAndBobsEightPixelsEachWay) {
    PlayerWorld world;
    g_character = 1;
    world.fill_row(FLOOR_ROW, 0, 20, SOLID_TILE);
    world.spawn_player(300, standing_y(FLOOR_ROW));
    world.steps(3);
    CompanionBody* c = companion();
    ASSERT_EQ(c->state_fn, companion_hover);
    const int32_t x = c->x, y = c->y;
    int32_t low = 1000, high = -1000;
    for (int n = 0; n < 64; ++n) {
        world.step();
        ASSERT_EQ(c->x, x);
        ASSERT_EQ(c->y, y);
        // The bob goes into drawn_y alone, so its range is measured against the resting y.
        low = std::min(low, c->drawn_y - y);
        high = std::max(high, c->drawn_y - y);
    }
    EXPECT_EQ(low, -8);
    EXPECT_EQ(high, 8);
    EXPECT_EQ(c->speed, 0);
}

}   // namespace
