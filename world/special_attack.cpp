/*
 * Runs the player's two special attacks, a ring of orbs and a set of large turning blades, both
 * centred on the player. Each spawner makes two objects: a visible one that moves and draws the
 * parts, and an invisible 640 by 480 box driven by the player-shot functions. The visible object
 * ends when its parts have run out, or earlier through end_special_check. The box has no timer and
 * ends once no KIND_PLAYER_SPECIAL object is left in the active list, so callers must pass that
 * kind to the spawners.
 */
#include "world/special_attack.h"

#include "platform/sprite.h"
#include "world/attacks.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/kinds.h"
#include "world/player.h"

namespace {

// The source is 30 by 29 pixels and is stretched to the orb's 64 by 64 when drawn.
constexpr RECT ORB_IMAGE = {822, 1024, 852, 1053};
constexpr int32_t ORB_RADIUS = 144;
constexpr int32_t ORB_LIFE = 50;
constexpr int32_t BLADE_RADIUS = 360;
constexpr int32_t BLADE_CORNER_RADIUS = 300;
constexpr int32_t BLADE_TURN = 8;
constexpr int32_t BLADE_AGE = 80;
// Entry k here belongs with entry k of BLADE_U and BLADE_V; reordering one list alone would twist
// the image.
constexpr int32_t BLADE_CORNER_ANGLES[4] = {-45, 45, 135, 225};
constexpr int32_t BLADE_U[4] = {1022, 1022, 789, 789};
constexpr int32_t BLADE_V[4] = {1394, 1619, 1619, 1394};

// Replaces the default layer 1 from spawn_object; the update priority stays at its default of 3.
void set_special_record(GameObject* record, ObjectFn update, ObjectFn draw) {
    record->draw_layer = 10;
    record->update = update;
    record->draw = draw;
}

// Gives the centre for the orbs' top-left corners, not their middles: an orb is 64 wide, so x - 16
// puts its middle at x + 16, the same column the blades turn around. Falls back to 0, 0 without a
// player.
void orb_centre(int32_t* cx, int32_t* cy) {
    const ActorBody* player = find_player();
    *cx = player ? player->x - 16 : 0;
    *cy = player ? player->y - 32 : 0;
}

}   // namespace

void spawn_orb_special(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, orb_special_init);
    // If the pool had no record for the orbs, this box finds no special and ends itself on its
    // first update.
    spawn_special_hitbox(0, 0, KIND_PLAYER_SHOT, 0);
}

void spawn_blade_special(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, blade_special_init);
    spawn_special_hitbox(0, 0, KIND_PLAYER_SHOT, 0);
}

int orb_special_init(GameObject* record, int32_t, int32_t) {
    set_special_record(record, orb_special_update, orb_special_draw);
    OrbSpecialBody* body = object_body<OrbSpecialBody>(record);
    body->alive = 1;
    int32_t cx, cy;
    orb_centre(&cx, &cy);
    for (int32_t i = 0; i < SPECIAL_ORB_COUNT; ++i) {
        SpecialOrb& orb = body->orbs[i];
        orb.alive = 1;
        orb.angle = 45 * i;
        orb.life = ORB_LIFE;
        // Staggers the flashes around the ring: orb 0 flashes on its 10th update, orb 1 on the
        // 13th, orb 2 on the 16th. All the orbs still expire together, on the 50th.
        orb.burst_delay = 10 + 3 * i;
        orb.w = 64;
        orb.h = 64;
        orb.update_fn = special_orb_update;
        polar_offset(&orb.x, &orb.y, cx, cy, orb.angle, ORB_RADIUS);
    }
    return 1;
}

void special_orb_update(SpecialOrb* orb) {
    // The ring keeps its angles and follows the player.
    int32_t cx, cy;
    orb_centre(&cx, &cy);
    polar_offset(&orb->x, &orb->y, cx, cy, orb->angle, ORB_RADIUS);
    orb->burst_delay -= 1;
    // The counter keeps falling below zero afterwards, so each orb flashes once.
    if (orb->burst_delay == 0) {
        spawn_flash_ring_front(orb->x, orb->y, KIND_FLASH_RING, 0);
        orb->burst_delay = -1;
    }
    orb->life -= 1;
    if (orb->life <= 0) orb->alive = 0;
}

void orb_special_update(GameObject* record) {
    OrbSpecialBody* body = object_body<OrbSpecialBody>(record);
    bool any_alive = false;
    for (SpecialOrb& orb : body->orbs) {
        orb.update_fn(&orb);
        if (orb.alive) any_alive = true;
    }
    if (!any_alive) body->alive = 0;
    end_special_check(&body->alive);
    // Only marks the record; update_objects releases it at the end of the pass. The hitbox can
    // still find it during this pass and so ends on the next one.
    if (body->alive == 0) record->active = 0;
}

