/*
 * Turns the bytes of the map's spawn layer into live objects. Each byte is a code that indexes
 * g_spawn_table, and the spawner found there receives the cell's screen position and index.
 * spawn_view covers the whole view when a stage starts, and spawn_view_edges covers the strips
 * just outside it as play goes on. Scan codes make no object themselves but search along a line
 * and run the first suitable code through the same table. Reading a strip again does not duplicate
 * a living object, because spawn_object empties its cell and release_object refills it.
 * register_spawn_table has to run before any of this.
 */
#include "world/spawn.h"
#include "kinds/ball_snake.h"
#include "kinds/bobber.h"
#include "kinds/bosses/brute.h"
#include "kinds/bosses/gunner.h"
#include "kinds/bosses/partner.h"
#include "kinds/bosses/rings.h"
#include "kinds/bosses/tentacles.h"
#include "kinds/bosses/warper.h"
#include "kinds/flyer.h"
#include "kinds/hoppers.h"
#include "kinds/items.h"
#include "kinds/orb_arms.h"
#include "kinds/orb_cluster.h"
#include "kinds/orb_wheel.h"
#include "kinds/pillar.h"
#include "kinds/platforms.h"
#include "kinds/rail_snakes.h"
#include "kinds/swing_arm.h"
#include "kinds/walkers.h"
#include "kinds/wheel.h"
#include "platform/app.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

// Null until register_spawn_table runs. The callers check the range of a code but not the pointer,
// so every code below SPAWN_CODE_COUNT that a map can hold needs an entry.
SpawnFn g_spawn_table[SPAWN_CODE_COUNT] = {};

// The index is also the object's kind: spawn_player, for one, passes its code on as the kind, and
// release_object writes the kind back to the cell as the code. An object stored under a different
// kind would come back as something else.
void register_spawn_table() {
    g_spawn_table[KIND_NONE] = spawn_none;
    g_spawn_table[KIND_PLAYER] = spawn_player;
    g_spawn_table[KIND_SCAN_RIGHT] = spawn_scan_right;
    g_spawn_table[KIND_SCAN_LEFT] = spawn_scan_left;
    g_spawn_table[KIND_SCAN_DOWN] = spawn_scan_down;
    g_spawn_table[KIND_SCAN_UP] = spawn_scan_up;
    g_spawn_table[KIND_PATH_PLATFORM_LEFT] = spawn_path_platform_left;
    g_spawn_table[KIND_PATH_PLATFORM_UP] = spawn_path_platform_up;
    g_spawn_table[KIND_PLATFORM_SINKING] = spawn_platform_sinking;
    g_spawn_table[KIND_WALKER_FLOOR] = spawn_walker_floor;
    g_spawn_table[KIND_ORB_ARMS_UP] = spawn_orb_arms_up;
    g_spawn_table[KIND_ORB_ARMS_DOWN] = spawn_orb_arms_down;
    g_spawn_table[KIND_PLATFORM_WHEEL] = spawn_platform_wheel;
    g_spawn_table[KIND_HOPPER_A] = spawn_hopper_a;
    g_spawn_table[KIND_HOPPER_B] = spawn_hopper_b;
    g_spawn_table[KIND_ORB_WHEEL] = spawn_orb_wheel;
    g_spawn_table[KIND_HEAL_ITEM] = spawn_heal_item;
    g_spawn_table[KIND_SCORE_GEM] = spawn_score_gem;
    g_spawn_table[KIND_RAIL_SNAKE_RIGHT] = spawn_rail_snake_right;
    g_spawn_table[KIND_RAIL_SNAKE_LEFT] = spawn_rail_snake_left;
    g_spawn_table[KIND_RAIL_SNAKE_DOWN] = spawn_rail_snake_down;
    g_spawn_table[KIND_RAIL_SNAKE_UP] = spawn_rail_snake_up;
    g_spawn_table[KIND_WALKER_CEILING] = spawn_walker_ceiling;
    g_spawn_table[KIND_FLIPPER_CEILING] = spawn_flipper_ceiling;
    g_spawn_table[KIND_FLIPPER_FLOOR] = spawn_flipper_floor;
    g_spawn_table[KIND_BOSS_RINGS] = spawn_boss_rings;
    g_spawn_table[KIND_GOAL] = spawn_goal;
    g_spawn_table[KIND_TUMBLING_PILLAR] = spawn_tumbling_pillar;
    g_spawn_table[KIND_BOSS_TENTACLES] = spawn_boss_tentacles;
    g_spawn_table[KIND_HOMING_FLYER] = spawn_homing_flyer;
    g_spawn_table[KIND_ORB_CLUSTER] = spawn_orb_cluster;
    g_spawn_table[KIND_PLATFORM_ELEVATOR] = spawn_platform_elevator;
    g_spawn_table[KIND_BALL_SNAKE] = spawn_ball_snake;
    g_spawn_table[KIND_SWING_ARM] = spawn_swing_arm;
    g_spawn_table[KIND_RISER] = spawn_riser;
    g_spawn_table[KIND_BOSS_WARPER] = spawn_boss_warper;
    g_spawn_table[KIND_BOBBER] = spawn_bobber;
    g_spawn_table[KIND_BOSS_BRUTE] = spawn_boss_brute;
    g_spawn_table[KIND_BOSS_GUNNER] = spawn_boss_gunner;
    g_partner_closing_state = warper_partner_fall;
    g_partner_closing_draw = warper_partner_draw_plain;

    // Slot 0 holds a real function, so an actor with no wall to test can still call through the
    // table.
    g_wall_probes[0] = probe_none;
    g_wall_probes[1] = probe_right_wall;
    g_wall_probes[2] = probe_left_wall;
    g_floor_probes[0] = probe_floor;
    g_floor_probes[1] = probe_ceiling;
}

