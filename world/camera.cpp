#include "world/camera.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/stage_map.h"

int32_t g_scroll_h_speed = 0;
int32_t g_scroll_h_state = 0;
int32_t g_scroll_v_speed = 0;
int32_t g_scroll_v_state = 0;

void clear_scroll_requests() {
    g_scroll_h_speed = 0;
    g_scroll_h_state = 0;
    g_scroll_v_speed = 0;
    g_scroll_v_state = 0;
}

void shift_point_by_scroll(int32_t* x, int32_t* y) {
    if (g_scroll_h_state == SCROLL_RIGHT || g_scroll_h_state == SCROLL_LEFT) *x -= g_scroll_h_speed;
    if (g_scroll_v_state == SCROLL_DOWN || g_scroll_v_state == SCROLL_UP) *y -= g_scroll_v_speed;
}

// A request the camera cannot follow is cancelled, so the stored points stay
// where they are too. The limits are tested on the cell before the move.
void update_camera() {
    const int32_t c = g_scroll_x >> 5;
    const int32_t r = g_scroll_y >> 5;
    if (g_scroll_h_state == SCROLL_RIGHT) {
        if (c < g_map_width - VIEW_COLUMNS)
            g_scroll_x += g_scroll_h_speed;
        else
            g_scroll_h_state = SCROLL_NONE;
    }
    if (g_scroll_h_state == SCROLL_LEFT) {
        if (c > 0)
            g_scroll_x += g_scroll_h_speed;
        else
            g_scroll_h_state = SCROLL_NONE;
    }
    // The bottom limit leaves the map's last rows below the view, so the
    // player can fall out through them.
    if (g_scroll_v_state == SCROLL_DOWN) {
        if (r < g_map_height - 24)
            g_scroll_y += g_scroll_v_speed;
        else
            g_scroll_v_state = SCROLL_NONE;
    }
    if (g_scroll_v_state == SCROLL_UP) {
        if (r > 0)
            g_scroll_y += g_scroll_v_speed;
        else
            g_scroll_v_state = SCROLL_NONE;
    }
}

void spawn_stage_object(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, stage_object_init);
}

int stage_object_init(GameObject* record, int32_t, int32_t) {
    record->update_priority = 5;
    record->draw_layer = 1;
    record->update = stage_object_update;
    record->draw = stage_object_draw;
    StageBody* body = object_body<StageBody>(record);
    body->update = stage_map_update;
    body->draw = stage_map_draw;
    return 1;
}

void stage_object_update(GameObject* record) { object_body<StageBody>(record)->update(); }

// While the backdrop covers the screen the terrain is not drawn at all.
void stage_object_draw(GameObject* record) {
    if (GameObject* fade = find_object_by_kind(g_active_head.next, KIND_BACKDROP_FADE))
        if (*object_body<int32_t>(fade) >= 255) return;
    object_body<StageBody>(record)->draw();
}
