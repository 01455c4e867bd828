/*
 * Moves an unseen walking actor and turns a ring of twenty orbs about its centre. The actor's
 * state runs first on each update, setting the centre and spin that the orbs then use. The orbs
 * take the hits and lower the wheel's shared hp; once it is gone they freeze one by one, and the
 * actor changes from rolling to dying. When the death timer runs out, every orb explodes and the
 * record is released.
 */
#include "kinds/orb_wheel.h"

#include <cstring>
#include "kinds/enemy.h"
#include "kinds/gems.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/input.h"

namespace {

constexpr RECT ORB_IMAGE = {512, 456, 539, 483};
constexpr int32_t ORB_SIZE = 64;
constexpr int32_t ORB_RADIUS = 112;
constexpr int32_t BODY_SIZE = 288;
constexpr double WALK_SPEED = 8.0;
constexpr int32_t SPIN = 8;
constexpr int32_t HOP_CHANCE = 40;
constexpr int32_t DEATH_UPDATES = 24;

OrbWheelBody* wheel_of(ActorBody* body) { return reinterpret_cast<OrbWheelBody*>(body); }

}   // namespace

// The body's box ends at the bottom edge of the cell.
void spawn_orb_wheel(int32_t x, int32_t y, int32_t code, int32_t cell) {
    // A cell at y 400 puts the top at 144, and 144 + 288 = 432 is the bottom of that 32-pixel
    // cell.
    spawn_object(x, y - (BODY_SIZE - 32), code, cell, orb_wheel_init);
}

int orb_wheel_init(GameObject* record, int32_t x, int32_t y) {
    OrbWheelBody* wheel = object_body<OrbWheelBody>(record);
    std::memset(static_cast<void*>(wheel), 0, sizeof *wheel);
    record->draw_layer = 4;
    record->update = orb_wheel_update;
    record->draw = orb_wheel_draw;
    // Matches orb_wheel_recenter, 288 / 2 - 33 = 111, and has to come before the orbs, which are
    // placed around it.
    wheel->centre_x = x + 111;
    wheel->centre_y = y + 111;
    wheel->hp = 1;
    wheel->death_timer = DEATH_UPDATES;
    init_actor_body(&wheel->body, x, y, BODY_SIZE, BODY_SIZE, WALK_SPEED, orb_wheel_roll, orb_wheel_body_draw);
    // Twenty orbs 18 degrees apart close the circle of 360.
    for (int32_t i = 0; i < ORB_WHEEL_ORB_COUNT; ++i) orb_wheel_orb_init(&wheel->orbs[i], 18 * i, ORB_RADIUS, wheel);
    return is_off_screen(x, y, BODY_SIZE, BODY_SIZE);
}

void orb_wheel_orb_init(OrbWheelOrb* orb, int32_t angle, int32_t radius, OrbWheelBody* owner) {
    orb->owner = owner;
    orb->angle = angle;
    orb->radius = radius;
    orb->w = ORB_SIZE;
    orb->h = ORB_SIZE;
    polar_offset(&orb->x, &orb->y, owner->centre_x, owner->centre_y, angle, radius);
    orb->update = orb_wheel_orb_update;
    orb->draw = orb_wheel_orb_draw;
}

void orb_wheel_update(GameObject* record) {
    OrbWheelBody* wheel = object_body<OrbWheelBody>(record);
    ActorBody* body = &wheel->body;
    body->state_fn(body);
    for (OrbWheelOrb& orb : wheel->orbs) orb.update(&orb);
    if (!rect_in_active_area(body->x, body->y, body->w, body->h)) record->active = 0;
    // Tested after the state, so the burst comes in the same update in which orb_wheel_dying
    // reaches 0.
    if (wheel->death_timer <= 0) {
        record->active = 0;
        for (const OrbWheelOrb& orb : wheel->orbs) explode(orb.x, orb.y);
    }
}

