/*
 * Flies enemy bullets outward from a fixed origin: a bullet's place is worked out anew from
 * origin, angle and a growing distance, so there is no velocity to add up. A spawn call hands its
 * init to the pool, and the init reads g_spawn_param, which means an angle for some bullets and a
 * start speed for others. Plain bullets share one step and differ in speed, while set-up bullets
 * pair a setup, run once in the init, with a step run by every update. Drawing also shifts the
 * origin by the scroll, so update and draw depend on each other.
 */
#include "kinds/bullets.h"

#include <cmath>
#include <cstring>

#include "kinds/enemy.h"
#include "platform/graphics.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/fp.h"

int32_t g_spawn_param = 0;

namespace {

// The 27 by 27 px picture is stretched to the 64 px bullet box when drawn.
constexpr RECT BULLET_IMAGE = {512, 485, 539, 512};
constexpr int32_t SLOWING_FLOOR_Y = 480;

void draw_bullet(int32_t x, int32_t y) {
    const RECT dest = {x, y, x + ENEMY_BULLET_SIZE, y + ENEMY_BULLET_SIZE};
    draw_sprite(&dest, &BULLET_IMAGE, 0xFFFFFFFFu, nullptr);
}

// Contact first, then the player's attacks: the player is hurt before the
// bullet bursts.
void collide(int32_t* alive, int32_t x, int32_t y, int32_t w, int32_t h) {
    enemy_hurt_player(x, y, w, h);
    if (enemy_hit_once(x, y, w, h)) {
        *alive = 0;
        explode(x, y);
    }
}

}   // namespace

void spawn_enemy_bullet(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, enemy_bullet_init_slow);
}

void spawn_enemy_bullet_fast(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, enemy_bullet_init_fast);
}

int enemy_bullet_init(GameObject* record, int32_t x, int32_t y, int32_t speed) {
    record->draw_layer = ENEMY_BULLET_DRAW_LAYER;
    record->update = enemy_bullet_update;
    record->draw = enemy_bullet_draw;
    EnemyBulletBody* body = object_body<EnemyBulletBody>(record);
    *body = EnemyBulletBody{};
    body->alive = 1;
    body->w = ENEMY_BULLET_SIZE;
    body->h = ENEMY_BULLET_SIZE;
    body->origin_x = x;
    body->origin_y = y;
    body->angle = g_spawn_param;
    body->distance = 0;
    body->speed = speed;
    body->step = enemy_bullet_step;
    // Gives x and y their values at distance 0, since nothing else writes them before the first
    // step.
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, body->distance);
    return 1;
}

int enemy_bullet_init_slow(GameObject* record, int32_t x, int32_t y) {
    return enemy_bullet_init(record, x, y, ENEMY_BULLET_SPEED_SLOW);
}

int enemy_bullet_init_fast(GameObject* record, int32_t x, int32_t y) {
    return enemy_bullet_init(record, x, y, ENEMY_BULLET_SPEED_FAST);
}

void enemy_bullet_update(GameObject* record) {
    // Cleared earlier in this pass by a boss's defeat: it does not burst again.
    if (record->active == 0) return;
    EnemyBulletBody* body = object_body<EnemyBulletBody>(record);
    body->step(body);
    // Plain bullets are tested against the active area here, after the step, so the step itself
    // only has to report a hit. Set-up bullets leave this decision to their own step.
    if (rect_in_active_area(body->x, body->y, body->w, body->h) == 0 || body->alive == 0) {
        record->active = 0;
    }
}

void enemy_bullet_draw(GameObject* record) {
    EnemyBulletBody* body = object_body<EnemyBulletBody>(record);
    // The next step rebuilds x and y from the origin, so the scroll has to go into the origin or
    // the bullet would drift with the camera.
    shift_point_by_scroll(&body->origin_x, &body->origin_y);
    draw_bullet(body->x, body->y);
}

void enemy_bullet_step(EnemyBulletBody* body) {
    // The distance grows before the placing, so a slow bullet's first update already puts it at 4,
    // then 8.
    body->distance += body->speed;
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, body->distance);
    collide(&body->alive, body->x, body->y, body->w, body->h);
}

void spawn_enemy_bullet_slowing(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, enemy_bullet_slowing_init);
}

void spawn_enemy_bullet_straight(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, enemy_bullet_straight_init);
}

void spawn_enemy_bullet_trailing(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, enemy_bullet_trailing_init);
}

void spawn_enemy_bullet_reversed(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, enemy_bullet_reversed_init);
}

int enemy_bullet_init_with_setup(GameObject* record, int32_t x, int32_t y, EnemyBulletSetupFn step,
                                 EnemyBulletSetupFn setup) {
    record->update = enemy_bullet_update_with_setup;
    record->draw = enemy_bullet_draw_with_setup;
    record->draw_layer = ENEMY_BULLET_SETUP_DRAW_LAYER;
    EnemyBulletSetupBody* body = object_body<EnemyBulletSetupBody>(record);
    // The zeroed angle and speed matter later: a setup that returns early leaves them at 0.
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    body->alive = 1;
    body->x = body->origin_x = x;
    body->y = body->origin_y = y;
    body->w = ENEMY_BULLET_SIZE;
    body->h = ENEMY_BULLET_SIZE;
    body->distance = 0;
    body->step = step;
    // Runs last because a setup reads the position and origin stored above.
    setup(body);
    return 1;
}

