// What the orb kinds, hoppers, riser and snakes share with every map enemy:
// accepted only off screen (the riser always), the cell cleared while they
// live, and how they are drawn and tinted.
#include <gtest/gtest.h>

#include <vector>
#include "kinds/ball_snake.h"
#include "kinds/orb_arms.h"
#include "kinds/orb_wheel.h"
#include "tests/support/kind_fixture.h"
#include "world/camera.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/spawn.h"

namespace {

// Opaque colours in alpha, red, green, blue order; white leaves the sprite untinted.
constexpr uint32_t WHITE = 0xFFFFFFFFu, RED = 0xFFFF0000u;

TEST(OrbKindsSpawn, AcceptedOnlyFromACellOffScreen) {
    struct Case {
        int32_t code;
        bool accepted_on_screen;
    } const cases[] = {
        {KIND_ORB_ARMS_UP, false},     {KIND_ORB_ARMS_DOWN, false},   {KIND_HOPPER_A, false},
        {KIND_HOPPER_B, false},        {KIND_ORB_WHEEL, false},       {KIND_RAIL_SNAKE_RIGHT, false},
        {KIND_RAIL_SNAKE_LEFT, false}, {KIND_RAIL_SNAKE_DOWN, false}, {KIND_RAIL_SNAKE_UP, false},
        {KIND_ORB_CLUSTER, false},     {KIND_BALL_SNAKE, false},      {KIND_RISER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        KindWorld world;
        world.bare_player(100, 100);
        const auto code = static_cast<uint8_t>(c.code);
        set_spawn(10, 5, code);    // inside the view
        set_spawn(23, 14, code);   // right of it; the wheel's box reaches 256 px up from here
        // The index is row times 60 plus column, for a map 60 wide. This cell is at (320, 160) on
        // screen, so it is refused for every kind here but the riser.
        spawn_from_cell(10, 5, 10 + 5 * 60);
        EXPECT_EQ(count_kind(c.code), c.accepted_on_screen ? 1 : 0);
        // A refused spawn must leave the code in its cell, or the enemy would be lost for good.
        EXPECT_EQ(spawn_code(10, 5), c.accepted_on_screen ? 0 : code);
        spawn_from_cell(23, 14, 23 + 14 * 60);
        // The riser from the first cell is still alive, so its count goes to 2 while the others
        // reach 1.
        EXPECT_EQ(count_kind(c.code), c.accepted_on_screen ? 2 : 1);
        EXPECT_EQ(spawn_code(23, 14), 0);
    }
}

TEST(OrbKindsDraw, OrbArmsAreRedOnlyAfterAnUpdateWithAHit) {
    KindWorld world;
    DrawLog log;
    g_spawn_table[KIND_ORB_ARMS_UP](672, 288, KIND_ORB_ARMS_UP, 0);
    GameObject* record = only_of_kind(KIND_ORB_ARMS_UP);
    ASSERT_NE(record, nullptr);
    // The arms take no hits in the 56 updates in which they grow, so the shot is placed only after
    // them.
    world.updates(56);
    EXPECT_EQ(log.colours(record), std::vector<uint32_t>(16, WHITE));
    GameObject* shot = place_player_shot(672, 288, 4, 4);
    world.update();
    EXPECT_EQ(log.colours(record), std::vector<uint32_t>(16, RED));
    shot->active = 0;
    world.update();   // the shot still counts until the sweep after this pass
    // This is the first update in which no shot touches the arms, so the tint falls back to white.
    world.update();
    EXPECT_EQ(log.colours(record), std::vector<uint32_t>(16, WHITE));
}

TEST(OrbKindsDraw, TheBrokenWheelStaysRed) {
    KindWorld world;
    DrawLog log;
    world.bare_player(100, 100);
    g_spawn_table[KIND_ORB_WHEEL](704, 288, KIND_ORB_WHEEL, 0);
    GameObject* record = only_of_kind(KIND_ORB_WHEEL);
    ASSERT_NE(record, nullptr);
    world.update();
    EXPECT_EQ(log.colours(record), std::vector<uint32_t>(20, WHITE));
    // Set directly, without a shot, so the red below comes from the spent hit points and not from
    // a hit in the same update.
    object_body<OrbWheelBody>(record)->hp = 0;
    // Ten updates stay well inside the 25 that pass before the frozen ring bursts and the wheel is
    // released.
    for (int n = 1; n <= 10; ++n) {
        world.update();
        ASSERT_EQ(log.colours(record), std::vector<uint32_t>(20, RED)) << n;
    }
}

TEST(OrbKindsDraw, BallSnakeTurnsRedAndBurstBallsAreNoLongerDrawn) {
    KindWorld world;
    DrawLog log;
    world.bare_player(100, 300);
    g_spawn_table[KIND_BALL_SNAKE](700, 200, KIND_BALL_SNAKE, 0);
    GameObject* record = only_of_kind(KIND_BALL_SNAKE);
    ASSERT_NE(record, nullptr);
    BallSnakeBody* snake = object_body<BallSnakeBody>(record);
    world.update();
    EXPECT_EQ(log.colours(record), std::vector<uint32_t>(10, WHITE));
    // Placed inside the head, which is segment 0; this one hit turns all ten balls red.
    place_player_shot(snake->segments[0].x + 30, snake->segments[0].y + 20, 4, 4);
    world.update();
    EXPECT_EQ(log.colours(record), std::vector<uint32_t>(10, RED));
    world.updates(9);   // the head bursts
    // One entry less than before: the burst head is left out, and the other nine are still red.
    EXPECT_EQ(log.colours(record), std::vector<uint32_t>(9, RED));
}

TEST(OrbKindsDraw, BallSnakeTrailMovesWithTheCamera) {
    KindWorld world;
    world.bare_player(100, 300);
    g_spawn_table[KIND_BALL_SNAKE](700, 200, KIND_BALL_SNAKE, 0);
    GameObject* record = only_of_kind(KIND_BALL_SNAKE);
    ASSERT_NE(record, nullptr);
    BallSnakeBody* snake = object_body<BallSnakeBody>(record);
    world.updates(10);
    const int32_t x2 = snake->trail_x[2], y2 = snake->trail_y[2];
    const int32_t x1 = snake->segments[1].x;
    // Imitates a camera that moves 8 pixels right and 16 down in this update.
    g_scroll_h_state = SCROLL_RIGHT;
    g_scroll_h_speed = 8;
    g_scroll_v_state = SCROLL_DOWN;
    g_scroll_v_speed = 16;
    // Called directly, because the draw function is what shifts the trail and the balls. Camera
    // right and down means that positions on screen move left and up.
    record->draw(record);
    // Without this the requests would still stand at the next update and could shift the trail a
    // second time.
    clear_scroll_requests();
    EXPECT_EQ(snake->trail_x[2], x2 - 8);
    EXPECT_EQ(snake->trail_y[2], y2 - 16);
    EXPECT_EQ(snake->segments[1].x, x1 - 8);
    // Ball 1 now stands on the shifted entry its next update reads.
    const int32_t next = snake->segments[1].trail_index;
    world.update();
    EXPECT_EQ(snake->segments[1].x, snake->trail_x[next]);
    EXPECT_EQ(snake->segments[1].y, snake->trail_y[next]);
}

}   // namespace
