// The swing arm: orb links on a fixed pivot with a platform at the tip. A
// rider on the tip is swung over the top of the pivot to the other side.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct SwingArmPivot {
    int32_t x, y;
    // Degrees added to every segment's angle per update: 0 at rest.
    int32_t velocity;
    // The velocity of the next swing.
    int32_t direction;
    int32_t countdown;
};

struct SwingArmSegment;
using SwingArmFn = void (*)(SwingArmSegment* segment);

struct SwingArmSegment {
    int32_t x, old_x, y, old_y;
    int32_t w, h;
    // 180 (left) .. 270 (up) .. 360 (right).
    int32_t angle;
    int32_t radius;
    SwingArmPivot* pivot;
    SwingArmFn state;
    SwingArmFn draw;
};

constexpr int32_t SWING_ARM_SEGMENTS = 8;
constexpr int32_t SWING_ARM_DELAY = 50;

// The tip first, then the links from the outside in.
struct SwingArmBody {
    SwingArmSegment segments[SWING_ARM_SEGMENTS];
    SwingArmPivot pivot;
};

void spawn_swing_arm(int32_t x, int32_t y, int32_t code, int32_t cell);
int swing_arm_init(GameObject* record, int32_t x, int32_t y);
void swing_arm_segment_init(SwingArmSegment* segment, int32_t i, int32_t angle, SwingArmPivot* pivot);
void swing_arm_update(GameObject* record);
void swing_arm_draw(GameObject* record);
int swing_arm_carry(SwingArmSegment* tip);
int swing_arm_clamp_angle(SwingArmSegment* segment);

void swing_arm_wait_rider(SwingArmSegment* tip);
void swing_arm_countdown(SwingArmSegment* tip);
void swing_arm_swing(SwingArmSegment* tip);
void swing_arm_wait_leave(SwingArmSegment* tip);
void swing_arm_link_swing(SwingArmSegment* link);
void swing_arm_tip_draw(SwingArmSegment* segment);
void swing_arm_link_draw(SwingArmSegment* segment);
