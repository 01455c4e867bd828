/*
 * Turns four arms of segments about a shared hub and carries the player on the platform at each
 * arm's outer end. The init places all segments by angle and radius and gives each its own update
 * and draw function, which the record's update and draw call in turn. Segments hold pointers to
 * the hub in the same body, so the body must stay at its address while they are in use. Drawing
 * applies the scroll to the hub as well as to the segments, because the next rotation recomputes
 * every position from the hub.
 */
#include "kinds/wheel.h"

#include "kinds/platforms.h"
#include "platform/sprite.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"

namespace {

// A 27 by 27 px image, stretched to the 32 px link when drawn.
constexpr RECT ORB_IMAGE = {512, 456, 539, 483};
constexpr int32_t CARRIER_W = 160;
// The carrier is centred on the cell whose top-left is its arm point.
constexpr int32_t CARRIER_OFFSET = 64;

}   // namespace

void spawn_platform_wheel(int32_t x, int32_t y, int32_t code, int32_t cell) {
    spawn_object(x, y, code, cell, platform_wheel_init);
}

int platform_wheel_init(GameObject* record, int32_t x, int32_t y) {
    record->update_priority = 2;
    record->draw_layer = 3;
    record->update = platform_wheel_update;
    record->draw = platform_wheel_draw;
    WheelBody* body = object_body<WheelBody>(record);
    // The hub must be set before the segments, whose start positions are worked out from it.
    body->hub_x = x;
    body->hub_y = y;
    const ActorBody* player = find_player();
    if (!player) return 0;
    // The turning direction is fixed here for the wheel's life; a player exactly level with the
    // hub's x gets -1.
    const int32_t step = player->x < x ? 1 : -1;
    for (int32_t arm = 0; arm < WHEEL_ARMS; ++arm)
        for (int32_t i = 0; i < WHEEL_ARM_SEGMENTS; ++i)
            platform_wheel_segment_init(&body->segments[arm * WHEEL_ARM_SEGMENTS + i], i, arm * 90, step, &body->hub_x,
                                        &body->hub_y);
    // One visible segment is enough to return 0; the result is 1 only when all 32 are off screen.
    for (const WheelSegment& s : body->segments)
        if (!is_off_screen(s.x, s.y, s.w, s.h)) return 0;
    return 1;
}

void platform_wheel_segment_init(WheelSegment* segment, int32_t i, int32_t angle, int32_t step, int32_t* hub_x,
                                 int32_t* hub_y) {
    segment->hub_x = hub_x;
    segment->hub_y = hub_y;
    segment->angle = angle;
    segment->step = step;
    segment->h = 32;
    // The carrier, i = 0, gets radius 256 and the innermost link, i = 7, gets 32.
    segment->radius = (8 - i) * 32;
    if (i == 0) {
        segment->w = CARRIER_W;
        segment->update = platform_wheel_carrier_move;
        segment->draw = platform_wheel_carrier_draw;
    } else {
        segment->w = 32;
        segment->update = platform_wheel_segment_rotate;
        segment->draw = platform_wheel_link_draw;
    }
    polar_offset(&segment->x, &segment->y, *hub_x, *hub_y, angle, segment->radius);
    if (i == 0) segment->x -= CARRIER_OFFSET;
    segment->old_x = segment->x;
    segment->old_y = segment->y;
}

void platform_wheel_update(GameObject* record) {
    WheelBody* body = object_body<WheelBody>(record);
    for (WheelSegment& s : body->segments) s.update(&s);
    // The wheel stays active while any segment is in the area, even if its hub is far outside.
    for (const WheelSegment& s : body->segments)
        if (rect_in_active_area(s.x, s.y, s.w, s.h)) return;
    record->active = 0;
}

void platform_wheel_draw(GameObject* record) {
    WheelBody* body = object_body<WheelBody>(record);
    shift_point_by_scroll(&body->hub_x, &body->hub_y);
    for (WheelSegment& s : body->segments) s.draw(&s);
}

void platform_wheel_segment_rotate(WheelSegment* segment) {
    segment->old_x = segment->x;
    segment->old_y = segment->y;
    segment->angle += segment->step;
    // The step is one degree, so a single correction is enough: 360 becomes 0 and -1 becomes 359.
    if (segment->angle >= 360) segment->angle -= 360;
    if (segment->angle < 0) segment->angle += 360;
    // Computed afresh from hub and angle, so rounding errors do not add up over many turns.
    polar_offset(&segment->x, &segment->y, *segment->hub_x, *segment->hub_y, segment->angle, segment->radius);
}

void platform_wheel_carrier_move(WheelSegment* segment) {
    platform_wheel_segment_rotate(segment);
    // Old and new both as the arm point, so the move is the rotation's alone.
    segment->old_x += CARRIER_OFFSET;
    // A stored x of 492 means an old arm point of 556; if the rotation gives 555, dx is -1 and the
    // new stored x is 491. Only x needs this, as the carrier is as high as a link.
    const int32_t dx = segment->x - segment->old_x;
    const int32_t dy = segment->y - segment->old_y;
    segment->x -= CARRIER_OFFSET;
    carry_player(segment->x, segment->y, dx, dy, CARRIER_W, 32);
}

void platform_wheel_carrier_draw(WheelSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    // The width of 160 makes five cells.
    draw_platform_cells(segment->x, segment->y, segment->w / 32);
}

void platform_wheel_link_draw(WheelSegment* segment) {
    shift_point_by_scroll(&segment->x, &segment->y);
    const RECT dest = {segment->x, segment->y, segment->x + segment->w, segment->y + segment->h};
    draw_sprite(&dest, &ORB_IMAGE, 0xFFFFFFFFu, nullptr);
}