void spawn_from_cell(int32_t column, int32_t row, int32_t cell) {
    // The signed cast makes bytes 128 to 255 negative, so 0xFF becomes -1 and is rejected below
    // with the codes past the table's end.
    const int32_t code = static_cast<int8_t>(read_layer_cell(g_spawn_layer, column, row));
    if (code < 0 || code >= SPAWN_CODE_COUNT) return;
    // Cells are 32 pixels wide and high. With g_scroll_x at 330, column 12 gives x = 384 - 330 =
    // 54.
    g_spawn_table[code](column * 32 - g_scroll_x, row * 32 - g_scroll_y, code, cell);
}

void spawn_from_cell_initial(int32_t column, int32_t row, int32_t cell) { spawn_from_cell(column, row, cell); }

namespace {

// Cells are numbered row by row: in a map 100 wide, column 5 of row 2 is cell 205.
void spawn_cell(int32_t column, int32_t row) { spawn_from_cell(column, row, column + row * g_map_width); }

}   // namespace

// Needs the map loaded and the scroll set. The shift by 5 divides by 32 and rounds down, so a
// scroll of 330 starts at column 10, whose left edge is at x = -10, partly in view.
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
    // Keeps the strip off the map's last column: with a width of 100, column 98 is the last one
    // spawned here.
    if (c0 + VIEW_COLUMNS >= g_map_width - 1) return;
    for (int32_t i = 0; i < VIEW_ROWS; ++i) spawn_cell(c0 + VIEW_COLUMNS, r0 + i);
}

void spawn_column_left() {
    // The mirror of the right-hand limit: at a scroll of 64 the strip is column 1, so column 0 is
    // never spawned from here.
    if (g_scroll_x < 64) return;
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    for (int32_t i = 0; i < VIEW_ROWS; ++i) spawn_cell(c0 - 1, r0 + i);
}

void spawn_row_below() {
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    // Same limit as for columns: the map's last row is left out.
    if (r0 + VIEW_ROWS >= g_map_height - 1) return;
    for (int32_t j = 0; j < VIEW_COLUMNS; ++j) spawn_cell(c0 + j, r0 + VIEW_ROWS);
}

