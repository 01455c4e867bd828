/*
 * Moves bodies through a world of 32-pixel tiles and stops them at solid ones. actor_step adds a
 * fall table entry to y and runs a floor or ceiling probe, then adds vx to x and runs a wall
 * probe. The probes read g_tile_layer, snap the body back to the grid and return flags that the
 * step combines. fall_index carries the vertical motion from step to step: the step advances it,
 * and landing or bumping resets it. The probe tables start out null and are called unchecked, so
 * they must be filled before the first step.
 */
#include "world/actor.h"
#include <cmath>
#include <cstring>
#include "platform/app.h"
#include "platform/sound.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/fp.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"

const int32_t g_fall_table[FALL_TABLE_SIZE] = {-30, -24, -16, -8, -2, -1, 0, 0, 0, 1, 2, 8, 16, 24, 30};
// The other table with every sign reversed, so a body stepped with it falls upward.
const int32_t g_fall_table_mirrored[FALL_TABLE_SIZE] = {30, 24, 16, 8, 2, 1, 0, 0, 0, -1, -2, -8, -16, -24, -30};
const int32_t g_debris_hop_table[DEBRIS_HOP_TABLE_SIZE] = {-1, 0, 0, 0, 4, 4, 8, 8, 8, 16, 16, 32, 32, 48};

ProbeFn g_wall_probes[3] = {};
ProbeFn g_floor_probes[2] = {};

int is_x_on_grid(int32_t x) { return ((x + g_scroll_x) & 31) == 0; }
int is_y_on_grid(int32_t y) { return ((y + g_scroll_y) & 31) == 0; }
int is_on_grid(int32_t x, int32_t y) { return is_x_on_grid(x) && is_y_on_grid(y); }
void snap_x_left(int32_t* x) { *x -= (*x + g_scroll_x) & 31; }
// A coordinate already on a grid line moves a full 32 pixels here but stays put in snap_x_left.
// With no scroll, 70 goes to 96 or 64, and 64 goes to 96 or 64. The vertical pair behaves alike.
void snap_x_right(int32_t* x) { *x += 32 - ((*x + g_scroll_x) & 31); }
void snap_y_up(int32_t* y) { *y -= (*y + g_scroll_y) & 31; }
void snap_y_down(int32_t* y) { *y += 32 - ((*y + g_scroll_y) & 31); }

namespace {

// The signed cast turns bytes of 128 and above into negative codes, which rank below every
// positive tile code.
int8_t tile_at(int32_t x, int32_t y) { return static_cast<int8_t>(get_layer_byte(x, y, g_tile_layer)); }

// A probe looks at one cell per 32 pixels of the body's side, plus one when
// the side does not start on a grid line.
int32_t rows_covered(const ActorBody* body) { return (body->h >> 5) + (is_y_on_grid(body->y) ? 0 : 1); }
// Suits widths that are multiples of 32: 64 pixels cover two columns on a grid line and three off
// it.
int32_t columns_covered(const ActorBody* body) { return (body->w >> 5) + (is_x_on_grid(body->x) ? 0 : 1); }

// The first wall code in the column at px, from the body's top row downward; 0 if none.
int32_t first_wall_in_column(const ActorBody* body, int32_t px) {
    const int32_t rows = rows_covered(body);
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t code = tile_at(px, body->y + k * 32);
        // A sinking tile does not count as a wall, so bodies can enter it from the side.
        if (code > TILE_SINKING) return code;
    }
    return 0;
}

}   // namespace

uint32_t probe_none(ActorBody*) { return 0; }

uint32_t probe_right_wall(ActorBody* body) {
    if (!first_wall_in_column(body, body->x + body->w - 1)) return 0;
    // With x = 70 and w = 32 the right edge, 101, is in the tile at 96. Snapping to 64 puts the
    // edge at 95, just clear of it.
    snap_x_left(&body->x);
    return PROBE_WALL | PROBE_RIGHT;
}

uint32_t probe_left_wall(ActorBody* body) {
    if (!first_wall_in_column(body, body->x)) return 0;
    snap_x_right(&body->x);
    return PROBE_WALL | PROBE_LEFT;
}

uint32_t land_on_tile(ActorBody* body, int32_t code) {
    // Leaves y alone and reports no landing, so actor_step starts no jump from here. With the
    // normal table the body sinks 2 pixels a step.
    if (code == TILE_SINKING) {
        body->fall_index = FALL_INDEX_SINKING;
        return PROBE_SINKING;
    }
    snap_y_up(&body->y);
    body->fall_index = FALL_INDEX_FALL;
    if (code == TILE_ICE) return PROBE_STOP | PROBE_LANDED | PROBE_ICE;
    return PROBE_STOP | PROBE_LANDED | PROBE_GROUND;
}

