// Rail snakes: chains of ten orbs that run along the rail codes laid in the
// spawn layer, each orb one cell behind the one before it.
#pragma once
#include <cstdint>
#include "world/pool.h"

constexpr int32_t RAIL_SNAKE_SEGMENT_COUNT = 10;

// Directions, and as a bit set the directions a rail cell allows.
enum : int32_t { RAIL_DIR_RIGHT = 1, RAIL_DIR_LEFT = 2, RAIL_DIR_DOWN = 4, RAIL_DIR_UP = 8 };
enum : int32_t { RAIL_CODE_FIRST = 61, RAIL_CODE_LAST = 73 };

struct RailSnakeSegment;
using RailSnakeFn = void (*)(RailSnakeSegment* segment);

struct RailSnakeSegment {
    int32_t x, y;
    int32_t dx, dy;
    int32_t cell;
    int32_t w, h;
    int32_t direction;
    int32_t* hp;
    RailSnakeFn move;
    RailSnakeFn draw;
};

struct RailSnakeBody {
    int32_t hp;
    RailSnakeSegment segments[RAIL_SNAKE_SEGMENT_COUNT];   // 0 is the head
};

void spawn_rail_snake_right(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_rail_snake_left(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_rail_snake_down(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_rail_snake_up(int32_t x, int32_t y, int32_t code, int32_t cell);
int rail_snake_right_init(GameObject* record, int32_t x, int32_t y);
int rail_snake_left_init(GameObject* record, int32_t x, int32_t y);
int rail_snake_down_init(GameObject* record, int32_t x, int32_t y);
int rail_snake_up_init(GameObject* record, int32_t x, int32_t y);
int rail_snake_init(GameObject* record, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t direction);
void rail_snake_segment_init(RailSnakeSegment* segment, int32_t index, int32_t x, int32_t y, int32_t dx, int32_t dy,
                             int32_t direction, int32_t* hp);
void rail_snake_update(GameObject* record);
void rail_snake_draw(GameObject* record);
void rail_snake_head_move(RailSnakeSegment* head);
void rail_snake_follower_move(RailSnakeSegment* segment);
void rail_snake_choose_direction(RailSnakeSegment* head);
void rail_snake_segment_collide(RailSnakeSegment* segment);
void rail_snake_segment_draw(RailSnakeSegment* segment);
