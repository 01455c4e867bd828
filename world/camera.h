// Scroll requests, the camera and the stage object.
#pragma once
#include <cstdint>

extern int32_t g_scroll_x;
extern int32_t g_scroll_y;
extern int32_t g_scroll_h_speed;
extern int32_t g_scroll_h_state;
extern int32_t g_scroll_v_speed;
extern int32_t g_scroll_v_state;

void clear_scroll_requests();
void shift_point_by_scroll(int32_t* x, int32_t* y);
void update_camera();
