// The rail snake, which follows the rail codes of the spawn layer, and the
// ball snake, which homes on the player: how the chains unroll behind their
// heads, and how one hit ends them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>
#include "kinds/ball_snake.h"
#include "kinds/rail_snakes.h"
#include "platform/sound.h"
#include "tests/support/kind_fixture.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/spawn.h"

namespace {

// --- Rail snakes -----------------------------------------------------------

constexpr int32_t MAP_W = 60, MAP_H = 30;
// The spawn cell: just right of the view, so the stacked orbs are off screen.
constexpr int32_t COL = 21, ROW = 5;

// The snake is spawned through the spawn layer, so its start direction comes from the code in the
// cell. The index matches the cell, which lets tests check that the code is given back. The result
// is null if no snake was accepted.
RailSnakeBody* spawn_rail_snake(int32_t code) {
    set_spawn(COL, ROW, static_cast<uint8_t>(code));
    spawn_from_cell(COL, ROW, COL + ROW * MAP_W);
    GameObject* record = only_of_kind(code);
    return record ? object_body<RailSnakeBody>(record) : nullptr;
}

// Turning straight back is barred. When the first choice of the drawn order is the reverse
// direction, the next allowed one is taken, and with no allowed one left the head goes straight
// on. A draw is made for rail codes only, so a path stop or an empty cell uses none.
TEST(RailSnake, HeadChoosesAmongTheRailsAllowedDirectionsInTheDrawnOrder) {
    struct Case {
        const char* what;
        int32_t code;   // snake kind: its start direction
        int32_t rail;   // rail code one cell ahead
        int32_t draw;   // random_below(4) at the rail
        int32_t direction;
        int32_t draws;
    } const cases[] = {
        {"right onto right-up, order 0", KIND_RAIL_SNAKE_RIGHT, 66, 0, RAIL_DIR_RIGHT, 1},
        {"right onto right-up, order 2", KIND_RAIL_SNAKE_RIGHT, 66, 2, RAIL_DIR_UP, 1},
        {"right onto right-up, order 3", KIND_RAIL_SNAKE_RIGHT, 66, 3, RAIL_DIR_UP, 1},
        {"down onto right-up: up is barred", KIND_RAIL_SNAKE_DOWN, 66, 2, RAIL_DIR_RIGHT, 1},
        {"down onto up-only: straight on", KIND_RAIL_SNAKE_DOWN, 70, 0, RAIL_DIR_DOWN, 1},
        {"left onto the crossing, order 1", KIND_RAIL_SNAKE_LEFT, 61, 1, RAIL_DIR_LEFT, 1},
        {"left onto the crossing, order 0", KIND_RAIL_SNAKE_LEFT, 61, 0, RAIL_DIR_LEFT, 1},
        {"up onto the crossing, order 0", KIND_RAIL_SNAKE_UP, 61, 0, RAIL_DIR_RIGHT, 1},
        {"up onto left-down, order 0", KIND_RAIL_SNAKE_UP, 69, 0, RAIL_DIR_LEFT, 1},
        {"right onto a path stop", KIND_RAIL_SNAKE_RIGHT, 74, 0, RAIL_DIR_RIGHT, 0},
        {"right onto nothing", KIND_RAIL_SNAKE_RIGHT, 0, 0, RAIL_DIR_RIGHT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KindWorld world(MAP_W, MAP_H);
        // The rail code goes into the cell next to the spawn point in the snake's own start
        // direction, so the head meets it in each case after the same number of updates.
        const int32_t dc = c.code == KIND_RAIL_SNAKE_RIGHT ? 1 : c.code == KIND_RAIL_SNAKE_LEFT ? -1 : 0;
        const int32_t dr = c.code == KIND_RAIL_SNAKE_DOWN ? 1 : c.code == KIND_RAIL_SNAKE_UP ? -1 : 0;
        set_spawn(COL + dc, ROW + dr, static_cast<uint8_t>(c.rail));
        RailSnakeBody* snake = spawn_rail_snake(c.code);
        ASSERT_NE(snake, nullptr);
        // Fixes the result of the first random draw, which makes the order of directions a known
        // input instead of chance.
        world.set_draw(0, c.draw);
        // The head moves 8 px per update, so four updates cover one 32 px cell and leave it
        // exactly on the rail's cell, before that code has been read.
        world.updates(4);   // the head's own cell holds 0 now: no draw there
        EXPECT_EQ(world.draws(), 0);
        // The fifth update reads the rail, picks the direction and moves in it at once. The head
        // is therefore 8 px past the rail's corner on the side it chose.
        world.update();
        EXPECT_EQ(world.draws(), c.draws);
        const RailSnakeSegment& head = snake->segments[0];
        EXPECT_EQ(head.direction, c.direction);
        const int32_t x = (COL + dc) * 32, y = (ROW + dr) * 32;
        // Position is checked along with direction, so a head that changed its direction but still
        // took this step the old way would fail.
        switch (c.direction) {
        case RAIL_DIR_RIGHT: EXPECT_EQ(std::make_pair(head.x, head.y), std::make_pair(x + 8, y)); break;
        case RAIL_DIR_LEFT: EXPECT_EQ(std::make_pair(head.x, head.y), std::make_pair(x - 8, y)); break;
        case RAIL_DIR_DOWN: EXPECT_EQ(std::make_pair(head.x, head.y), std::make_pair(x, y + 8)); break;
        case RAIL_DIR_UP: EXPECT_EQ(std::make_pair(head.x, head.y), std::make_pair(x, y - 8)); break;
        }
    }
}

// Each segment repeats the head's path four updates after the one before it, and 4 * 8 px is one
// cell. No draw is fixed, because a head coming from the left is barred from going back and has
// only down to choose.
TEST(RailSnake, FollowersRetraceThePathOneCellBehindEachOther) {
    KindWorld world(MAP_W, MAP_H);
    // Right for three cells, then down: a right-down corner (left, down).
    set_spawn(COL + 3, ROW, 69);
    RailSnakeBody* snake = spawn_rail_snake(KIND_RAIL_SNAKE_RIGHT);
    ASSERT_NE(snake, nullptr);
    std::vector<std::pair<int32_t, int32_t>> head_path;
    for (int n = 1; n <= 60; ++n) {
        world.update();
        head_path.emplace_back(snake->segments[0].x, snake->segments[0].y);
        for (int32_t i = 1; i < RAIL_SNAKE_SEGMENT_COUNT; ++i) {
            const RailSnakeSegment& s = snake->segments[i];
            const std::pair<int32_t, int32_t> at(s.x, s.y);
            // Segment i waits at the spawn point for 4 * i updates. Segment 1 first moves in
            // update 5 and then takes head_path[0], the place the head reached in update 1.
            if (n <= 4 * i)
                ASSERT_EQ(at, std::make_pair(COL * 32, ROW * 32)) << "segment " << i << " update " << n;
            else
                ASSERT_EQ(at, head_path[n - 1 - 4 * i]) << "segment " << i << " update " << n;
        }
    }
    // 60 updates make 480 px of travel. The first 96 px lead to the corner and the remaining 384
    // px lead down, so the head ends at y 160 + 384 = 544.
    EXPECT_EQ(snake->segments[0].x, (COL + 3) * 32);
    EXPECT_EQ(snake->segments[0].y, ROW * 32 + 60 * 8 - 3 * 32);
}

TEST(RailSnake, OneHitOnAnyOrbDestroysTheChain) {
    KindWorld world(MAP_W, MAP_H);
    world.bare_player(100, 100);
    RailSnakeBody* snake = spawn_rail_snake(KIND_RAIL_SNAKE_DOWN);
    ASSERT_NE(snake, nullptr);
    // Over the nine orbs still on the spawn point; the head has moved off it.
    place_player_shot(COL * 32, ROW * 32, 4, 4);
    world.update();
    EXPECT_EQ(snake->hp, 0);
    // The shot overlaps nine orbs in one update and each scores 100. The head is already 8 px
    // lower and adds nothing to the score.
    EXPECT_EQ(g_score, 900);
    const std::vector<std::pair<int32_t, int32_t>> gems = {{COL * 32, ROW * 32 + 8}};
    // A single gem falls for the whole chain, at the head's position after its first step down.
    EXPECT_EQ(gem_drops(), gems);
    EXPECT_EQ(count_kind(KIND_RAIL_SNAKE_DOWN), 0);
    // All ten segments explode, including the head that the shot did not touch.
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 10);
    EXPECT_TRUE(sound_requested(SOUND_EXPLOSION, SOUND_MODE_RESTART));
    EXPECT_EQ(spawn_code(COL, ROW), KIND_RAIL_SNAKE_DOWN);
}

TEST(RailSnake, LivesWhileAnyOrbIsInTheActiveArea) {
    KindWorld world(MAP_W, MAP_H);
    RailSnakeBody* snake = spawn_rail_snake(KIND_RAIL_SNAKE_RIGHT);
    ASSERT_NE(snake, nullptr);
    // The head leaves the area (x > 832) in update 21; the tail, which starts
    // 36 updates later, in update 57.
    world.updates(56);
    // From 672 the head reaches 832 in update 20, which is still inside. In update 56 the tail
    // stands at that same limit while the segment before it is at 864, so the tail alone keeps the
    // snake alive.
    EXPECT_GT(snake->segments[8].x, 832);
    EXPECT_EQ(count_kind(KIND_RAIL_SNAKE_RIGHT), 1);
    world.update();
    EXPECT_EQ(count_kind(KIND_RAIL_SNAKE_RIGHT), 0);
    EXPECT_EQ(spawn_code(COL, ROW), KIND_RAIL_SNAKE_RIGHT);
}

TEST(RailSnake, RefusedWhileItsSpawnPointShows) {
    KindWorld world(MAP_W, MAP_H);
    set_spawn(19, ROW, KIND_RAIL_SNAKE_RIGHT);   // x 608: the box is partly on screen
    spawn_from_cell(19, ROW, 19 + ROW * MAP_W);
    EXPECT_EQ(count_kind(KIND_RAIL_SNAKE_RIGHT), 0);
    // A refused spawn leaves the code in its cell instead of using it up.
    EXPECT_EQ(spawn_code(19, ROW), KIND_RAIL_SNAKE_RIGHT);
}

// --- Ball snake ------------------------------------------------------------

constexpr int32_t BX = 700, BY = 200;

// This calls the spawn function from the table directly, since the ball snake needs a free pixel
// position and not a cell of the spawn layer.
BallSnakeBody* spawn_ball_snake_at(int32_t x, int32_t y) {
    g_spawn_table[KIND_BALL_SNAKE](x, y, KIND_BALL_SNAKE, 0);
    GameObject* record = only_of_kind(KIND_BALL_SNAKE);
    return record ? object_body<BallSnakeBody>(record) : nullptr;
}

TEST(BallSnake, FollowersStandWhereTheHeadStoodFourUpdatesPerBallEarlier) {
    KindWorld world(MAP_W, MAP_H);
    world.bare_player(100, 300);
    BallSnakeBody* snake = spawn_ball_snake_at(BX, BY);
    ASSERT_NE(snake, nullptr);
    // The value is just under three quarters of a full turn in radians, which points up when y
    // grows downward. The exact comparison holds only while the start heading is stored as this
    // same constant.
    EXPECT_EQ(snake->segments[0].heading, 4.712385);   // above the player: starts up
    // The head homes on the player, so its path has no simple formula. It is recorded as it
    // happens and the followers are compared with the record.
    std::vector<std::pair<int32_t, int32_t>> head_path;
    for (int n = 1; n <= 80; ++n) {
        world.update();
        head_path.emplace_back(snake->segments[0].x, snake->segments[0].y);
        for (int32_t i = 1; i < BALL_SNAKE_SEGMENT_COUNT; ++i) {
            const BallSnakeSegment& s = snake->segments[i];
            const std::pair<int32_t, int32_t> at(s.x, s.y);
            if (n <= 4 * i)
                ASSERT_EQ(at, std::make_pair(BX, BY)) << "ball " << i << " update " << n;
            else
                ASSERT_EQ(at, head_path[n - 1 - 4 * i]) << "ball " << i << " update " << n;
        }
    }
}

TEST(BallSnake, AHitDoomsEveryBallAndTheyBurstHeadToTail) {
    KindWorld world(MAP_W, MAP_H);
    world.bare_player(100, 300);
    BallSnakeBody* snake = spawn_ball_snake_at(BX, BY);
    ASSERT_NE(snake, nullptr);
    // After six updates ball 1 has left the spawn point, but ball 2 would not move before update
    // 9. The hit therefore meets a chain that is only partly unrolled.
    world.updates(6);
    // A hit on the head while balls 2 to 9 still wait at the spawn point.
    const BallSnakeSegment& head = snake->segments[0];
    place_player_shot(head.x + 30, head.y + 20, 4, 4);
    world.update();
    EXPECT_EQ(snake->hit, 1);
    // One hit puts the whole chain into the dying state in the same update, whether a ball is
    // moving or still waiting.
    for (const BallSnakeSegment& s : snake->segments) EXPECT_EQ(s.state, ball_snake_segment_dying);
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 10);
    // head is a reference, so these coordinates are the ones after the hit update, and the gem
    // must lie there and not where the head was when the shot was placed.
    const std::vector<std::pair<int32_t, int32_t>> gems = {{head.x, head.y}};
    EXPECT_EQ(gem_drops(), gems);
    EXPECT_TRUE(sound_requested(SOUND_EXPLOSION, SOUND_MODE_RESTART));
    // The value -1 marks a ball that has not burst yet, so only the first update in which it is
    // done gets recorded.
    std::vector<int> burst_at(BALL_SNAKE_SEGMENT_COUNT, -1);
    // The limit of 44 is the last ball's time, 4 * 9 + 8. The loop also ends as soon as the
    // snake's record is gone.
    for (int t = 1; t <= 44 && count_kind(KIND_BALL_SNAKE) == 1; ++t) {
        world.update();
        for (int32_t i = 0; i < BALL_SNAKE_SEGMENT_COUNT; ++i)
            if (burst_at[i] < 0 && snake->segments[i].state == ball_snake_segment_done) {
                burst_at[i] = t;
                EXPECT_EQ(snake->segments[i].draw, ball_snake_segment_gone_draw);
            }
    }
    EXPECT_EQ(burst_at[0], 9);
    // The bursts follow the same four-update spacing as the movement: 12, 16, 20 and so on up to
    // 44. The head does not fit this formula and bursts at 9.
    for (int32_t i = 1; i < BALL_SNAKE_SEGMENT_COUNT; ++i) EXPECT_EQ(burst_at[i], 4 * i + 8) << i;
    // The waiting balls burst where they were spawned.
    EXPECT_EQ(snake->segments[9].x, BX);
    EXPECT_EQ(snake->segments[9].y, BY);
    EXPECT_EQ(count_kind(KIND_BALL_SNAKE), 0);
}

