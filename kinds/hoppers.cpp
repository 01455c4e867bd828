/*
 * Drives two one-hit enemies on the shared actor body: a hopper that jumps again on each landing
 * and turns at walls, and a riser that climbs from below, jumps out, crouches and leaps away.
 * Vertical motion comes from a table of per-update offsets, so a jump starts by setting the table
 * index. The update calls the body's state function and then ends the record if that left the body
 * dead. Riser states hand over by replacing the function pointer, which takes effect on the next
 * update.
 */
#include "kinds/hoppers.h"

#include "kinds/enemy.h"
#include "platform/app.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/fp.h"
#include "world/map.h"

namespace {

constexpr int32_t HOPPER_W = 96, HOPPER_H = 128;
constexpr int32_t RISER_W = 64, RISER_H = 128;
constexpr int32_t RISER_START_Y = 660;
constexpr int32_t RISER_WAIT = 10;
constexpr int32_t RISER_RISE_STEP = 30;
constexpr int32_t RISER_CROUCH = 40;
constexpr double RISER_LEAP_SPEED = 8.0;

// [variant][facing - 1]
constexpr RECT HOPPER_IMAGES[2][2] = {
    {{658, 386, 735, 474}, {658, 294, 735, 382}},
    {{741, 386, 818, 474}, {741, 294, 818, 382}},
};
constexpr RECT RISER_IMAGES[2] = {{662, 482, 722, 574}, {728, 482, 788, 574}};

// The shared fall step; with a probe it lands, sinks or strikes the ceiling.
uint32_t fall_step(ActorBody* body, bool probe) {
    // The index grows after each lookup, so it is limited here before it is used; a long fall
    // keeps repeating the last allowed entry.
    if (body->fall_index > FALL_INDEX_MAX) body->fall_index = FALL_INDEX_MAX;
    const int32_t dy = g_fall_table[body->fall_index];
    body->y += dy;
    body->fall_index += 1;
    if (!probe) return 0;
    // Downward movement uses probe 0, and upward or zero movement uses probe 1. The body has
    // already moved, so the probe sees the new position.
    return g_floor_probes[dy > 0 ? 0 : 1](body);
}

int32_t facing_index(const ActorBody* body) { return body->facing == FACING_LEFT ? 1 : 0; }

// A one-hit enemy: the explosion and the gem sit a little below its top.
void collide_one_hit(ActorBody* body) {
    enemy_collide_one_hit(&body->alive, body->x, body->y, body->w, body->h, body->x, body->y + 32, body->x + 16,
                          body->y + 32);
}

void end_outside_active_area(ActorBody* body) { enemy_leave_area(&body->alive, body->x, body->y, body->w, body->h); }

void draw_body(ActorBody* body, const RECT* image) {
    // Drawing also updates the stored position, so a skipped or repeated draw would put the body
    // out of step with the scroll.
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, image, 0xFFFFFFFFu, nullptr);
}

void run_body(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->state_fn(body);
    enemy_end_if_dead(record, body->alive);
}

}   // namespace

void spawn_hopper_a(int32_t x, int32_t y, int32_t code, int32_t cell) { spawn_object(x, y, code, cell, hopper_a_init); }
void spawn_hopper_b(int32_t x, int32_t y, int32_t code, int32_t cell) { spawn_object(x, y, code, cell, hopper_b_init); }
int hopper_a_init(GameObject* record, int32_t x, int32_t y) { return hopper_init(record, x, y, 0); }
int hopper_b_init(GameObject* record, int32_t x, int32_t y) { return hopper_init(record, x, y, 1); }

int hopper_init(GameObject* record, int32_t x, int32_t y, int32_t variant) {
    record->draw_layer = 5;
    record->update = hopper_update;
    record->draw = hopper_draw;
    ActorBody* body = object_body<ActorBody>(record);
    init_actor_body(body, x, y, HOPPER_W, HOPPER_H, 4, hopper_bounce, hopper_body_draw);
    // hp holds the image variant here, not health: the one-hit collision never reads it, and
    // hopper_body_draw does.
    body->hp = variant;
    // Unlike the riser, whose init returns 1, the result depends on the starting box being off
    // screen.
    return is_off_screen(x, y, HOPPER_W, HOPPER_H);
}

void hopper_update(GameObject* record) { run_body(record); }

void hopper_draw(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->draw_fn(body);
}

void hopper_bounce(ActorBody* body) {
    hopper_step(body);
    hopper_collide(body);
}

// Every landing starts the next jump at once.
void hopper_step(ActorBody* body) {
    if (fall_step(body, true) & PROBE_LANDED) body->fall_index = FALL_INDEX_JUMP;
    body->x += fp_trunc(body->vx);
    // The probe follows the sign of vx: 1 for rightward, 2 for leftward and 0 for no movement. It
    // runs after the horizontal move so that it tests the new place.
    const uint32_t wall = g_wall_probes[body->vx > 0 ? 1 : body->vx < 0 ? 2 : 0](body);
    if (wall & PROBE_WALL) actor_turn_around(body);
    end_outside_active_area(body);
}

