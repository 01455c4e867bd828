#include "world/combat.h"

#include <cmath>

#include "platform/sound.h"
#include "world/attack.h"
#include "world/fp.h"
#include "world/hud.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

// The direction from (x, y) to (tx, ty) in 0 .. 2 pi (less one turn when the
// target lies right and above): atan of the slope, turned half a circle for
// the left half-plane; a target straight above or on the point itself points up.
double angle_to_point(int32_t x, int32_t y, int32_t tx, int32_t ty) {
    double dx = fp_sub(tx, x);
    double dy = fp_sub(ty, y);
    double angle = dx != 0.0 ? std::atan(fp_div(dy, dx)) : HALF_PI_APPROX;
    if ((dx <= 0.0 && dy <= 0.0) || (dx < 0.0 && dy > 0.0)) angle = fp_add(angle, PI_APPROX);
    return angle;
}

void move_along(int32_t* x, int32_t* y, double angle, int32_t speed) {
    *x += fp_trunc(fp_mul(speed, std::cos(angle)));
    *y += fp_trunc(fp_mul(speed, std::sin(angle)));
}

}   // namespace

ActorBody* find_player() {
    GameObject* record = find_object_by_kind(g_active_head.next, KIND_PLAYER);
    return record ? object_body<ActorBody>(record) : nullptr;
}

int rects_overlap(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
    // 64-bit edges: a box near the end of the 32-bit range must not wrap.
    const int64_t a_right = int64_t{ax} + aw - 1, a_bottom = int64_t{ay} + ah - 1;
    const int64_t b_right = int64_t{bx} + bw - 1, b_bottom = int64_t{by} + bh - 1;
    return ax <= b_right && bx <= a_right && ay <= b_bottom && by <= a_bottom;
}

void polar_offset(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int32_t degrees, int32_t distance) {
    const double a = fp_div(fp_mul(degrees, PI_APPROX), 180.0);
    *x = cx + fp_trunc(fp_mul(distance, std::cos(a)));
    *y = cy + fp_trunc(fp_mul(distance, std::sin(a)));
}

int hit_by_player_shots(int32_t x, int32_t y, int32_t w, int32_t h, int32_t* hp) {
    int hit = 0;
    // Inactive shots still count until the sweep, so active is not tested.
    for (GameObject* record = g_active_head.next; record && record != &g_active_tail; record = record->next) {
        if (record->kind != KIND_PLAYER_SHOT) continue;
        const OrbitBody* shot = object_body<OrbitBody>(record);
        if (!rects_overlap(shot->x, shot->y, shot->w, shot->h, x, y, w, h)) continue;
        *hp -= 1;
        if (*hp < 0) *hp = 0;
        add_score(SCORE_PER_HIT);
        hit = 1;
    }
    return hit;
}

void play_player_hurt_sound() {
    request_sound(g_character == 0 ? SOUND_HURT_CHAR0 : SOUND_HURT_CHAR1, SOUND_MODE_CONTINUE);
}

int overlaps_player(int32_t x, int32_t y, int32_t w, int32_t h) {
    const ActorBody* player = find_player();
    if (!player) return 0;
    return rects_overlap(x, y, w, h, player->x, player->y, player->w, player->h);
}

void hurt_player_on_contact(int32_t x, int32_t y, int32_t w, int32_t h, int32_t damage) {
    if (find_object_by_kind(g_active_head.next, KIND_PLAYER_SPECIAL)) return;
    ActorBody* player = find_player();
    if (!player) return;
    if (player->state_fn != player_normal) return;
    if (g_invincible_timer > 0) return;
    if (!overlaps_player(x, y, w, h)) return;
    player->state_fn = player_hit;
    player->fall_index = FALL_INDEX_JUMP;
    // Pushed away from where it looks, not from the enemy.
    player->vx = player->facing == FACING_RIGHT ? -4.0 : 4.0;
    g_player_hp -= damage;
    if (g_player_hp < 0) g_player_hp = 0;
    play_player_hurt_sound();
}

void move_toward_point(int32_t* x, int32_t* y, double* angle, int32_t speed, int32_t tx, int32_t ty) {
    *angle = angle_to_point(*x, *y, tx, ty);
    move_along(x, y, *angle, speed);
}

void steer_toward_point(int32_t* x, int32_t* y, double* heading, int32_t speed, int32_t tx, int32_t ty) {
    double goal = angle_to_point(*x, *y, tx, ty);
    if (goal < 0.0) goal = fp_add(goal, TWO_PI_APPROX);
    double d = fp_sub(goal, *heading);
    if (d < 0.0) d = fp_add(d, TWO_PI_APPROX);
    // Never snaps onto the goal: a steered object weaves slightly about it.
    if (d != 0.0) {
        *heading = fp_add(*heading, d <= PI_APPROX ? STEER_TURN : STEER_TURN_BACK);
        if (*heading >= TWO_PI_APPROX) *heading = fp_sub(*heading, TWO_PI_APPROX);
    }
    move_along(x, y, *heading, speed);
}

void steer_toward_player(int32_t* x, int32_t* y, double* heading, int32_t speed) {
    const ActorBody* player = find_player();
    if (player)
        steer_toward_point(x, y, heading, speed, player->x, player->y);
    else
        steer_toward_point(x, y, heading, speed, 320, 240);
}
