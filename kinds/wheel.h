// The platform wheel: four arms of orb links turning about a fixed hub, each
// ending in a platform that carries the player.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct WheelSegment;
using WheelSegmentFn = void (*)(WheelSegment* segment);

struct WheelSegment {
    int32_t x, old_x, y, old_y;
    int32_t w, h;
    int32_t angle;
    int32_t step;
    int32_t radius;
    int32_t* hub_x;
    int32_t* hub_y;
    WheelSegmentFn update;
    WheelSegmentFn draw;
};

constexpr int32_t WHEEL_ARMS = 4;
constexpr int32_t WHEEL_ARM_SEGMENTS = 8;
constexpr int32_t WHEEL_SEGMENTS = WHEEL_ARMS * WHEEL_ARM_SEGMENTS;

// Arm 0 first, each arm from its outer end (the carrier) inward.
struct WheelBody {
    WheelSegment segments[WHEEL_SEGMENTS];
    int32_t hub_x, hub_y;
};

void spawn_platform_wheel(int32_t x, int32_t y, int32_t code, int32_t cell);
int platform_wheel_init(GameObject* record, int32_t x, int32_t y);
void platform_wheel_segment_init(WheelSegment* segment, int32_t i, int32_t angle, int32_t step, int32_t* hub_x,
                                 int32_t* hub_y);
void platform_wheel_update(GameObject* record);
void platform_wheel_draw(GameObject* record);
void platform_wheel_segment_rotate(WheelSegment* segment);
void platform_wheel_carrier_move(WheelSegment* segment);
void platform_wheel_carrier_draw(WheelSegment* segment);
void platform_wheel_link_draw(WheelSegment* segment);
