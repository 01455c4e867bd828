// A small stage record for the map tool's tests: sources, rules and files.
#pragma once
#include <cstdint>

#include "tools/content_map.h"

// Solid floor (68) on rows 16..23 of a 30 by 24 map, the player at (3, 14),
// the goal at (25, 14), camera at the top-left.
inline Stage small_stage() {
    Stage s;
    s.name = "test.tmx";
    s.width = 30;
    s.height = 24;
    s.tiles.assign(size_t(s.width * s.height), 0);
    s.spawns.assign(size_t(s.width * s.height), 0);
    for (int r = 16; r < s.height; r++)
        for (int c = 0; c < s.width; c++) s.tiles[size_t(c + r * s.width)] = 68;
    s.spawns[size_t(3 + 14 * s.width)] = 1;
    s.spawns[size_t(25 + 14 * s.width)] = 26;
    s.input.assign(100, 1);
    return s;
}

inline void set_spawn(Stage& s, int c, int r, uint8_t v) { s.spawns[size_t(c + r * s.width)] = v; }
inline void set_tile(Stage& s, int c, int r, uint8_t v) { s.tiles[size_t(c + r * s.width)] = v; }