int enemy_bullet_slowing_init(GameObject* record, int32_t x, int32_t y) {
    return enemy_bullet_init_with_setup(record, x, y, enemy_bullet_step_slowing, enemy_bullet_setup_aimed);
}

int enemy_bullet_straight_init(GameObject* record, int32_t x, int32_t y) {
    return enemy_bullet_init_with_setup(record, x, y, enemy_bullet_step_straight, enemy_bullet_setup_straight);
}

int enemy_bullet_trailing_init(GameObject* record, int32_t x, int32_t y) {
    return enemy_bullet_init_with_setup(record, x, y, enemy_bullet_step_trailing, enemy_bullet_setup_aimed_fast);
}

int enemy_bullet_reversed_init(GameObject* record, int32_t x, int32_t y) {
    return enemy_bullet_init_with_setup(record, x, y, enemy_bullet_step_reversed, enemy_bullet_setup_reversed);
}

void enemy_bullet_update_with_setup(GameObject* record) {
    if (record->active == 0) return;   // as enemy_bullet_update
    EnemyBulletSetupBody* body = object_body<EnemyBulletSetupBody>(record);
    body->step(body);
    if (body->alive == 0) record->active = 0;
}

void enemy_bullet_draw_with_setup(GameObject* record) {
    EnemyBulletSetupBody* body = object_body<EnemyBulletSetupBody>(record);
    shift_point_by_scroll(&body->origin_x, &body->origin_y);
    // The origin carries the scroll into the next step; x and y need the same shift for the
    // picture drawn now.
    shift_point_by_scroll(&body->x, &body->y);
    draw_bullet(body->x, body->y);
}

// Takes the angle once, at the spawn, so the bullet does not follow the player afterwards. Without
// a player the angle stays 0 and the position stays as the init left it.
void enemy_bullet_setup_aimed(EnemyBulletSetupBody* body) {
    const ActorBody* player = find_player();
    if (!player) return;
    body->speed = g_spawn_param;
    const int32_t dx = player->x - body->x;
    const int32_t dy = player->y - body->y;
    // Stands in for the quotient when dx is 0, which could not be divided by.
    double a = HALF_PI_APPROX;
    if (dx != 0) a = std::atan(fp_div(dy, dx));
    // The arctangent covers only the half circle with dx above 0, so targets to the left get half
    // a turn more: dx -100, dy 100 gives about -45, then about 135 degrees. With dx 0, a dy above
    // 0 stays near 90 and any other becomes about 270.
    if ((dx <= 0 && dy <= 0) || (dx < 0 && dy > 0)) a = fp_add(a, PI_APPROX);
    body->angle = fp_trunc(fp_div(fp_mul(a, 180.0), PI_APPROX));
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, 0);
}

void enemy_bullet_setup_straight(EnemyBulletSetupBody* body) {
    body->speed = ENEMY_BULLET_SETUP_SPEED;
    body->angle = g_spawn_param;
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, 0);
}

void enemy_bullet_setup_aimed_fast(EnemyBulletSetupBody* body) {
    enemy_bullet_setup_aimed(body);
    // Has to follow the aiming, which stores g_spawn_param as the speed. It also applies when no
    // player was found.
    body->speed = ENEMY_BULLET_SETUP_SPEED;
}

void enemy_bullet_setup_reversed(EnemyBulletSetupBody* body) {
    body->speed = ENEMY_BULLET_SETUP_SPEED;
    // The sum is not wrapped, so a parameter of 270 is stored as 450.
    body->angle = g_spawn_param + 180;
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, 0);
}

void enemy_bullet_step_straight(EnemyBulletSetupBody* body) {
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, body->distance);
    // The distance grows after the placing, so the first update tests the bullet at its origin and
    // the next ones at 16 and 32.
    body->distance += body->speed;
    collide(&body->alive, body->x, body->y, body->w, body->h);
    if (rect_in_active_area(body->x, body->y, body->w, body->h) == 0) body->alive = 0;
}

// The half turn is already in the angle from the setup, so the flight itself is the straight one.
void enemy_bullet_step_reversed(EnemyBulletSetupBody* body) { enemy_bullet_step_straight(body); }

void enemy_bullet_step_trailing(EnemyBulletSetupBody* body) {
    enemy_bullet_step_straight(body);
    // Uses the position just stepped to, and runs even in the update that ends the bullet.
    spawn_afterimage(body->x, body->y, body->w, body->h, &BULLET_IMAGE, g_atlas);
}

void enemy_bullet_step_slowing(EnemyBulletSetupBody* body) {
    polar_offset(&body->x, &body->y, body->origin_x, body->origin_y, body->angle, body->distance);
    body->distance += body->speed;
    // The loss applies from the next update on and stops at 4: a start speed of 6 places the
    // bullet at 0, 6, 11, 15 and 19.
    body->speed -= 1;
    if (body->speed < ENEMY_BULLET_MIN_SPEED) body->speed = ENEMY_BULLET_MIN_SPEED;
    collide(&body->alive, body->x, body->y, body->w, body->h);
    if (body->y > SLOWING_FLOOR_Y) body->alive = 0;
}
