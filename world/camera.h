// Scroll requests, the camera and the stage object. Objects keep screen
// positions; a camera move is asked for during an update, applied by the stage
// object after everything else has moved, and taken into every stored point by
// the draws of the next frame.
#pragma once
#include <cstdint>
#include "world/pool.h"

extern int32_t g_scroll_x;
extern int32_t g_scroll_y;
extern int32_t g_scroll_h_speed;
extern int32_t g_scroll_h_state;
extern int32_t g_scroll_v_speed;
extern int32_t g_scroll_v_state;

enum : int32_t { SCROLL_NONE = 0, SCROLL_RIGHT = 1, SCROLL_LEFT = 2 };
enum : int32_t { SCROLL_DOWN = 1, SCROLL_UP = 2 };

using StageRoutine = void (*)();

struct StageBody {
    StageRoutine update;
    StageRoutine draw;
};

void clear_scroll_requests();
void shift_point_by_scroll(int32_t* x, int32_t* y);
void update_camera();

void spawn_stage_object(int32_t x, int32_t y, int32_t kind, int32_t cell);
int stage_object_init(GameObject* record, int32_t x, int32_t y);
void stage_object_update(GameObject* record);
void stage_object_draw(GameObject* record);
