/*
 * Runs a flyer that steers toward the player and dies to one hit. Both inits share one start
 * routine and differ in the start heading and in what they return. Each update moves and collides
 * first, then notes the player's x, which the draw uses to choose the facing picture.
 */
#include "kinds/flyer.h"

#include "kinds/bullets.h"
#include "kinds/enemy.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/fp.h"

namespace {

constexpr RECT FLYER_FACING_RIGHT = {594, 412, 644, 468};
constexpr RECT FLYER_FACING_LEFT = {594, 356, 644, 411};

void start_flyer(GameObject* record, int32_t x, int32_t y, double heading) {
    record->draw_layer = HOMING_FLYER_DRAW_LAYER;
    record->update = homing_flyer_update;
    record->draw = homing_flyer_draw;
    HomingFlyerBody* body = object_body<HomingFlyerBody>(record);
    *body = HomingFlyerBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->w = HOMING_FLYER_SIZE;
    body->h = HOMING_FLYER_SIZE;
    body->heading = heading;
    const ActorBody* player = find_player();
    // Without a player the flyer's own x is stored, and equal values draw the left-facing picture.
    body->player_x = player ? player->x : x;
    body->mover = homing_flyer_move;
}

}   // namespace

double heading_away_from_player(int32_t y) {
    const ActorBody* player = find_player();
    if (!player) return HEADING_UP;
    // Larger y is lower on the screen. A player at exactly the same height gives the downward
    // heading.
    return player->y > y ? HEADING_UP : HEADING_DOWN;
}

void spawn_homing_flyer(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, homing_flyer_init);
}

void spawn_homing_flyer_at_angle(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, homing_flyer_init_at_angle);
}

int homing_flyer_init(GameObject* record, int32_t x, int32_t y) {
    start_flyer(record, x, y, heading_away_from_player(y));
    // The result depends on whether the start box is off screen, while the angle variant returns 1
    // wherever it starts.
    return is_off_screen(x, y, HOMING_FLYER_SIZE, HOMING_FLYER_SIZE);
}

int homing_flyer_init_at_angle(GameObject* record, int32_t x, int32_t y) {
    // Turns whole degrees into radians: 270 becomes about 4.712, the same direction as HEADING_UP.
    start_flyer(record, x, y, fp_div(fp_mul(g_spawn_param, PI_APPROX), 180.0));
    return 1;
}

void homing_flyer_update(GameObject* record) {
    // Cleared earlier in this pass by the tentacle boss's defeat: it is not
    // shot down a second time.
    if (record->active == 0) return;
    HomingFlyerBody* body = object_body<HomingFlyerBody>(record);
    body->mover(body);
    const ActorBody* player = find_player();
    // Read after the move, so the facing compares the new position with the player's.
    body->player_x = player ? player->x : body->x;
    if (body->alive == 0) record->active = 0;
}

void homing_flyer_move(HomingFlyerBody* body) {
    steer_toward_player(&body->x, &body->y, &body->heading, HOMING_FLYER_SPEED);
    // The explosion goes to the box's corner and the gem 16 px further in on both axes. A hit
    // clears alive, and the update then ends the record in the same pass.
    enemy_collide_one_hit(&body->alive, body->x, body->y, body->w, body->h, body->x, body->y, body->x + 16,
                          body->y + 16);
}

void homing_flyer_draw(GameObject* record) {
    HomingFlyerBody* body = object_body<HomingFlyerBody>(record);
    // Chosen before the shift below, because player_x was noted in the coordinates of the update.
    const RECT& image = body->x < body->player_x ? FLYER_FACING_RIGHT : FLYER_FACING_LEFT;
    shift_point_by_scroll(&body->x, &body->y);
    const RECT dest = {body->x, body->y, body->x + body->w, body->y + body->h};
    draw_sprite(&dest, &image, 0xFFFFFFFFu, nullptr);
}
