/*
 * Moves and draws a one-hit enemy whose state is a position, a bob phase and an alive flag. Each
 * update bobs it, then lets the collision and leave-area helpers work on the flag, and passes the
 * result to enemy_end_if_dead last. Drawing applies the camera scroll to the stored position.
 */
#include "kinds/bobber.h"

#include "kinds/bosses/warper.h"
#include "kinds/enemy.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"

namespace {

constexpr RECT BOBBER_IMAGE = {907, 1025, 992, 1085};
constexpr int32_t BOBBER_W = 96;
constexpr int32_t BOBBER_H = 64;

}   // namespace

void spawn_bobber(int32_t x, int32_t y, int32_t code, int32_t cell) { spawn_object(x, y, code, cell, bobber_init); }

int bobber_init(GameObject* record, int32_t x, int32_t y) {
    // The draw layer stays the pool's 1, behind the other enemies.
    record->update = bobber_update;
    record->draw = bobber_draw;
    BobberBody* body = object_body<BobberBody>(record);
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = BOBBER_W;
    body->h = BOBBER_H;
    body->phase = 0;
    return is_off_screen(x, y, BOBBER_W, BOBBER_H);
}

void bobber_update(GameObject* record) {
    BobberBody* body = object_body<BobberBody>(record);
    // The bob is added as a step to the current y, not worked out from a fixed height, so it
    // combines with the scroll shifts made in bobber_draw.
    body->y += next_bob_offset(&body->phase);
    enemy_collide_one_hit(&body->alive, body->x, body->y, BOBBER_W, BOBBER_H, body->x + 16, body->y + 8, body->x + 32,
                          body->y + 16);
    enemy_leave_area(&body->alive, body->x, body->y, BOBBER_W, BOBBER_H);
    enemy_end_if_dead(record, body->alive);
}

void bobber_draw(GameObject* record) {
    BobberBody* body = object_body<BobberBody>(record);
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + BOBBER_W, body->y + BOBBER_H};
    draw_sprite(&dest, &BOBBER_IMAGE, 0xFFFFFFFFu, nullptr);
}
