// The 3D camera and pass, fog, the light and material of every device, and
// the stage scenery's drawing: background panel and the fogged floor.
#include "platform/floor3d.h"

#include <cstring>

#include "platform/draw2d.h"
#include "platform/graphics.h"
#include "platform/keys.h"

// Draws the stage scenery in two layers: a flat background panel, then a textured floor quad in a
// 3D pass over it. set_floor_view only stores the camera eye and the floor's atlas origin; the
// next pass reads them, so it has to run before the scenery is drawn. draw_3d_pass switches depth
// writes and fog on around the routine it is given and off again afterwards.
RenderVector3 g_camera_eye = {0.0f, 0.0f, -10.0f};
float g_floor_u = 0.0f;
float g_floor_v = 1024.0f;
RenderLight g_light = {};
RenderMaterial g_material = {};

namespace {

// Float render states travel as 32-bit words, so the bit pattern is copied: 25.0f becomes
// 0x41C80000, where a cast would give 25.
uint32_t float_bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

}   // namespace

void set_3d_camera() {
    RenderMatrix projection, view;
    render_matrix_perspective_fov_lh(&projection, 1.0471976f, 1.0f, 1.0f, 100.0f);
    render_set_transform(g_device, RENDER_TS_PROJECTION, &projection);
    // The camera faces the origin, so the eye must be neither there nor straight above or below
    // it, where the view matrix has no defined axes.
    const RenderVector3 at = {0.0f, 0.0f, 0.0f};
    const RenderVector3 up = {0.0f, 1.0f, 0.0f};
    render_matrix_look_at_lh(&view, &g_camera_eye, &at, &up);
    render_set_transform(g_device, RENDER_TS_VIEW, &view);
}

void draw_3d_pass(Draw3dRoutine routine) {
    // Only depth is cleared, which keeps the background panel already drawn.
    render_clear(g_device, 0, nullptr, RENDER_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    set_3d_camera();
    render_set_render_state(g_device, RENDER_RS_ZWRITEENABLE, 1);
    fog_on();
    RenderMatrix identity;
    render_matrix_identity(&identity);
    render_set_transform(g_device, RENDER_TS_WORLD, &identity);
    render_set_fvf(g_device, RENDER_FVF_WORLD);
    routine();
    fog_off();
    render_set_render_state(g_device, RENDER_RS_ZWRITEENABLE, 0);
}

void fog_on() {
    // The option must not change during a pass: set to 0 between fog_on and fog_off, it would
    // leave fog enabled.
    if (g_opt_fog == 0) return;
    render_set_render_state(g_device, RENDER_RS_FOGENABLE, 1);
    render_set_render_state(g_device, RENDER_RS_FOGCOLOR, 0x00FFFFFFu);
    render_set_render_state(g_device, RENDER_RS_FOGSTART, float_bits(0.0f));
    // Linear fog towards white: at depth 10 a vertex keeps (25 - 10) / 25 = 60% of its own colour.
    render_set_render_state(g_device, RENDER_RS_FOGEND, float_bits(25.0f));
    render_set_render_state(g_device, RENDER_RS_FOGVERTEXMODE, RENDER_FOG_LINEAR);
}

void fog_off() {
    if (g_opt_fog == 0) return;
    render_set_render_state(g_device, RENDER_RS_FOGENABLE, 0);
}

// Mode 0 fills and uploads the light and material; mode 1 only switches lighting back on and so
// relies on an earlier mode 0.
void set_lighting(int32_t mode) {
    if (mode == 0) {
        g_material = {};
        g_material.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        g_material.ambient = {0.5f, 0.5f, 0.5f, 0.0f};
        g_light = {};
        g_light.type = RENDER_LIGHT_DIRECTIONAL;
        g_light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        g_light.ambient = {0.5f, 0.5f, 0.5f, 0.0f};
        g_light.position = {0.0f, 0.0f, 0.0f};
        g_light.direction = {0.0f, 0.0f, 10.0f};
        render_set_render_state(g_device, RENDER_RS_LIGHTING, 1);
        render_set_render_state(g_device, RENDER_RS_SPECULARENABLE, 0);
        render_set_light(g_device, 0, &g_light);
        render_set_material(g_device, &g_material);
        render_light_enable(g_device, 0, 1);
    } else if (mode == 1) {
        render_set_render_state(g_device, RENDER_RS_LIGHTING, 1);
    } else {
        render_set_render_state(g_device, RENDER_RS_LIGHTING, 0);
    }
}

void make_world_vertex(WorldVertex* vertex, float x, float y, float z, float u_pixels, float v_pixels) {
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    vertex->diffuse = 0xFFFFFFFFu;
    // Atlas pixels become 0..1 coordinates: pixel 1024 gives 0.5.
    vertex->u = u_pixels / 2048.0f;
    vertex->v = v_pixels / 2048.0f;
}

// The four corners must go round the quad, since the fan makes triangles 0-1-2 and 0-2-3.
void draw_world_fan(const WorldVertex* vertices) {
    render_draw_primitive_up(g_device, RENDER_PT_TRIANGLEFAN, 2, vertices, sizeof(WorldVertex));
}

void draw_floor_quad() {
    const float u = g_floor_u, v = g_floor_v;
    WorldVertex q[4];
    make_world_vertex(&q[0], -15.0f, -1.0f, 10.0f, u, v);
    make_world_vertex(&q[1], 15.0f, -1.0f, 10.0f, u + 320.0f, v);
    make_world_vertex(&q[2], 15.0f, -1.0f, -10.0f, u + 320.0f, v + 240.0f);
    make_world_vertex(&q[3], -15.0f, -1.0f, -10.0f, u, v + 240.0f);
    draw_world_fan(q);
}

void draw_scenery_side() {
    draw_background_0();
    draw_3d_pass(draw_floor_quad);
}

void draw_scenery_forward() {
    draw_background_1();
    draw_3d_pass(draw_floor_quad);
}

void set_floor_view(float eye_x, float eye_y, float eye_z, float u, float v) {
    g_camera_eye = {eye_x, eye_y, eye_z};
    g_floor_u = u;
    g_floor_v = v;
}
