// The stage's scenery behind the map: the floor each stage has, the floor's
// movement with the camera, and the stage object's update and draw.
#include "world/stage_map.h"

#include "platform/floor3d.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/scene.h"
#include "world/spawn.h"

// Indexed by stage - 1, so stages 4, 7 and 10 move forward and the rest sideways.
const int32_t g_stage_scenery[10] = {
    SCENERY_SIDE, SCENERY_SIDE,    SCENERY_SIDE, SCENERY_FORWARD, SCENERY_SIDE,
    SCENERY_SIDE, SCENERY_FORWARD, SCENERY_SIDE, SCENERY_SIDE,    SCENERY_FORWARD,
};

namespace {

int32_t stage_scenery() {
    // A stage outside 1 to 10 uses stage 1's entry, which keeps the index within the table.
    const int32_t stage = g_stage >= 1 && g_stage <= 10 ? g_stage : 1;
    return g_stage_scenery[stage - 1];
}

}   // namespace

void eye_height_step() {
    if (g_scroll_v_state == SCROLL_UP)
        g_camera_eye.y += 0.01f;
    else if (g_scroll_v_state == SCROLL_DOWN)
        g_camera_eye.y -= 0.01f;
    // At 0.01 a call, the eye takes about 400 calls from one limit to the other.
    if (g_camera_eye.y > 4.0f) g_camera_eye.y = 4.0f;
    if (g_camera_eye.y < 0.0f) g_camera_eye.y = 0.0f;
}

namespace {

void floor_scroll_u() {
    if (g_scroll_h_state == SCROLL_RIGHT)
        g_floor_u += 0.1f;
    else if (g_scroll_h_state == SCROLL_LEFT)
        g_floor_u -= 0.1f;
    if (g_floor_u > 32.0f) g_floor_u = 0.0f;
    if (g_floor_u < 0.0f) g_floor_u = 32.0f;
}

}   // namespace

void floor_scroll_side() {
    floor_scroll_u();
    eye_height_step();
}

void floor_scroll_forward() {
    floor_scroll_u();
    // Moves on every call, whether or not the camera scrolls, and wraps over a span of 32, about
    // 320 calls.
    g_floor_v -= 0.1f;
    if (g_floor_v <= 1024.0f) g_floor_v = 1056.0f;
    eye_height_step();
}

void stage_map_update() {
    spawn_view_edges();
    // Comes before the floor step, which reads the scroll states.
    update_camera();
    if (stage_scenery() == SCENERY_FORWARD)
        floor_scroll_forward();
    else
        floor_scroll_side();
}

void stage_map_draw() {
    if (stage_scenery() == SCENERY_FORWARD)
        draw_scenery_forward();
    else
        draw_scenery_side();
    // Drawn last, so the tiles cover the scenery.
    draw_tiles();
}
