/*
 * Turns codes in the spawn layer into objects through g_spawn_table, which must be filled first.
 * spawn_view handles the whole view, spawn_view_edges the strips one cell outside it. spawn_object
 * zeroes the cell of each object it makes and release_object writes the kind back, so repeated
 * passes over a strip do not duplicate a live object. Scan codes walk the layer instead and run
 * the first suitable code they meet, which may be another scan.
 */
#include "world/spawn.h"

#include "platform/app.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

SpawnFn g_spawn_table[SPAWN_CODE_COUNT] = {};

void spawn_from_cell(int32_t column, int32_t row, int32_t cell) {
    const int32_t code = static_cast<int8_t>(read_layer_cell(g_spawn_layer, column, row));
    if (code < 0 || code >= SPAWN_CODE_COUNT) return;
    // Code 0, which cells outside the map also give, is dispatched too, so its entry must hold a
    // function. Column 10 at scroll 300 spawns at x 20.
    g_spawn_table[code](column * 32 - g_scroll_x, row * 32 - g_scroll_y, code, cell);
}

void spawn_from_cell_initial(int32_t column, int32_t row, int32_t cell) { spawn_from_cell(column, row, cell); }

namespace {

void spawn_cell(int32_t column, int32_t row) { spawn_from_cell(column, row, column + row * g_map_width); }

}   // namespace

void spawn_view() {
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    for (int32_t i = 0; i < VIEW_ROWS; ++i)
        for (int32_t j = 0; j < VIEW_COLUMNS; ++j)
            spawn_from_cell_initial(c0 + j, r0 + i, (c0 + j) + (r0 + i) * g_map_width);
}

void spawn_column_right() {
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    // Keeps off the map's last column: at width 100, column 98 is the last one spawned here.
    if (c0 + VIEW_COLUMNS >= g_map_width - 1) return;
    for (int32_t i = 0; i < VIEW_ROWS; ++i) spawn_cell(c0 + VIEW_COLUMNS, r0 + i);
}

void spawn_column_left() {
    // At scroll 64 the strip is column 1; any less would reach column 0 or leave the map.
    if (g_scroll_x < 64) return;
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    for (int32_t i = 0; i < VIEW_ROWS; ++i) spawn_cell(c0 - 1, r0 + i);
}

void spawn_row_below() {
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    if (r0 + VIEW_ROWS >= g_map_height - 1) return;
    for (int32_t j = 0; j < VIEW_COLUMNS; ++j) spawn_cell(c0 + j, r0 + VIEW_ROWS);
}

void spawn_row_above() {
    if (g_scroll_y < 64) return;
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    for (int32_t j = 0; j < VIEW_COLUMNS; ++j) spawn_cell(c0 + j, r0 - 1);
}

void spawn_view_edges() {
    const ActorBody* player = find_player();
    // Without a player, or in any state but these two, the edges spawn nothing.
    if (!player || (player->state_fn != player_normal && player->state_fn != player_hit)) return;
    spawn_column_right();
    spawn_column_left();
    spawn_row_below();
    spawn_row_above();
}

void spawn_none(int32_t, int32_t, int32_t, int32_t) {}

void spawn_player(int32_t x, int32_t y, int32_t code, int32_t cell) {
    // Only marked here; update_objects releases the old record at the end of its pass.
    if (GameObject* old = find_object_by_kind(g_active_head.next, KIND_PLAYER)) old->active = 0;
    spawn_object(x, y, code, cell, player_init);
    spawn_stage_object(0, 0, KIND_STAGE, 0);
    if (g_character == 1) spawn_companion(x, y, KIND_COMPANION, 0);
}

// Moves before it looks, so the starting cell is not tested. step must be the index change that
// matches dx and dy, or the spawner gets the wrong cell.
void spawn_first_ahead(int32_t x, int32_t dx, int32_t y, int32_t dy, int32_t cell, int32_t step) {
    for (int32_t n = 0; n < SCAN_REACH; ++n) {
        x += dx;
        y += dy;
        if (!is_in_map_interior(x, y)) return;
        cell += step;
        const int32_t code = static_cast<int8_t>(get_layer_byte(x, y, g_spawn_layer));
        // Lower codes are stepped over; the first one in range ends the walk, whatever its spawner
        // does.
        if (code >= KIND_SCAN_RIGHT && code < SPAWN_CODE_COUNT) {
            g_spawn_table[code](x, y, code, cell);
            return;
        }
    }
}

namespace {

// The cells of the scans now running, outermost first. Two scan codes that
// face each other would otherwise find each other for ever.
int32_t g_running_scans[SCAN_CHAIN_MAX];
int32_t g_running_scan_count = 0;

// The list works as a stack, pushed before the walk and popped after it. If a right scan at cell
// 10 meets a left scan at 12 that leads back to 10, cell 10 is still listed and the chain ends.
void run_scan(int32_t x, int32_t dx, int32_t y, int32_t dy, int32_t cell, int32_t step) {
    if (g_running_scan_count >= SCAN_CHAIN_MAX) return;
    for (int32_t i = 0; i < g_running_scan_count; ++i)
        if (g_running_scans[i] == cell) return;
    g_running_scans[g_running_scan_count++] = cell;
    spawn_first_ahead(x, dx, y, dy, cell, step);
    --g_running_scan_count;
}

}   // namespace

void spawn_scan_right(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, 32, y, 0, cell, 1); }
void spawn_scan_left(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, -32, y, 0, cell, -1); }
void spawn_scan_down(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, 0, y, 32, cell, g_map_width); }
// One row up is a whole map width back: at width 100, cell 250 leads to 150.
void spawn_scan_up(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, 0, y, -32, cell, -g_map_width); }
