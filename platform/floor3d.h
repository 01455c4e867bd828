// The 3D pass and the scrolling floor behind the stages.
#pragma once

void set_floor_view(float eye_x, float eye_y, float eye_z, float u, float v);
void stage_map_update();
void stage_map_draw();
