// The spawn-code table and map spawning: the start view, the four edge strips
// just outside the view, and the scan codes that spawn the first object ahead.
#pragma once
#include <cstdint>
#include "world/kinds.h"

// A spawner gets the screen position of the cell's top-left corner, the code
// and the cell index; what it makes is its own business.
using SpawnFn = void (*)(int32_t x, int32_t y, int32_t code, int32_t cell);

// How far a scan code looks for the first code ahead of it.
constexpr int32_t SCAN_REACH = 9;
// Scans that find scan codes run those in turn; a chain never re-enters a scan
// that is still running and stops growing at this depth.
constexpr int32_t SCAN_CHAIN_MAX = 64;

// Filled by register_spawn_table (app/register.h).
extern SpawnFn g_spawn_table[SPAWN_CODE_COUNT];

void spawn_from_cell(int32_t column, int32_t row, int32_t cell);
void spawn_from_cell_initial(int32_t column, int32_t row, int32_t cell);
void spawn_view();
void spawn_view_edges();
void spawn_column_right();
void spawn_column_left();
void spawn_row_below();
void spawn_row_above();

void spawn_none(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_player(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_scan_right(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_scan_left(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_scan_down(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_scan_up(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_first_ahead(int32_t x, int32_t dx, int32_t y, int32_t dy, int32_t cell, int32_t step);
