/*
 * Drives a two-armed enemy whose sixteen orbs share one pivot, one pool of hit points and one
 * mode. While the mode is 0 the update calls each orb's grow function, and when a tip is fully out
 * it sets the mode to 1, which selects the swing functions. Each tip then picks its own angle and
 * writes it to its arm's ring buffer, from which the followers read it after a fixed delay. Orb
 * positions are rebuilt from the pivot while swinging, so drawing shifts the pivot along with the
 * orbs.
 */
#include "kinds/orb_arms.h"

#include <cstring>
#include "kinds/enemy.h"
#include "kinds/gems.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/kinds.h"

namespace {

constexpr RECT ORB_IMAGE = {539, 456, 566, 483};
constexpr int32_t ORB_SIZE = 64;
constexpr int32_t ORB_SPACING = 32;
// Tied to ORB_SPACING: 8 updates at 4 pixels, the size of grow_step, make 32. If they disagree,
// the orbs jump when the swing first places them by radius.
constexpr int32_t GROW_UPDATES_PER_ORB = 8;
constexpr int32_t SWING_SPEED = 4;
constexpr int32_t REVERSE_CHANCE = 30;
constexpr int32_t ARMS_HP = 100;

}   // namespace

void spawn_orb_arms_up(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, orb_arms_up_init);
}

void spawn_orb_arms_down(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, orb_arms_down_init);
}

// The sweep reaches 70 degrees to either side of the start angle: 200 to 340 about 270 here, 20 to
// 160 about 90 for the other kind.
int orb_arms_up_init(GameObject* record, int32_t x, int32_t y) { return orb_arms_init(record, x, y, 270, 200, 340); }

int orb_arms_down_init(GameObject* record, int32_t x, int32_t y) { return orb_arms_init(record, x, y, 90, 20, 160); }

int orb_arms_init(GameObject* record, int32_t x, int32_t y, int32_t start_angle, int32_t least, int32_t greatest) {
    OrbArmsBody* body = object_body<OrbArmsBody>(record);
    std::memset(static_cast<void*>(body), 0, sizeof *body);
    record->draw_layer = 6;
    record->update = orb_arms_update;
    record->draw = orb_arms_draw;
    OrbArmsShared* shared = &body->shared;
    shared->pivot_x = x;
    shared->pivot_y = y;
    shared->hp = ARMS_HP;
    shared->hit = 0;
    shared->mode = 0;
    for (int32_t n = 0; n < ORB_ARMS_ORB_COUNT; ++n) {
        OrbArmsSegment* orb = &body->orbs[n];
        orb->x = x;
        orb->y = y;
        // Must be set before orb_arms_segment_init, which reads the angle to choose the direction
        // of growth.
        orb->angle = start_angle;
        orb->least_angle = least;
        orb->greatest_angle = greatest;
        orb->shared = shared;
        orb->draw_fn = orb_arms_segment_draw;
    }
    for (int32_t i = 0; i < ORB_ARMS_ORBS_PER_ARM; ++i) {
        // Each arm gets its own history, so the two tips can reverse at different times without
        // disturbing each other's followers.
        orb_arms_segment_init(&body->orbs[i], i, shared->history0, shared);
        orb_arms_segment_init(&body->orbs[i + ORB_ARMS_ORBS_PER_ARM], i, shared->history1, shared);
    }
    // All sixteen start stacked on the pivot.
    for (const OrbArmsSegment& orb : body->orbs)
        if (!is_off_screen(orb.x, orb.y, orb.w, orb.h)) return 0;
    return 1;
}

// Index 0 is the tip. It gets radius 224 and 56 growing updates, while index 7 gets 0 for both and
// stays on the pivot. The delay runs from 0 to 14 updates, which must stay below ORB_ARMS_HISTORY,
// or the tip would overwrite angles before the last follower reads them.
void orb_arms_segment_init(OrbArmsSegment* orb, int32_t i, int32_t* history, OrbArmsShared* shared) {
    orb->radius = (ORB_ARMS_ORBS_PER_ARM - 1 - i) * ORB_SPACING;
    orb->speed = SWING_SPEED;
    orb->history_pos = 0;
    orb->history = history;
    orb->shared = shared;
    orb->w = ORB_SIZE;
    orb->h = ORB_SIZE;
    orb->delay = 2 * i;
    orb->grow_timer = (ORB_ARMS_ORBS_PER_ARM - 1 - i) * GROW_UPDATES_PER_ORB;
    orb->grow_step = orb->angle == 90 ? 4 : -4;
    if (i == 0) {
        orb->grow_fn = orb_arms_tip_extend;
        orb->swing_fn = orb_arms_tip_swing;
    } else {
        orb->grow_fn = orb_arms_segment_extend;
        orb->swing_fn = orb_arms_follower_swing;
    }
}

