// Scroll requests, the camera and the stage object.
#pragma once
#include <cstdint>

extern int32_t g_scroll_x;
extern int32_t g_scroll_y;

void clear_scroll_requests();
