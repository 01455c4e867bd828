/*
 * Runs an arm whose tip is a platform that swings the player over the pivot to the other side. The
 * tip's state function goes from waiting for a rider to a countdown, the swing and waiting for the
 * rider to leave, then starts over. The links have no such states and follow the velocity kept in
 * the shared pivot, though each segment holds its own angle. The tip is segment 0 and runs first,
 * so what it writes to the pivot reaches the links in the same update.
 */
#include "kinds/swing_arm.h"

#include "kinds/platforms.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"

namespace {

constexpr RECT ORB_IMAGE = {512, 456, 539, 483};
constexpr int32_t TIP_W = 160;
// The tip is centred on the cell whose top-left is its arm point.
constexpr int32_t TIP_OFFSET = 64;
// The arm sweeps from 180 through 270 to 360. The right end is 360 and not 0, so the range has no
// wrap and plain comparisons can clamp it.
constexpr int32_t ANGLE_LEFT = 180;
constexpr int32_t ANGLE_RIGHT = 360;

}   // namespace

void spawn_swing_arm(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, swing_arm_init);
}

int swing_arm_init(GameObject* record, int32_t x, int32_t y) {
    record->update_priority = 2;
    record->draw_layer = 3;
    record->update = swing_arm_update;
    record->draw = swing_arm_draw;
    const ActorBody* player = find_player();
    if (!player) return 0;
    SwingArmBody* body = object_body<SwingArmBody>(record);
    SwingArmPivot* pivot = &body->pivot;
    pivot->x = x;
    pivot->y = y;
    pivot->velocity = 0;
    pivot->countdown = SWING_ARM_DELAY;
    int32_t angle;
    // The arm starts on the player's side, with a direction that leads to the other.
    if (player->x <= x) {
        angle = ANGLE_LEFT;
        pivot->direction = 1;
    } else {
        angle = ANGLE_RIGHT;
        pivot->direction = -1;
    }
    for (int32_t i = 0; i < SWING_ARM_SEGMENTS; ++i) swing_arm_segment_init(&body->segments[i], i, angle, pivot);
    for (const SwingArmSegment& s : body->segments)
        if (!is_off_screen(s.x, s.y, s.w, s.h)) return 0;
    return 1;
}

void swing_arm_segment_init(SwingArmSegment* segment, int32_t i, int32_t angle, SwingArmPivot* pivot) {
    segment->angle = angle;
    segment->pivot = pivot;
    segment->h = 32;
    // The tip sits 256 px out and each following link 32 px nearer to the pivot.
    segment->radius = (8 - i) * 32;
    if (i == 0) {
        segment->w = TIP_W;
        segment->state = swing_arm_wait_rider;
        segment->draw = swing_arm_tip_draw;
    } else {
        segment->w = 32;
        segment->state = swing_arm_link_swing;
        segment->draw = swing_arm_link_draw;
    }
    polar_offset(&segment->x, &segment->y, pivot->x, pivot->y, angle, segment->radius);
    if (i == 0) segment->x -= TIP_OFFSET;
    segment->old_x = segment->x;
    segment->old_y = segment->y;
}

void swing_arm_update(GameObject* record) {
    SwingArmBody* body = object_body<SwingArmBody>(record);
    for (SwingArmSegment& s : body->segments) {
        s.old_x = s.x;
        s.old_y = s.y;
        s.state(&s);
    }
    for (const SwingArmSegment& s : body->segments)
        if (rect_in_active_area(s.x, s.y, s.w, s.h)) return;
    record->active = 0;
}

void swing_arm_draw(GameObject* record) {
    SwingArmBody* body = object_body<SwingArmBody>(record);
    // Pivot and segments shift together, so the distance measured in swing_arm_carry is the arm's
    // own motion without the scroll.
    shift_point_by_scroll(&body->pivot.x, &body->pivot.y);
    for (SwingArmSegment& s : body->segments) s.draw(&s);
}

// Moves the tip to its angle and hands the rider the distance covered. polar_offset yields the arm
// point, while the stored x lies 64 px left of it, so old_x is raised by 64 before subtracting.
// Call this once per update, after swing_arm_update has refreshed old_x; a second call would add
// the 64 again.
int swing_arm_carry(SwingArmSegment* tip) {
    polar_offset(&tip->x, &tip->y, tip->pivot->x, tip->pivot->y, tip->angle, tip->radius);
    // Old and new both as the arm point.
    tip->old_x += TIP_OFFSET;
    const int32_t dx = tip->x - tip->old_x;
    const int32_t dy = tip->y - tip->old_y;
    tip->x -= TIP_OFFSET;
    return carry_player(tip->x, tip->y, dx, dy, TIP_W, 32);
}

int swing_arm_clamp_angle(SwingArmSegment* segment) {
    if (segment->angle > ANGLE_RIGHT) {
        segment->angle = ANGLE_RIGHT;
        return 1;
    }
    if (segment->angle < ANGLE_LEFT) {
        segment->angle = ANGLE_LEFT;
        return 1;
    }
    return 0;
}

void swing_arm_wait_rider(SwingArmSegment* tip) {
    if (swing_arm_carry(tip) == 1) {
        tip->pivot->countdown = SWING_ARM_DELAY;
        tip->state = swing_arm_countdown;
    }
}

void swing_arm_countdown(SwingArmSegment* tip) {
    // The result is ignored: the arm swings after the delay even if the rider has left.
    swing_arm_carry(tip);
    SwingArmPivot* pivot = tip->pivot;
    if (pivot->countdown > 0) {
        pivot->countdown -= 1;
        return;
    }
    // The links follow this velocity in this same update, the tip from the next.
    pivot->velocity = pivot->direction;
    // Turned round now, so that the next ride goes back.
    pivot->direction = -pivot->direction;
    request_sound(SOUND_LATCH, SOUND_MODE_RESTART);
    tip->state = swing_arm_swing;
}

void swing_arm_swing(SwingArmSegment* tip) {
    tip->angle += tip->pivot->velocity;
    // The end is reported only on overshoot: 180 steps of one degree take the tip from 180 to 360,
    // and the 181st is clamped and stops the swing. The links began one update earlier, and the
    // same clamp holds them at 360 meanwhile.
    const int ended = swing_arm_clamp_angle(tip);
    swing_arm_carry(tip);
    if (ended == 1) {
        tip->pivot->velocity = 0;
        request_sound(SOUND_LATCH, SOUND_MODE_RESTART);
        tip->state = swing_arm_wait_leave;
    }
}

// A jump counts as leaving too, since carry_player returns 0 for it.
void swing_arm_wait_leave(SwingArmSegment* tip) {
    // A rider who stays on is not swung back.
    if (swing_arm_carry(tip) == 0) tip->state = swing_arm_wait_rider;
}

void swing_arm_link_swing(SwingArmSegment* link) {
    link->angle += link->pivot->velocity;
    swing_arm_clamp_angle(link);
    polar_offset(&link->x, &link->y, link->pivot->x, link->pivot->y, link->angle, link->radius);
}

void swing_arm_tip_draw(SwingArmSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    draw_platform_cells(segment->x, segment->y, segment->w / 32);
}

void swing_arm_link_draw(SwingArmSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    const RECT dest = {segment->x, segment->y, segment->x + segment->w, segment->y + segment->h};
    draw_sprite(&dest, &ORB_IMAGE, 0xFFFFFFFFu, nullptr);
}