TEST(BallSnake, AFollowersHitIsSeenByTheHeadInTheNextUpdate) {
    KindWorld world(MAP_W, MAP_H);
    world.bare_player(100, 300);
    BallSnakeBody* snake = spawn_ball_snake_at(BX, BY);
    ASSERT_NE(snake, nullptr);
    // Ball 1 has used ring entries 0 and 1 in updates 5 and 6, so entry 2 is where it will stand
    // when the shot is tested.
    world.updates(6);
    // Ball 1 steps onto ring entry 2 next; the head is well above it by then.
    place_player_shot(snake->trail_x[2] + 30, snake->trail_y[2] + 50, 4, 4);
    world.update();
    EXPECT_EQ(snake->hit, 1);
    // The head has already run in this update when ball 1 sets the shared hit flag, so it is still
    // in its moving state. It reads the flag in the next update and then dooms the whole chain.
    EXPECT_EQ(snake->segments[0].state, ball_snake_head_move);
    EXPECT_EQ(g_score, 100);
    world.update();
    for (const BallSnakeSegment& s : snake->segments) EXPECT_EQ(s.state, ball_snake_segment_dying);
}

TEST(BallSnake, TheOrbClusterAndBallSnakeLiveOnFarOutsideTheActiveArea) {
    for (int32_t code : {KIND_BALL_SNAKE, KIND_ORB_CLUSTER}) {
        SCOPED_TRACE(code);
        KindWorld world(MAP_W, MAP_H);
        world.bare_player(100, 300);
        // The spawn point is far beyond the limits that end a rail snake. Both kinds are accepted
        // there and must still exist after five updates.
        g_spawn_table[code](3000, 3000, code, 0);
        ASSERT_EQ(count_kind(code), 1);
        world.updates(5);
        EXPECT_EQ(count_kind(code), 1);
    }
}

}   // namespace