void orb_wheel_draw(GameObject* record) {
    OrbWheelBody* wheel = object_body<OrbWheelBody>(record);
    wheel->body.draw_fn(&wheel->body);
    for (OrbWheelOrb& orb : wheel->orbs) orb.draw(&orb);
}

void orb_wheel_recenter(OrbWheelBody* wheel) {
    const ActorBody* body = &wheel->body;
    wheel->centre_x = body->x + body->w / 2 - 33;
    wheel->centre_y = body->y + body->w / 2 - 33;
    // Direction follows the actor's facing, so the ring reverses when the actor turns.
    wheel->spin = body->facing == FACING_RIGHT ? SPIN : -SPIN;
}

void orb_wheel_roll(ActorBody* body) {
    OrbWheelBody* wheel = wheel_of(body);
    // The jump bit must be set before actor_step for this step to see it. The chance is one in 40
    // per update.
    if (random_below(HOP_CHANCE) == 0) body->input |= INPUT_JUMP;
    actor_step(body, g_fall_table);
    orb_wheel_recenter(wheel);
    // The orbs run after this state, so a fatal hit is noticed here one update later, after the
    // body has taken one more step.
    if (wheel->hp <= 0) {
        body->state_fn = orb_wheel_dying;
        score_gem_drop_three(wheel->centre_x, wheel->centre_y);
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

// The broken wheel hangs still until it bursts.
void orb_wheel_dying(ActorBody* body) {
    OrbWheelBody* wheel = wheel_of(body);
    // The body takes no steps now, but drawing still shifts it with the scroll, and the centre has
    // to follow.
    orb_wheel_recenter(wheel);
    wheel->death_timer -= 1;
    if (wheel->death_timer <= 0) {
        wheel->death_timer = 0;
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

void orb_wheel_orb_update(OrbWheelOrb* orb) {
    OrbWheelBody* wheel = orb->owner;
    orb->angle += wheel->spin;
    // One correction is enough, as the spin is at most 8 either way: 358 + 8 = 366 becomes 6, and
    // 0 - 8 becomes 352.
    if (orb->angle >= 360)
        orb->angle -= 360;
    else if (orb->angle < 0)
        orb->angle += 360;
    polar_offset(&orb->x, &orb->y, wheel->centre_x, wheel->centre_y, orb->angle, orb->radius);
    enemy_hurt_player(orb->x, orb->y, orb->w, orb->h);
    hit_by_player_shots(orb->x, orb->y, orb->w, orb->h, &wheel->hp);
    // The orb that takes the fatal hit and those after it in the array freeze at once. Those
    // before it have already run, so they turn and can hurt the player once more before freezing
    // on the next update.
    if (wheel->hp <= 0) {
        explode_silent(orb->x, orb->y);
        orb->update = orb_wheel_orb_frozen;
    }
}

// Keeps its last angle and follows the centre, with no more contact tests, so a dying wheel does
// not hurt the player through its orbs.
void orb_wheel_orb_frozen(OrbWheelOrb* orb) {
    const OrbWheelBody* wheel = orb->owner;
    polar_offset(&orb->x, &orb->y, wheel->centre_x, wheel->centre_y, orb->angle, orb->radius);
}

void orb_wheel_orb_draw(OrbWheelOrb* orb) {
    // This shift serves the current picture; the next update places the orb afresh from the
    // centre.
    shift_point_by_scroll(&orb->x, &orb->y);
    const RECT dest = {orb->x, orb->y, orb->x + ORB_SIZE, orb->y + ORB_SIZE};
    draw_sprite(&dest, &ORB_IMAGE, orb->owner->hp <= 0 ? 0xFFFF0000u : 0xFFFFFFFFu, nullptr);
}

// Nothing is drawn, but this shift keeps the body in step with the map, and through
// orb_wheel_recenter the whole ring.
void orb_wheel_body_draw(ActorBody* body) { shift_point_by_scroll(&body->x, &body->y); }
