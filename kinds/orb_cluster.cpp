/*
 * Runs an enemy made of a drifting core and 36 orbs in three pulsing rings. On each update the
 * core's state, drift or fire, settles the centre first, and then the orbs place themselves around
 * it, take hits and hurt the player. Damage to the orbs comes out of one shared hp in the body,
 * and the cluster dies when that runs out. The two states hand over to each other, by chance into
 * firing and by timer back to drifting.
 */
#include "kinds/orb_cluster.h"

#include <cstring>
#include "kinds/bullets.h"
#include "kinds/enemy.h"
#include "kinds/flyer.h"
#include "kinds/gems.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/kinds.h"

namespace {

constexpr RECT ORB_IMAGE = {539, 456, 566, 483};
constexpr int32_t ORB_SIZE = 64;
constexpr int32_t CORE_SIZE = 160;
constexpr int32_t CLUSTER_HP = 600;
constexpr int32_t DRIFT_SPEED = 4;
constexpr int32_t FIRE_CHANCE = 120;
constexpr int32_t FIRE_UPDATES = 180;
constexpr int32_t FIRE_START_ANGLE = 270;
constexpr int32_t FIRE_ANGLE_STEP = 10;
// The rings pulse between 32 and 64, 16 and 48, and 0 and 32; a radius below this depth would give
// a negative minimum.
constexpr int32_t PULSE_DEPTH = 32;

struct Ring {
    int32_t count;
    int32_t angle_step;
    int32_t radius;
};
// In each ring, count times angle_step is 360, which spaces the orbs evenly. The counts must add
// up to ORB_CLUSTER_ORB_COUNT, since orb_cluster_init fills the array from them without a bounds
// check.
constexpr Ring RINGS[] = {{20, 18, 64}, {10, 36, 48}, {6, 60, 32}};

// Attacks on the core score but do no harm; they only hold it still.
bool core_is_struck(OrbClusterBody* body) {
    // A throwaway value takes the damage, so body->hp is untouched.
    int32_t hp = 1;
    // The box is inset by 32 on every side, leaving 96 by 96 of the 160 core.
    return hit_by_player_shots(body->x + 32, body->y + 32, body->w - 64, body->h - 64, &hp) != 0;
}

}   // namespace

void spawn_orb_cluster(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, orb_cluster_init);
}

int orb_cluster_init(GameObject* record, int32_t x, int32_t y) {
    OrbClusterBody* body = object_body<OrbClusterBody>(record);
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    record->draw_layer = 8;
    record->update = orb_cluster_update;
    record->draw = orb_cluster_draw;
    body->x = x;
    body->y = y;
    body->w = CORE_SIZE;
    body->h = CORE_SIZE;
    body->fire_timer = 0;
    body->fire_angle = FIRE_START_ANGLE;
    body->hp = CLUSTER_HP;
    body->hit = 0;
    body->heading = heading_away_from_player(y);
    body->state = orb_cluster_drift;
    // The same 47 that orb_cluster_recenter computes, 160 / 2 - 32 - 1. It is the top left corner
    // of an orb in the middle, and must be set before the orbs are placed.
    body->centre_x = x + 47;
    body->centre_y = y + 47;
    int32_t n = 0;
    for (const Ring& ring : RINGS)
        for (int32_t k = 0; k < ring.count; ++k)
            orb_cluster_orb_init(&body->orbs[n++], k * ring.angle_step, ring.radius, body);
    return is_off_screen(x, y, CORE_SIZE, CORE_SIZE);
}

void orb_cluster_orb_init(OrbClusterOrb* orb, int32_t angle, int32_t radius, OrbClusterBody* owner) {
    orb->owner = owner;
    orb->angle = angle;
    orb->radius = radius;
    orb->max_radius = radius;
    orb->min_radius = radius - PULSE_DEPTH;
    orb->w = ORB_SIZE;
    orb->h = ORB_SIZE;
    // The radius starts at its maximum, so the first update clamps it and turns it inward. A full
    // pulse then takes 64 updates, 32 each way.
    orb->radius_step = 1;
    orb->update = orb_cluster_orb_update;
    polar_offset(&orb->x, &orb->y, owner->centre_x, owner->centre_y, angle, radius);
}