uint32_t probe_floor(ActorBody* body) {
    const int32_t columns = columns_covered(body);
    const int32_t py = body->y + body->h - 1;
    for (int32_t k = 0; k < columns; ++k) {
        const int32_t code = tile_at(body->x + k * 32, py);
        // The leftmost tile that is not decor decides for the whole body, even if a different kind
        // lies beside it.
        if (code > TILE_DECOR) return land_on_tile(body, code);
    }
    return 0;
}

uint32_t bump_tile(ActorBody* body, int32_t code, int32_t cell) {
    // Adds to the step's own increment, so a rise through a sinking tile runs through the table
    // twice as fast.
    if (code == TILE_SINKING) {
        body->fall_index += 1;
        return 0;
    }
    // The block is cleared but still stops this rise like any solid tile.
    if (code == TILE_BREAKABLE) {
        spawn_block_debris(body->x, body->y - 16, KIND_BLOCK_DEBRIS, 0);
        write_layer_index(g_tile_layer, cell, 0);
        request_sound(SOUND_BLOCK_BREAK, SOUND_MODE_CONTINUE);
    }
    snap_y_down(&body->y);
    body->fall_index = FALL_INDEX_FALL;
    return PROBE_STOP | PROBE_CEILING;
}

uint32_t probe_ceiling(ActorBody* body) {
    const int32_t columns = columns_covered(body);
    for (int32_t k = 0; k < columns; ++k) {
        const int32_t px = body->x + k * 32;
        const int32_t code = tile_at(px, body->y);
        if (code > TILE_DECOR) return bump_tile(body, code, cell_index_at(px, body->y));
    }
    return 0;
}

// Overwrites the whole input word, so a pending jump is dropped too. With neither direction set,
// nothing changes.
void actor_turn_around(ActorBody* body) {
    const double s = std::fabs(body->vx);
    if (body->input & INPUT_LEFT) {
        body->input = INPUT_RIGHT;
        body->facing = FACING_RIGHT;
        body->vx = s;
    } else if (body->input & INPUT_RIGHT) {
        body->input = INPUT_LEFT;
        body->facing = FACING_LEFT;
        body->vx = -s;
    }
}

uint32_t actor_step(ActorBody* body, const int32_t* fall_table) {
    if (body->fall_index > FALL_INDEX_MAX) body->fall_index = FALL_INDEX_MAX;
    const int32_t dy = fall_table[body->fall_index];
    body->y += dy;
    // Vertical motion is settled first: a body still sunk in the floor would cover an extra row,
    // and the wall probe could take the floor for a wall.
    const uint32_t a = g_floor_probes[dy > 0 ? 0 : 1](body);
    if ((a & PROBE_LANDED) && (body->input & INPUT_JUMP)) {
        body->input &= ~static_cast<uint32_t>(INPUT_JUMP);
        body->fall_index = FALL_INDEX_JUMP;
    }
    // Also runs after a reset: landing writes 11, so a standing body next reads entry 12, drops 16
    // pixels and is snapped back up.
    body->fall_index += 1;
    body->x += fp_trunc(body->vx);
    const uint32_t b = g_wall_probes[body->vx > 0 ? 1 : body->vx < 0 ? 2 : 0](body);
    if ((a | b) & PROBE_WALL) {
        actor_turn_around(body);
        // Set after the turn, which would erase it; the body jumps at its next landing.
        body->input |= INPUT_JUMP;
    }
    return a | b;
}

void init_actor_body(ActorBody* body, int32_t x, int32_t y, int32_t w, int32_t h, double speed, ActorFn state_fn,
                     ActorFn draw_fn) {
    // Also clears hp, timer, input_fn and move_fn, so callers set those afterwards.
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = w;
    body->h = h;
    body->fall_index = FALL_INDEX_FALL;
    body->self = body;
    body->state_fn = state_fn;
    body->draw_fn = draw_fn;
    body->facing = FACING_LEFT;
    body->input = INPUT_LEFT;
    body->vx = -speed;
    const ActorBody* player = find_player();
    if (player && player->x >= body->x) {
        body->facing = FACING_RIGHT;
        body->input = INPUT_RIGHT;
        body->vx = speed;
    }
}

int is_off_screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The sums are 64-bit so that extreme positions cannot overflow.
    return x > 640 || y > 480 || int64_t{x} + w - 1 < 0 || int64_t{y} + h - 1 < 0;
}

int rect_in_active_area(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Reaches 192 pixels past the 640 by 480 screen on the right and bottom, and 224 on the left
    // and top.
    return x <= 832 && int64_t{x} + w >= -224 && y <= 672 && int64_t{y} + h >= -224;
}
