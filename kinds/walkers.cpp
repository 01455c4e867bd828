/*
 * Drives floor walkers, ceiling walkers and flippers as small state machines on one ActorBody. An
 * init function picks the first state; walker_update then calls state_fn once per update, followed
 * by collision, the area check and the end of a dead enemy. A state hands over by writing another
 * function into state_fn, which first runs in the next update. Walking and pausing share
 * walker_step, where floor and ceiling differ by the fall table passed in, and walker_body_draw
 * reads state_fn back to choose the image.
 */
#include "kinds/walkers.h"

#include "kinds/enemy.h"
#include "platform/archive.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/fp.h"

namespace {

// Atlas rows of 40 by 40 frames: the left image for anim_frame 0..3, the one
// 40 px to its right for 4..7.
constexpr int32_t FRAME_SIZE = 40;
constexpr int32_t FRAME_LEFT = 512;
constexpr int32_t ROW_RIGHT_FLOOR = 334;
constexpr int32_t ROW_RIGHT_CEILING = 374;
constexpr int32_t ROW_LEFT_FLOOR = 294;
constexpr int32_t ROW_LEFT_CEILING = 414;

// A new floor state must be added here, or walker_body_draw shows it with the ceiling rows.
// Flippers change rows as soon as state_fn changes, not when they reach the other surface.
bool is_floor_state(ActorFn state) {
    return state == walker_floor_wait || state == walker_floor_walk || state == walker_floor_pause ||
           state == flipper_floor_wait || state == flipper_floor_walk;
}

// From a timer of 30, thirty updates count down, the 31st sets next, and next first runs on the
// 32nd. No step is taken meanwhile, so the body neither falls nor animates, though walker_update
// still tests it for collisions.
void wait_then(ActorBody* body, ActorFn next) {
    if (body->timer > 0) {
        body->timer -= 1;
    } else {
        body->state_fn = next;
    }
}

// Falls, probes and turns at a wall like a step, but keeps its x and shows the
// standing image.
void pause_step(ActorBody* body, const int32_t* fall_table) {
    const int32_t x = body->x;
    walker_step(body, fall_table);
    // Restored only after the step, so the wall probe has tested the moved position and can still
    // turn the body.
    body->x = x;
    body->anim_frame = 0;
}

}   // namespace

void spawn_walker_floor(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, walker_floor_init);
}

void spawn_walker_ceiling(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, walker_ceiling_init);
}

void spawn_flipper_ceiling(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, flipper_ceiling_init);
}

void spawn_flipper_floor(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, flipper_floor_init);
}

int walker_init(GameObject* record, int32_t x, int32_t y, ActorFn first_state) {
    record->draw_layer = WALKER_DRAW_LAYER;
    record->update = walker_update;
    record->draw = walker_draw;
    ActorBody* body = object_body<ActorBody>(record);
    init_actor_body(body, x, y, WALKER_SIZE, WALKER_SIZE, WALKER_SPEED, first_state, walker_body_draw);
    body->timer = WALKER_START_WAIT;
    return is_off_screen(x, y, WALKER_SIZE, WALKER_SIZE);
}

int walker_floor_init(GameObject* record, int32_t x, int32_t y) { return walker_init(record, x, y, walker_floor_wait); }

int walker_ceiling_init(GameObject* record, int32_t x, int32_t y) {
    return walker_init(record, x, y, walker_ceiling_wait);
}

int flipper_ceiling_init(GameObject* record, int32_t x, int32_t y) {
    return walker_init(record, x, y, flipper_ceiling_wait);
}

int flipper_floor_init(GameObject* record, int32_t x, int32_t y) {
    return walker_init(record, x, y, flipper_floor_wait);
}

void walker_update(GameObject* record) {
    // Destroyed earlier in this pass with the ring boss's minions: a shot over
    // it must not kill it again (a second explosion, and a gem).
    if (record->active == 0) return;
    ActorBody* body = object_body<ActorBody>(record);
    body->state_fn(body);
    walker_collide(body);
    enemy_leave_area(&body->alive, body->x, body->y, body->w, body->h);
    // Comes last because both calls above get the address of alive: a change by either counts in
    // this same update.
    enemy_end_if_dead(record, body->alive);
}

void walker_draw(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->draw_fn(body);
}