// No active-area test: a cluster left alive follows the player for good.
void orb_cluster_update(GameObject* record) {
    OrbClusterBody* body = object_body<OrbClusterBody>(record);
    body->hit = 0;
    body->state(body);
    for (OrbClusterOrb& orb : body->orbs) orb.update(&orb);
    if (body->hp <= 0) {
        record->active = 0;
        for (const OrbClusterOrb& orb : body->orbs) explode_silent(orb.x, orb.y);
        score_gem_drop_three(body->centre_x, body->centre_y);
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

void orb_cluster_draw(GameObject* record) {
    OrbClusterBody* body = object_body<OrbClusterBody>(record);
    // Shifting the core's corner is enough: the next update derives the centre from it, and the
    // orbs from the centre.
    shift_point_by_scroll(&body->x, &body->y);
    const uint32_t colour = body->hit == 1 ? 0xFFFF0000u : 0xFFFFFFFFu;
    for (const OrbClusterOrb& orb : body->orbs) {
        const RECT dest = {orb.x, orb.y, orb.x + ORB_SIZE, orb.y + ORB_SIZE};
        draw_sprite(&dest, &ORB_IMAGE, colour, nullptr);
    }
}

// The width serves both axes because the core is square.
void orb_cluster_recenter(OrbClusterBody* body) {
    body->centre_x = body->x + (body->w / 2 - 32) - 1;
    body->centre_y = body->y + (body->w / 2 - 32) - 1;
}

void orb_cluster_drift(OrbClusterBody* body) {
    const int32_t x = body->x, y = body->y;
    steer_toward_player(&body->x, &body->y, &body->heading, DRIFT_SPEED);
    // The strike is tested at the new position, and the step is then taken back. The heading keeps
    // its change.
    if (core_is_struck(body)) {
        body->x = x;
        body->y = y;
    }
    orb_cluster_recenter(body);
    if (random_below(FIRE_CHANCE) == 0) {
        body->fire_timer = FIRE_UPDATES;
        body->fire_angle = FIRE_START_ANGLE;
        body->state = orb_cluster_fire;
    }
}

void orb_cluster_fire(OrbClusterBody* body) {
    // The core does not move in this state, so the result is not needed.
    core_is_struck(body);
    orb_cluster_recenter(body);
    // Counting down before firing makes 179 bullets from a timer of 180; the last update only
    // returns to drifting.
    body->fire_timer -= 1;
    if (body->fire_timer <= 0) {
        body->fire_timer = 0;
        body->state = orb_cluster_drift;
        return;
    }
    // Angles run 270, 280 and so on to 350, then 0, giving 36 bullets a turn.
    if (body->fire_angle >= 360) body->fire_angle = 0;
    // The angle travels in this global rather than as an argument, so it must be set before the
    // spawn call.
    g_spawn_param = body->fire_angle;
    spawn_enemy_bullet(body->centre_x, body->centre_y, KIND_ENEMY_BULLET, 0);
    body->fire_angle += FIRE_ANGLE_STEP;
    request_sound(SOUND_BULLET_BURST, SOUND_MODE_CONTINUE);
}

void orb_cluster_orb_update(OrbClusterOrb* orb) {
    OrbClusterBody* body = orb->owner;
    orb->radius += orb->radius_step;
    if (orb->radius <= orb->min_radius) {
        orb->radius = orb->min_radius;
        orb->radius_step = 1;
    } else if (orb->radius >= orb->max_radius) {
        orb->radius = orb->max_radius;
        orb->radius_step = -1;
    }
    polar_offset(&orb->x, &orb->y, body->centre_x, body->centre_y, orb->angle, orb->radius);
    if (hit_by_player_shots(orb->x, orb->y, orb->w, orb->h, &body->hp)) {
        body->hit = 1;
        request_sound(SOUND_ORB_HIT, SOUND_MODE_CONTINUE);
    }
    enemy_hurt_player(orb->x, orb->y, orb->w, orb->h);
}
