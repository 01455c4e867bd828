// "map.dat" and the tile layer.
#pragma once
#include <cstdint>

extern int32_t g_map_width;
extern int32_t g_map_height;

int load_map();
void draw_tiles();
