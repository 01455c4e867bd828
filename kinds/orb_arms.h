// Orb arms: two whips of eight orbs rooted in one pivot on a floor or a
// ceiling. They grow straight out, then sweep to and fro, every orb repeating
// its tip's angle a little later.
#pragma once
#include <cstdint>
#include "world/pool.h"

constexpr int32_t ORB_ARMS_ORBS_PER_ARM = 8;
constexpr int32_t ORB_ARMS_ORB_COUNT = 16;
constexpr int32_t ORB_ARMS_HISTORY = 16;

struct OrbArmsSegment;
using OrbArmsFn = void (*)(OrbArmsSegment* orb);

struct OrbArmsShared {
    int32_t hit;
    int32_t pivot_x, pivot_y;
    int32_t hp;
    int32_t mode;   // 0 growing, 1 swinging
    int32_t history0[ORB_ARMS_HISTORY];
    int32_t history1[ORB_ARMS_HISTORY];
};

struct OrbArmsSegment {
    int32_t x, y;
    int32_t w, h;
    int32_t grow_step;
    int32_t angle;
    int32_t radius;
    int32_t speed;
    int32_t history_pos;
    int32_t* history;
    int32_t delay;
    int32_t grow_timer;
    int32_t least_angle, greatest_angle;
    OrbArmsShared* shared;
    OrbArmsFn grow_fn;
    OrbArmsFn swing_fn;
    OrbArmsFn draw_fn;
};

struct OrbArmsBody {
    OrbArmsSegment orbs[ORB_ARMS_ORB_COUNT];   // arm 0: 0..7, arm 1: 8..15, tip first
    OrbArmsShared shared;
};

void spawn_orb_arms_up(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_orb_arms_down(int32_t x, int32_t y, int32_t code, int32_t cell);
int orb_arms_up_init(GameObject* record, int32_t x, int32_t y);
int orb_arms_down_init(GameObject* record, int32_t x, int32_t y);
int orb_arms_init(GameObject* record, int32_t x, int32_t y, int32_t start_angle, int32_t least, int32_t greatest);
void orb_arms_segment_init(OrbArmsSegment* orb, int32_t i, int32_t* history, OrbArmsShared* shared);
void orb_arms_update(GameObject* record);
void orb_arms_draw(GameObject* record);
void orb_arms_segment_collide(OrbArmsSegment* orb);
void orb_arms_segment_extend(OrbArmsSegment* orb);
void orb_arms_tip_extend(OrbArmsSegment* tip);
void orb_arms_tip_swing(OrbArmsSegment* tip);
void orb_arms_follower_swing(OrbArmsSegment* orb);
void orb_arms_segment_draw(OrbArmsSegment* orb);
