// The tentacle boss's ball snake: the balls leaving the spawn point one by
// one, the followers on the head's track, the break-up by a hit or from outside.
#include <gtest/gtest.h>

#include "kinds/bosses/ball_snake_boss.h"
#include "kinds/bullets.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/boss_fixture.h"
#include "world/player.h"

namespace {

// Spawns the ball snake in the boss test arena and follows its 20 balls through movement, waiting
// and break-up. snake_at passes the heading through g_spawn_param and takes the new record from
// the end of the active list, or null if the last record is of another kind. Tests then step the
// world or call the snake's functions directly, and count explosions, gems and sound requests.
// Score items are switched on for each test so that gems can appear, and off again afterwards.
class BossBallSnakeTest : public BossArena {
protected:
    void SetUp() override { g_opt_score_items = 1; }
    void TearDown() override { g_opt_score_items = 0; }
    GameObject* snake_at(int32_t x, int32_t y, int32_t heading) {
        g_spawn_param = heading;
        spawn_boss_ball_snake(x, y, KIND_BOSS_BALL_SNAKE, 0);
        return g_active_tail.prev->kind == KIND_BOSS_BALL_SNAKE ? g_active_tail.prev : nullptr;
    }
    // A state function that does nothing; given to the head, it keeps it on the spawn point.
    static void stay(BossBallSnakeSegment*) {}
};

TEST_F(BossBallSnakeTest, BallsLeaveTheSpawnPointOneEveryFourUpdatesOnTheHeadsTrack) {
    GameObject* record = snake_at(200, 200, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->draw_layer, 8);
    BossBallSnakeBody* body = object_body<BossBallSnakeBody>(record);
    for (const BossBallSnakeSegment& s : body->segments) {
        ASSERT_EQ(s.x, 200);
        ASSERT_EQ(s.y, 200);
    }
    std::vector<std::pair<int32_t, int32_t>> head_track;
    for (int n = 1; n <= 90; ++n) {
        world.step();
        head_track.emplace_back(body->segments[0].x, body->segments[0].y);
        for (int i = 1; i < BOSS_SNAKE_SEGMENTS; ++i) {
            const BossBallSnakeSegment& s = body->segments[i];
            // Ball i waits 4 * i updates, then repeats the head's places with that delay: ball 1
            // first moves in update 5, to where the head was after update 1 (index 5 - 1 - 4 = 0).
            // Ball 19 starts in update 77, so 90 updates cover them all.
            if (n <= 4 * i) {
                ASSERT_EQ(s.x, 200) << "ball " << i << " update " << n;
                ASSERT_EQ(s.y, 200) << "ball " << i << " update " << n;
            } else {
                ASSERT_EQ(s.x, head_track[n - 1 - 4 * i].first) << "ball " << i << " update " << n;
                ASSERT_EQ(s.y, head_track[n - 1 - 4 * i].second) << "ball " << i << " update " << n;
            }
        }
    }
    // Without this, a snake that never moved would pass every comparison above.
    EXPECT_NE(head_track[0], std::make_pair(200, 200));
}

TEST_F(BossBallSnakeTest, PairStartsStraightDownAndStraightUp) {
    world.player_on_floor(600);
    const struct {
        int32_t heading;
        int sign;
    } cases[] = {{90, 1}, {270, -1}};
    for (const auto& c : cases) {
        GameObject* record = snake_at(300, 200, c.heading);
        BossBallSnakeSegment& head = object_body<BossBallSnakeBody>(record)->segments[0];
        boss_ball_snake_head_move(&head);
        EXPECT_EQ(head.x, 300) << c.heading;
        // Screen y grows downwards, so heading 90 must raise y and 270 lower it; the sign lets one
        // check serve both.
        EXPECT_GE((head.y - 200) * c.sign, 7) << c.heading;
    }
}

TEST_F(BossBallSnakeTest, WaitingBallsNeitherHurtNorBreakButExplodeWhereTheyWait) {
    ActorBody* player = world.player_on_floor(300);
    GameObject* record = snake_at(player->x, player->y, 0);
    BossBallSnakeBody* body = object_body<BossBallSnakeBody>(record);
    body->segments[0].state_fn = stay;   // only waiting balls on the point
    place_player_shot(player->x, player->y, 32, 32);
    const int32_t hp = g_player_hp;
    // Ball 1 would leave in update 5, so after four updates all the followers are still waiting,
    // on top of both the player and the shot.
    world.steps(4);
    EXPECT_EQ(g_player_hp, hp);
    EXPECT_EQ(record->active, 1);
    EXPECT_EQ(body->alive_flag, 1);
    sound_clear_requests();
    boss_ball_snake_break_up(record);
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 20);
    for (GameObject* r : PlayerWorld::all_of(KIND_EXPLOSION)) {
        // The explosion's first two words are its position, 16 pixels up and left of the ball's.
        ASSERT_EQ(object_body<int32_t>(r)[0], player->x - 16);
        ASSERT_EQ(object_body<int32_t>(r)[1], player->y - 16);
    }
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
    // A break-up called from outside earns no gem, unlike the hit in the next test.
    EXPECT_EQ(count_active(KIND_SCORE_GEM), 0);
}

