// The 3D pass and the scrolling floor behind the stages.
#pragma once
#include <cstdint>
#include "host/render.h"

// The vertex of every 3D quad (24 bytes, the world vertex format).
struct WorldVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(WorldVertex) == 24, "world vertex layout");

extern RenderVector3 g_camera_eye;
extern float g_floor_u;
extern float g_floor_v;
extern RenderLight g_light;
extern RenderMaterial g_material;

using Draw3dRoutine = void (*)();

void set_3d_camera();
void draw_3d_pass(Draw3dRoutine routine);
void fog_on();
void fog_off();
void set_lighting(int32_t mode);
void make_world_vertex(WorldVertex* vertex, float x, float y, float z, float u_pixels, float v_pixels);
void draw_world_fan(const WorldVertex* vertices);
void draw_floor_quad();
void draw_scenery_side();
void draw_scenery_forward();
void set_floor_view(float eye_x, float eye_y, float eye_z, float u, float v);
