// The map tool's reading of a stage's cells, shared by the files of its rules.
#pragma once
#include <string>
#include <vector>

#include "tools/content_map.h"

inline int tile_at(const Stage& s, int col, int row) { return s.tiles[size_t(col + row * s.width)]; }
inline int spawn_at(const Stage& s, int col, int row) { return s.spawns[size_t(col + row * s.width)]; }
// As the game compares: walls are codes above sinking ground, floors above decor.
inline bool is_wall(int tile) { return tile > TILE_SINK; }

// "NAME: cell (col, row): rule".
std::string at_cell(const Stage& s, int col, int row, const std::string& rule);
// "(col, row)", a cell a rule names besides its own.
inline std::string cell_text(int col, int row) { return "(" + std::to_string(col) + ", " + std::to_string(row) + ")"; }
// The cells the scan codes and block breaking work in: all but the map's border.
bool in_interior(const Stage& s, int col, int row);
// A floor somewhere below (col, row) in its column.
bool floor_below(const Stage& s, int col, int row);
// The first cell in reading order of cols x rows from (col, row) that is
// outside the map or holds a wall; false when the box is clear.
bool first_wall_in(const Stage& s, int col, int row, int cols, int rows, int* wc, int* wr);

// The rules for where the kind of spawn code `code` may lie so that it can
// spawn and work, each broken one appended to out (content_map_place.cpp).
void check_placement(const Stage& s, int col, int row, int code, std::vector<std::string>* out);
