// The tumbling pillar: three upright segments that swing about one end until
// the swinging end lands, then swing about that end, so the pillar tumbles end
// over end toward the player. A wall met on landing swings it back.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct PillarBody;
struct PillarSegment;
using PillarSegmentFn = void (*)(PillarSegment* segment);

struct PillarSegment {
    int32_t x, old_x, y, old_y;
    int32_t w, h;
    // Distance of the box's top-left from the pivot, along the angle.
    int32_t radius;
    PillarBody* owner;
    // Segments 0 and 2 refer to each other; segment 1 has none.
    PillarSegment* linked_end;
    PillarSegmentFn update;
    PillarSegmentFn draw;
};

constexpr int32_t PILLAR_SEGMENTS = 3;
constexpr int32_t PILLAR_HP = 150;

struct PillarBody {
    int32_t hit;
    int32_t pivot_x, pivot_y;
    // Degrees, 0 right, 90 down, 270 up.
    int32_t angle;
    int32_t step;
    int32_t hp;
    PillarSegment segments[PILLAR_SEGMENTS];
};

void spawn_tumbling_pillar(int32_t x, int32_t y, int32_t code, int32_t cell);
int pillar_init(GameObject* record, int32_t x, int32_t y);
void pillar_segment_init(PillarSegment* segment, PillarSegment* linked_end, PillarBody* owner, int32_t w, int32_t h,
                         int32_t radius, PillarSegmentFn update);
void pillar_update(GameObject* record);
void pillar_draw(GameObject* record);
void pillar_segment_place(PillarSegment* segment);
void pillar_segment_swing(PillarSegment* segment);
void pillar_segment_follow(PillarSegment* segment);
void pillar_segment_pivot(PillarSegment* segment);
void pillar_segment_collide(PillarSegment* segment);

uint32_t pillar_probe_floor(int32_t x, int32_t* y, int32_t w, int32_t h);
uint32_t pillar_probe_right_wall(int32_t x, int32_t y, int32_t w, int32_t h);
uint32_t pillar_probe_left_wall(int32_t x, int32_t y, int32_t w, int32_t h);
uint32_t pillar_probe_none(int32_t x, int32_t y, int32_t w, int32_t h);

void pillar_shatter(PillarBody* body);
void pillar_block_burst(int32_t x, int32_t y, int32_t w);
void pillar_segment_draw(PillarSegment* segment);
void pillar_block_draw(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t hit);
