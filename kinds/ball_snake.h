// Ball snake: a flying chain of ten balls. The head homes on the player and
// records its path; each follower replays it some updates later. One hit on
// any ball dooms them all, and they burst from head to tail.
#pragma once
#include <cstdint>
#include "world/pool.h"

constexpr int32_t BALL_SNAKE_SEGMENT_COUNT = 10;
constexpr int32_t BALL_SNAKE_TRAIL = 40;

struct BallSnakeSegment;
using BallSnakeFn = void (*)(BallSnakeSegment* segment);

struct BallSnakeSegment {
    int32_t x, y;
    int32_t speed;
    int32_t w, h;
    int32_t start_delay;
    int32_t death_delay;
    int32_t trail_index;
    double heading;
    int32_t* trail_x;
    int32_t* trail_y;
    int32_t* flag;
    BallSnakeFn state;
    BallSnakeFn draw;
};

struct BallSnakeBody {
    BallSnakeSegment segments[BALL_SNAKE_SEGMENT_COUNT];   // 0 is the head
    int32_t hit;
    int32_t trail_x[BALL_SNAKE_TRAIL];
    int32_t trail_y[BALL_SNAKE_TRAIL];
};

void spawn_ball_snake(int32_t x, int32_t y, int32_t code, int32_t cell);
int ball_snake_init(GameObject* record, int32_t x, int32_t y);
void ball_snake_segment_init(BallSnakeSegment* segment, int32_t i, int32_t x, int32_t y, int32_t* trail_x,
                             int32_t* trail_y, int32_t* flag);
void ball_snake_update(GameObject* record);
void ball_snake_draw(GameObject* record);
void ball_snake_head_move(BallSnakeSegment* head);
void ball_snake_follower_move(BallSnakeSegment* segment);
void ball_snake_segment_dying(BallSnakeSegment* segment);
void ball_snake_segment_done(BallSnakeSegment* segment);
void ball_snake_segment_draw(BallSnakeSegment* segment);
void ball_snake_segment_gone_draw(BallSnakeSegment* segment);