void orb_special_draw(GameObject* record) {
    OrbSpecialBody* body = object_body<OrbSpecialBody>(record);
    for (SpecialOrb& orb : body->orbs) {
        // The shift is written into the stored position. It does not build up, because each update
        // works the position out afresh from the player.
        shift_point_by_scroll(&orb.x, &orb.y);
        const RECT dest = {orb.x, orb.y, orb.x + orb.w, orb.y + orb.h};
        draw_sprite(&dest, &ORB_IMAGE, 0xFFFFFFFFu, nullptr);
    }
}

int blade_special_init(GameObject* record, int32_t, int32_t) {
    set_special_record(record, blade_special_update, blade_special_draw);
    BladeSpecialBody* body = object_body<BladeSpecialBody>(record);
    body->alive = 1;
    for (int32_t i = 0; i < SPECIAL_BLADE_COUNT; ++i) init_special_blade(&body->blades[i], 90 * i);
    return 1;
}

// Runs one update at once so that the position and corners are valid before the first draw. A
// blade created at angle 0 therefore starts at 8 with an age of 1.
void init_special_blade(SpecialBlade* blade, int32_t angle) {
    *blade = SpecialBlade{};
    blade->alive = 1;
    blade->angle = angle;
    blade->age = 0;
    blade->update_fn = special_blade_update;
    for (int k = 0; k < 4; ++k) {
        blade->u[k] = BLADE_U[k];
        blade->v[k] = BLADE_V[k];
    }
    special_blade_update(blade);
}

void special_blade_update(SpecialBlade* blade) {
    const ActorBody* player = find_player();
    const int32_t cx = player ? player->x + 16 : 0;
    const int32_t cy = player ? player->y + 32 : 0;
    blade->angle += BLADE_TURN;
    // Keeps the angle from 1 to 360: 360 itself stays, and the next step, 368, becomes 8. With the
    // corner angles added, polar_offset receives values outside that range, up to 585.
    if (blade->angle > 360) blade->angle -= 360;
    polar_offset(&blade->x, &blade->y, cx, cy, blade->angle, BLADE_RADIUS);
    // A square standing on the blade's centre, turned with it.
    for (int k = 0; k < 4; ++k)
        polar_offset(&blade->corner_x[k], &blade->corner_y[k], blade->x, blade->y,
                     blade->angle + BLADE_CORNER_ANGLES[k], BLADE_CORNER_RADIUS);
    blade->age += 1;
    // Counting the update made at creation, the blade dies on its 81st, which is the 80th made by
    // the object's update.
    if (blade->age > BLADE_AGE) blade->alive = 0;
}

void blade_special_update(GameObject* record) {
    BladeSpecialBody* body = object_body<BladeSpecialBody>(record);
    bool any_alive = false;
    for (SpecialBlade& blade : body->blades) {
        blade.update_fn(&blade);
        if (blade.alive) any_alive = true;
    }
    if (!any_alive) body->alive = 0;
    end_special_check(&body->alive);
    if (body->alive == 0) record->active = 0;
}

void blade_special_draw(GameObject* record) {
    BladeSpecialBody* body = object_body<BladeSpecialBody>(record);
    for (SpecialBlade& blade : body->blades) {
        shift_point_by_scroll(&blade.x, &blade.y);
        // The centre and all four corners move by the same scroll, which keeps the square rigid;
        // only the corners are used for drawing.
        for (int k = 0; k < 4; ++k) shift_point_by_scroll(&blade.corner_x[k], &blade.corner_y[k]);
        draw_sprite_corners(blade.corner_x, blade.corner_y, blade.u, blade.v, 0xFFFFFFFFu, nullptr);
    }
}

// Can only clear the flag, never set it. Any state other than player_normal ends the attack, so
// being hit does too. With no player it changes nothing and the parts' own timers decide.
void end_special_check(int32_t* alive) {
    // A boss entry or defeat takes the player out of its normal state.
    const ActorBody* player = find_player();
    if (!player) return;
    if (g_player_hp <= 0 || player->state_fn != player_normal) *alive = 0;
}

void spawn_special_hitbox(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, special_hitbox_init);
}

// Ignores the spawn position: the box always starts at 0, 0. The body is cleared first because a
// reused record still holds its last user's data.
int special_hitbox_init(GameObject* record, int32_t, int32_t) {
    record->update = player_shot_update;
    record->draw = player_shot_draw;
    OrbitBody* body = object_body<OrbitBody>(record);
    *body = OrbitBody{};
    body->alive = 1;
    body->x = 0;
    body->y = 0;
    body->w = 640;
    body->h = 480;
    body->update_fn = special_hitbox_update;
    body->draw_fn = special_hitbox_draw;
    return 1;
}

// Looks for the kind, not a particular record, so the box lives on while any special is in the
// list.
void special_hitbox_update(OrbitBody* body) {
    if (!find_object_by_kind(g_active_head.next, KIND_PLAYER_SPECIAL)) body->alive = 0;
}

// Draws nothing, but gives draw_fn a function to point to.
void special_hitbox_draw(OrbitBody*) {}