uint32_t walker_step(ActorBody* body, const int32_t* fall_table) {
    // Clamped before the lookup, because the increment below can leave the index one past
    // FALL_INDEX_MAX.
    if (body->fall_index > FALL_INDEX_MAX) body->fall_index = FALL_INDEX_MAX;
    const int32_t dy = fall_table[body->fall_index];
    body->y += dy;
    body->fall_index += 1;
    // Runs before x changes, so it tests the old column. A dy of 0 takes probe 1, like an upward
    // move.
    const uint32_t vertical = dy > 0 ? g_floor_probes[0](body) : g_floor_probes[1](body);
    body->x += fp_trunc(body->vx);
    const int wall = body->vx == 0.0 ? 0 : (body->vx > 0.0 ? 1 : 2);
    const uint32_t result = vertical | g_wall_probes[wall](body);
    if (result & PROBE_WALL) actor_turn_around(body);
    body->anim_frame += 1;
    if (body->anim_frame > 7) body->anim_frame = 0;
    return result;
}

void walker_collide(ActorBody* body) {
    enemy_collide_one_hit(&body->alive, body->x, body->y, body->w, body->h, body->x, body->y, body->x + 16,
                          body->y + 16);
}

void walker_maybe_switch(ActorBody* body, ActorFn state) {
    if (random_below(WALKER_SWITCH_CHANCE) == 0) body->state_fn = state;
}

// Without the PROBE_STOP bit no number is drawn, so the shared random cursor stays put. A flip
// changes state_fn alone: vx and fall_index carry over to the other fall table.
void flipper_maybe_flip(ActorBody* body, uint32_t step_result, ActorFn state) {
    if ((step_result & PROBE_STOP) && random_below(WALKER_SWITCH_CHANCE) == 0) body->state_fn = state;
}

void walker_body_draw(ActorBody* body) {
    const bool floor = is_floor_state(body->state_fn);
    int32_t top;
    if (body->facing == FACING_RIGHT) {
        top = floor ? ROW_RIGHT_FLOOR : ROW_RIGHT_CEILING;
    } else {
        top = floor ? ROW_LEFT_FLOOR : ROW_LEFT_CEILING;
    }
    // Frame 5 facing left on a ceiling gives left 552 and top 414, so the source runs to (592,
    // 454) and is stretched from 40 to 64 pixels.
    const int32_t left = FRAME_LEFT + (body->anim_frame >= 4 ? FRAME_SIZE : 0);
    const RECT image = {left, top, left + FRAME_SIZE, top + FRAME_SIZE};
    // Gets the addresses of the body's own x and y, so a shift made here stays in the body for the
    // next update. dest must be built after it.
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + WALKER_SIZE, body->y + WALKER_SIZE};
    draw_sprite(&dest, &image, 0xFFFFFFFFu, nullptr);
}

void walker_floor_wait(ActorBody* body) { wait_then(body, walker_floor_walk); }

void walker_floor_walk(ActorBody* body) {
    walker_step(body, g_fall_table);
    walker_maybe_switch(body, walker_floor_pause);
}

void walker_floor_pause(ActorBody* body) {
    pause_step(body, g_fall_table);
    walker_maybe_switch(body, walker_floor_walk);
}

void walker_ceiling_wait(ActorBody* body) { wait_then(body, walker_ceiling_walk); }

void walker_ceiling_walk(ActorBody* body) {
    walker_step(body, g_fall_table_mirrored);
    walker_maybe_switch(body, walker_ceiling_pause);
}

void walker_ceiling_pause(ActorBody* body) {
    pause_step(body, g_fall_table_mirrored);
    walker_maybe_switch(body, walker_ceiling_walk);
}

void flipper_floor_wait(ActorBody* body) { wait_then(body, flipper_floor_walk); }

void flipper_ceiling_wait(ActorBody* body) { wait_then(body, flipper_ceiling_walk); }

void flipper_floor_walk(ActorBody* body) {
    const uint32_t result = walker_step(body, g_fall_table);
    flipper_maybe_flip(body, result, flipper_ceiling_walk);
}

void flipper_ceiling_walk(ActorBody* body) {
    const uint32_t result = walker_step(body, g_fall_table_mirrored);
    flipper_maybe_flip(body, result, flipper_floor_walk);
}