void spawn_row_above() {
    // Below 64 the strip would be row 0 or lie above the map.
    if (g_scroll_y < 64) return;
    const int32_t c0 = g_scroll_x >> 5;
    const int32_t r0 = g_scroll_y >> 5;
    for (int32_t j = 0; j < VIEW_COLUMNS; ++j) spawn_cell(c0 + j, r0 - 1);
}

// Strips are read only while the player is in its normal or hit state, told apart by function
// address. In the frozen, after-boss and walking states, or with no player, scrolling brings in
// nothing new.
void spawn_view_edges() {
    const ActorBody* player = find_player();
    if (!player || (player->state_fn != player_normal && player->state_fn != player_hit)) return;
    spawn_column_right();
    spawn_column_left();
    spawn_row_below();
    spawn_row_above();
}

// Gives KIND_NONE a callable entry, so spawn_from_cell needs no special case for it.
void spawn_none(int32_t, int32_t, int32_t, int32_t) {}

// Also brings in the stage object and, for character 1, the companion, so one map code sets up the
// whole cast. An earlier player is only marked; it stays in the active list, ahead of the new one,
// until the next sweep.
void spawn_player(int32_t x, int32_t y, int32_t code, int32_t cell) {
    if (GameObject* old = find_object_by_kind(g_active_head.next, KIND_PLAYER)) old->active = 0;
    spawn_object(x, y, code, cell, player_init);
    spawn_stage_object(0, 0, KIND_STAGE, 0);
    if (g_character == 1) spawn_companion(x, y, KIND_COMPANION, 0);
}

// Moves before it reads, so the scan's own cell is never examined. A right scan at x = 64 in cell
// 205 looks at cell 206 (x = 96) up to cell 214 (x = 352), nine cells in all. It stops early at
// the edge of the map interior or at the first code it can run.
void spawn_first_ahead(int32_t x, int32_t dx, int32_t y, int32_t dy, int32_t cell, int32_t step) {
    for (int32_t n = 0; n < SCAN_REACH; ++n) {
        x += dx;
        y += dy;
        if (!is_in_map_interior(x, y)) return;
        cell += step;
        const int32_t code = static_cast<int8_t>(get_layer_byte(x, y, g_spawn_layer));
        // Codes below KIND_SCAN_RIGHT are passed over and the search goes on; scan codes
        // themselves are accepted, which is how chains arise.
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
// Depth of the chain; back at 0 once the outermost scan returns.
int32_t g_running_scan_count = 0;

// Re-entered through the table when a scan finds another scan. Say a right scan in cell 10 finds a
// left scan in cell 13: the second finds cell 10 again, sees it in the list and returns, and both
// unwind. The count drops only after the nested call, so the list holds exactly the scans still
// running.
void run_scan(int32_t x, int32_t dx, int32_t y, int32_t dy, int32_t cell, int32_t step) {
    if (g_running_scan_count >= SCAN_CHAIN_MAX) return;
    for (int32_t i = 0; i < g_running_scan_count; ++i)
        if (g_running_scans[i] == cell) return;
    g_running_scans[g_running_scan_count++] = cell;
    spawn_first_ahead(x, dx, y, dy, cell, step);
    --g_running_scan_count;
}

}   // namespace

// The pixel step and the cell step must describe the same move: one cell down is 32 pixels in y
// and g_map_width in the index. If they disagreed, the object would be tied to the wrong cell.
void spawn_scan_right(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, 32, y, 0, cell, 1); }
void spawn_scan_left(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, -32, y, 0, cell, -1); }
void spawn_scan_down(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, 0, y, 32, cell, g_map_width); }
void spawn_scan_up(int32_t x, int32_t y, int32_t, int32_t cell) { run_scan(x, 0, y, -32, cell, -g_map_width); }