void hopper_collide(ActorBody* body) { collide_one_hit(body); }

void hopper_body_draw(ActorBody* body) {
    const int32_t variant = body->hp == 1 ? 1 : 0;
    draw_body(body, &HOPPER_IMAGES[variant][facing_index(body)]);
}

// Always accepted: it starts below the screen under its column.
void spawn_riser(int32_t x, int32_t y, int32_t code, int32_t cell) { spawn_object(x, y, code, cell, riser_init); }

// The given y is ignored; only the column matters.
int riser_init(GameObject* record, int32_t x, int32_t) {
    record->draw_layer = 4;
    record->update = riser_update;
    record->draw = riser_draw;
    ActorBody* body = object_body<ActorBody>(record);
    init_actor_body(body, x, RISER_START_Y, RISER_W, RISER_H, 8, riser_wait, riser_body_draw);
    body->timer = RISER_WAIT;
    return 1;
}

void riser_update(GameObject* record) { run_body(record); }

void riser_draw(GameObject* record) {
    ActorBody* body = object_body<ActorBody>(record);
    body->draw_fn(body);
}

void riser_wait(ActorBody* body) {
    if (body->timer > 0) {
        // Ten updates count down from 10 to 0, and the eleventh starts the rise and its sound.
        body->timer -= 1;
        return;
    }
    body->state_fn = riser_rise;
    request_sound(SOUND_RISE, SOUND_MODE_RESTART);
}

void riser_rise(ActorBody* body) {
    // Tested before moving, so the riser stops climbing at the first position where its corners
    // are clear. That update has no collision test; the jump begins on the next one.
    if (riser_in_open_air(body->x, body->y, body->w, body->h)) {
        body->fall_index = FALL_INDEX_JUMP;
        body->state_fn = riser_jump_out;
        return;
    }
    body->y -= RISER_RISE_STEP;
    riser_collide(body);
    riser_face_player(body);
    // Solid all the way up: it never found the open.
    if (body->y + body->h < -32) body->alive = 0;
}

void riser_jump_out(ActorBody* body) {
    if (fall_step(body, true) & PROBE_LANDED) {
        // anim_frame serves as the crouch countdown, lasting 40 updates.
        body->anim_frame = RISER_CROUCH;
        body->state_fn = riser_crouch;
    }
    riser_collide(body);
    riser_face_player(body);
    end_outside_active_area(body);
}

void riser_crouch(ActorBody* body) {
    // Falling and probing continue during the crouch. This must come before the index is set for
    // the leap, or the first jump entry would be used up here.
    fall_step(body, true);
    riser_face_player(body);
    body->anim_frame -= 1;
    if (body->anim_frame <= 0) {
        body->fall_index = FALL_INDEX_JUMP;
        body->state_fn = riser_leap;
        if (const ActorBody* player = find_player()) {
            // The direction is fixed once, at take-off, and an equal x goes right. Without a
            // player, vx and facing keep their values.
            if (body->x > player->x) {
                body->vx = -RISER_LEAP_SPEED;
                body->facing = FACING_LEFT;
            } else {
                body->vx = RISER_LEAP_SPEED;
                body->facing = FACING_RIGHT;
            }
        }
    }
    riser_collide(body);
    end_outside_active_area(body);
}

// The leap ignores the tiles and carries it down out of the screen.
void riser_leap(ActorBody* body) {
    // Passing false skips the probes, so no floor, ceiling or wall stops the leap. It lasts until
    // the riser is hit or its top passes y 512.
    fall_step(body, false);
    body->x += fp_trunc(body->vx);
    riser_collide(body);
    if (body->y > 512) {
        body->alive = 0;
        request_sound(SOUND_DROP_AWAY, SOUND_MODE_RESTART);
    }
}

void riser_collide(ActorBody* body) { collide_one_hit(body); }

// Without a player it keeps the way it faces.
void riser_face_player(ActorBody* body) {
    const ActorBody* player = find_player();
    if (!player) return;
    // Compares centres rather than left edges, since the two widths may differ; equal centres face
    // left.
    body->facing = body->x + body->w / 2 < player->x + player->w / 2 ? FACING_RIGHT : FACING_LEFT;
}

int riser_in_open_air(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Only the four corners are sampled. The -1 keeps them inside the box: x 64 with width 64
    // reads columns 64 and 127, not the neighbour at 128.
    const int32_t xs[2] = {x, x + w - 1};
    const int32_t ys[2] = {y, y + h - 1};
    for (int32_t row : ys)
        for (int32_t column : xs)
            if (static_cast<int8_t>(get_layer_byte(column, row, g_tile_layer)) >= TILE_BREAKABLE) return 0;
    return 1;
}

void riser_body_draw(ActorBody* body) { draw_body(body, &RISER_IMAGES[facing_index(body)]); }
