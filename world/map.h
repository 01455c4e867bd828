// "map.dat" and the tile layer: the stage's two byte layers, the map size and
// the cell lookups that turn a screen point into a cell.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int32_t MAP_SLOT_COUNT = 20;
constexpr int32_t MAP_TABLE_SIZE = MAP_SLOT_COUNT * 4;
constexpr int32_t MAP_RECORD_HEADER_SIZE = 20;
constexpr int32_t CELL_SIZE = 32;
constexpr int32_t VIEW_COLUMNS = 21;
constexpr int32_t VIEW_ROWS = 16;

// Tile codes, read as signed bytes: below 64 (negative included) is empty.
enum : int32_t {
    TILE_DECOR = 64,
    TILE_SINKING = 65,
    TILE_BREAKABLE = 66,
    TILE_ICE = 67,
    TILE_HIDDEN_WALL = 74,
};

extern int32_t g_map_width;
extern int32_t g_map_height;
extern int32_t g_input_length;
extern int32_t g_scroll_x;
extern int32_t g_scroll_y;

int load_map();
void clear_map_buffers();
void draw_tiles();
void get_tile_rect(int32_t code, RECT* rect);

// The one gate to both layers. Every read and write of a layer cell goes
// through it: a cell outside the map (or a layer not yet allocated) reads as
// empty (0) and ignores writes, so no lookup ever leaves the buffers.
uint8_t* layer_cell(uint8_t* layer, int64_t column, int64_t row);
uint8_t read_layer_cell(uint8_t* layer, int64_t column, int64_t row);
void write_layer_cell(uint8_t* layer, int64_t column, int64_t row, uint8_t value);
// The same by cell index (column + row * width), as objects store their cell.
void write_layer_index(uint8_t* layer, int32_t cell, uint8_t value);

int32_t cell_index_at(int32_t x, int32_t y);
uint8_t get_layer_byte(int32_t x, int32_t y, uint8_t* layer);
void set_layer_byte(int32_t x, int32_t y, uint8_t* layer, uint8_t value);
int is_in_map_interior(int32_t x, int32_t y);
