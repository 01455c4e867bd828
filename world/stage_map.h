// The stage's scenery behind the map: the floor each stage has, the floor's
// movement with the camera, and the stage object's update and draw.
#pragma once
#include <cstdint>

enum : int32_t { SCENERY_SIDE = 0, SCENERY_FORWARD = 1 };

extern const int32_t g_stage_scenery[10];

void eye_height_step();
void floor_scroll_side();
void floor_scroll_forward();
void stage_map_update();
void stage_map_draw();