void orb_arms_update(GameObject* record) {
    OrbArmsBody* body = object_body<OrbArmsBody>(record);
    OrbArmsShared* shared = &body->shared;
    // Cleared before the orbs run, so a hit on any one of them tints the whole enemy until the
    // next update.
    shared->hit = 0;
    // The tip may switch the mode; the rest of this update keeps the old one.
    const int32_t mode = shared->mode;
    // Arm 0's tip is the first to set the mode. Without the saved copy, arm 1 would begin to swing
    // in that same update, without its last growth step.
    for (OrbArmsSegment& orb : body->orbs) (mode == 0 ? orb.grow_fn : orb.swing_fn)(&orb);

    // One orb inside the active area is enough to keep the whole enemy.
    bool any_in_area = false;
    for (const OrbArmsSegment& orb : body->orbs)
        if (rect_in_active_area(orb.x, orb.y, orb.w, orb.h)) any_in_area = true;
    if (!any_in_area) record->active = 0;

    // Checked after all orbs have moved. The explosions are silent, so that one sound serves for
    // sixteen, and a gem drops at each tip, orbs 0 and 8.
    if (shared->hp <= 0) {
        for (const OrbArmsSegment& orb : body->orbs) explode_silent(orb.x, orb.y);
        score_gem_drop(body->orbs[0].x, body->orbs[0].y, KIND_SCORE_GEM, 0);
        score_gem_drop(body->orbs[ORB_ARMS_ORBS_PER_ARM].x, body->orbs[ORB_ARMS_ORBS_PER_ARM].y, KIND_SCORE_GEM, 0);
        record->active = 0;
        request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    }
}

void orb_arms_draw(GameObject* record) {
    OrbArmsBody* body = object_body<OrbArmsBody>(record);
    shift_point_by_scroll(&body->shared.pivot_x, &body->shared.pivot_y);
    for (OrbArmsSegment& orb : body->orbs) orb.draw_fn(&orb);
}

void orb_arms_segment_collide(OrbArmsSegment* orb) {
    enemy_hurt_player(orb->x, orb->y, orb->w, orb->h);
    if (hit_by_player_shots(orb->x, orb->y, orb->w, orb->h, &orb->shared->hp)) {
        orb->shared->hit = 1;
        request_sound(SOUND_ORB_HIT, SOUND_MODE_CONTINUE);
    }
}

// While growing the arms hurt but cannot be hurt.
void orb_arms_segment_extend(OrbArmsSegment* orb) {
    enemy_hurt_player(orb->x, orb->y, orb->w, orb->h);
    if (orb->grow_timer > 0) {
        orb->grow_timer -= 1;
        orb->y += orb->grow_step;
    }
}

// The tip has the longest grow_timer of its arm, so the other orbs are in place when it reaches 0.
void orb_arms_tip_extend(OrbArmsSegment* tip) {
    orb_arms_segment_extend(tip);
    if (tip->grow_timer == 0) tip->shared->mode = 1;
}

void orb_arms_tip_swing(OrbArmsSegment* tip) {
    orb_arms_segment_collide(tip);
    tip->angle += tip->speed;
    // Clamps before turning: from 338 a step of 4 gives 342, which becomes 340 with speed -4.
    if (tip->angle > tip->greatest_angle) {
        tip->angle = tip->greatest_angle;
        tip->speed = -tip->speed;
    } else if (tip->angle < tip->least_angle) {
        tip->angle = tip->least_angle;
        tip->speed = -tip->speed;
    }
    // About one update in 30 reverses at random. Right after a turn at a limit this points the tip
    // outward again, and the next update's clamp turns it back.
    if (random_below(REVERSE_CHANCE) == 0) tip->speed = -tip->speed;
    const OrbArmsShared* shared = tip->shared;
    polar_offset(&tip->x, &tip->y, shared->pivot_x, shared->pivot_y, tip->angle, tip->radius);
    tip->history[tip->history_pos] = tip->angle;
    tip->history_pos = (tip->history_pos + 1) % ORB_ARMS_HISTORY;
}

// Waits out its delay where growth left it, still able to hurt and be hit. It then reads from slot
// 0, so orb i repeats the tip's angle 2 * i updates late.
void orb_arms_follower_swing(OrbArmsSegment* orb) {
    orb_arms_segment_collide(orb);
    if (orb->delay > 0) {
        orb->delay -= 1;
        return;
    }
    orb->angle = orb->history[orb->history_pos];
    const OrbArmsShared* shared = orb->shared;
    polar_offset(&orb->x, &orb->y, shared->pivot_x, shared->pivot_y, orb->angle, orb->radius);
    orb->history_pos = (orb->history_pos + 1) % ORB_ARMS_HISTORY;
}

void orb_arms_segment_draw(OrbArmsSegment* orb) {
    shift_point_by_scroll(&orb->x, &orb->y);
    const RECT dest = {orb->x, orb->y, orb->x + ORB_SIZE, orb->y + ORB_SIZE};
    draw_sprite(&dest, &ORB_IMAGE, orb->shared->hit == 1 ? 0xFFFF0000u : 0xFFFFFFFFu, nullptr);
}
