// The tentacle boss's ball snake: twenty balls, the head hunting the player and
// the others replaying its track; one hit on a moving ball breaks it up.
#pragma once
#include <cstdint>
#include "world/pool.h"

constexpr int32_t BOSS_SNAKE_SEGMENTS = 20;
constexpr int32_t BOSS_SNAKE_TRAIL = 80;
constexpr int32_t BOSS_SNAKE_DELAY_STEP = 4;
constexpr int32_t BOSS_SNAKE_SPEED = 8;

struct BossBallSnakeSegment;
using BossBallSnakeFn = void (*)(BossBallSnakeSegment* segment);

struct BossBallSnakeSegment {
    int32_t* alive_flag;   // the snake's shared flag
    int32_t x, y;
    int32_t speed;
    int32_t w, h;
    int32_t delay;
    int32_t trail_index;
    double heading;   // radians; the head's alone is used
    int32_t* trail_x;
    int32_t* trail_y;
    BossBallSnakeFn state_fn;
    BossBallSnakeFn draw_fn;
};

struct BossBallSnakeBody {
    BossBallSnakeSegment segments[BOSS_SNAKE_SEGMENTS];
    int32_t alive_flag;
    int32_t trail_x[BOSS_SNAKE_TRAIL];
    int32_t trail_y[BOSS_SNAKE_TRAIL];
};

// g_spawn_param holds the start heading in whole degrees.
void spawn_boss_ball_snake(int32_t x, int32_t y, int32_t kind, int32_t cell);
int boss_ball_snake_init(GameObject* record, int32_t x, int32_t y);
void boss_ball_snake_segment_init(BossBallSnakeSegment* segment, int32_t index, int32_t x, int32_t y, int32_t* trail_x,
                                  int32_t* trail_y, int32_t* alive_flag);
void boss_ball_snake_update(GameObject* record);
void boss_ball_snake_draw(GameObject* record);
// Ends the snake from outside, without a gem.
void boss_ball_snake_break_up(GameObject* record);

void boss_ball_snake_head_move(BossBallSnakeSegment* segment);
void boss_ball_snake_follower_move(BossBallSnakeSegment* segment);
void boss_ball_snake_segment_combat(BossBallSnakeSegment* segment);
void boss_ball_snake_segment_draw(BossBallSnakeSegment* segment);
