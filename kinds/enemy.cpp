/*
 * Combines contact damage, the player's hits and the death into one sequence that single-hit
 * enemies call after moving, and ends their records.
 */
#include "kinds/enemy.h"

#include "kinds/gems.h"
#include "world/actor.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/kinds.h"

void enemy_hurt_player(int32_t x, int32_t y, int32_t w, int32_t h) {
    // A 64 px box at x 100 is tested from 112 with width 44, so it ends at 156.
    hurt_player_on_contact(x + HITBOX_INSET, y + HITBOX_INSET, w - HITBOX_SHRINK, h - HITBOX_SHRINK, CONTACT_DAMAGE);
}

int enemy_hit_once(int32_t x, int32_t y, int32_t w, int32_t h) {
    // A fresh local hit point for each call, so no damage carries over between updates.
    int32_t hp = 1;
    return hit_by_player_shots(x, y, w, h, &hp) == 1;
}

void enemy_die(int32_t* alive, int32_t ex, int32_t ey, int32_t gx, int32_t gy) {
    *alive = 0;
    explode(ex, ey);
    score_gem_drop(gx, gy, KIND_SCORE_GEM, 0);
}

int enemy_collide_one_hit(int32_t* alive, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ex, int32_t ey,
                          int32_t gx, int32_t gy) {
    enemy_hurt_player(x, y, w, h);
    if (!enemy_hit_once(x, y, w, h)) return 0;
    enemy_die(alive, ex, ey, gx, gy);
    return 1;
}

void enemy_leave_area(int32_t* alive, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (rect_in_active_area(x, y, w, h) == 0) *alive = 0;
}

void enemy_end_if_dead(GameObject* record, int32_t alive) {
    if (alive == 0) record->active = 0;
}