TEST_F(BossBallSnakeTest, AHitOnTheLastBallEndsTheWholeSnakeWithOneGem) {
    world.player_on_floor(40);
    GameObject* record = snake_at(500, 100, 180);
    BossBallSnakeBody* body = object_body<BossBallSnakeBody>(record);
    // 4 * 19 + 1 updates: the first one in which ball 19 moves.
    world.steps(77);   // the tail has just started to move
    const BossBallSnakeSegment& tail = body->segments[19];
    ASSERT_NE(tail.x + tail.y, 600);
    // A point on the tail's next place, on the corner away from the ball before it.
    const auto next = [&](const BossBallSnakeSegment& s) {
        // The trail is a ring, so an index just past its last slot is read as slot 0.
        const int32_t k = s.trail_index > BOSS_SNAKE_TRAIL - 1 ? 0 : s.trail_index;
        return std::make_pair(body->trail_x[k], body->trail_y[k]);
    };
    const auto t = next(tail);
    const auto b = next(body->segments[18]);
    // Picks the side of the tail's 64-pixel box that faces away from ball 18. With the tail at x
    // 400 and ball 18 at 380, the shot goes to 463, beyond that ball's last column at 443.
    const int32_t sx = b.first > t.first ? t.first : t.first + 63;
    const int32_t sy = b.second > t.second ? t.second : t.second + 63;
    // Makes sure that the one-pixel shot misses ball 18, so that a hit is not owed to it.
    ASSERT_FALSE(sx >= b.first && sx <= b.first + 63 && sy >= b.second && sy <= b.second + 63);
    place_player_shot(sx, sy, 1, 1);
    sound_clear_requests();
    update_objects();
    EXPECT_EQ(record->active, 0);
    EXPECT_EQ(count_active(KIND_EXPLOSION), 20);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 1);
    ASSERT_EQ(count_active(KIND_SCORE_GEM), 1);
}

TEST_F(BossBallSnakeTest, ASnakeBrokenUpFromOutsideBurstsOnce) {
    world.player_on_floor(40);
    GameObject* record = snake_at(300, 100, 90);
    world.steps(10);
    const int gems = count_active(KIND_SCORE_GEM);
    // The boss's defeat breaks it up earlier in the pass in which a shot covers every ball.
    place_player_shot(0, 0, 640, 480);
    boss_ball_snake_break_up(record);
    // Drops the request made by the break-up itself, so a non-zero value below could only come
    // from a second burst during the update.
    sound_clear_requests();
    update_objects();
    // Twenty, not forty: the shot covering the whole screen finds no ball left to burst.
    EXPECT_EQ(count_kind(KIND_EXPLOSION), 20);
    EXPECT_EQ(count_active(KIND_SCORE_GEM), gems);
    EXPECT_EQ(g_sound_requests[SOUND_EXPLOSION], 0);
    EXPECT_EQ(count_kind(KIND_BOSS_BALL_SNAKE), 0);
}

}   // namespace
