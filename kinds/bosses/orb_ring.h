// The warper's two attack objects: the orb ring, twenty balls that gather on a
// circle about where the player stood and fire back through its centre, and the
// waves of rising pillars.
#pragma once
#include <cstdint>
#include "world/pool.h"

constexpr int32_t ORB_RING_BALLS = 20;
constexpr int32_t ORB_RING_RADIUS = 144;
constexpr int32_t ORB_RING_SPACING = 18;   // degrees between balls

struct RingBall;
using RingBallFn = void (*)(RingBall* ball);

struct RingBall {
    int32_t ready;   // 1 once it has held its place long enough
    int32_t x, y;
    int32_t target_x, target_y;
    int32_t w, h;
    int32_t timer;
    int32_t speed;
    double heading;
    RingBallFn step_fn;
};

struct OrbRingBody {
    int32_t alive;
    RingBall balls[ORB_RING_BALLS];
};

void spawn_orb_ring(int32_t x, int32_t y, int32_t kind, int32_t cell);
int orb_ring_init(GameObject* record, int32_t x, int32_t y);
void orb_ring_ball_init(RingBall* ball, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t angle);
void orb_ring_update(GameObject* record);
void orb_ring_draw(GameObject* record);
void orb_ring_ball_steer(RingBall* ball);
void orb_ring_ball_home(RingBall* ball);
void orb_ring_ball_hold(RingBall* ball);
void orb_ring_check_fire(OrbRingBody* body);

constexpr int32_t PILLAR_WAVE_SIZE = 18;
constexpr int32_t PILLAR_START_Y = 512;
constexpr int32_t PILLAR_GONE_BELOW = 544;
constexpr int32_t PILLAR_RISE_STEPS = 28;
extern const int32_t PILLAR_RISE_TABLE[PILLAR_RISE_STEPS];

struct RisingPillarBody;
using RisingPillarFn = void (*)(RisingPillarBody* body);

struct RisingPillarBody {
    int32_t alive;
    int32_t x, y;
    int32_t rise_index;
    int32_t w, h;
    int32_t look;      // 1 a wave from the left, 2 from the right
    int32_t delay;     // updates to wait before rising
    uint32_t colour;   // red in an update in which a player shot touches it
    RisingPillarFn step_fn;
};

void spawn_rising_pillar_wave(int32_t x0, int32_t dx, int32_t look);
int rising_pillar_init(GameObject* record, int32_t x, int32_t y);
void rising_pillar_update(GameObject* record);
void rising_pillar_draw(GameObject* record);
void rising_pillar_wait(RisingPillarBody* body);
void rising_pillar_rise(RisingPillarBody* body);
void rising_pillar_contact(RisingPillarBody* body);
