// Orb wheel: a ring of twenty orbs turning about an invisible walking body,
// so that it seems to roll along the ground toward the player.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

constexpr int32_t ORB_WHEEL_ORB_COUNT = 20;

struct OrbWheelBody;
struct OrbWheelOrb;
using OrbWheelOrbFn = void (*)(OrbWheelOrb* orb);

struct OrbWheelOrb {
    int32_t x, y;
    int32_t w, h;
    int32_t angle;
    int32_t radius;
    OrbWheelBody* owner;
    OrbWheelOrbFn update;
    OrbWheelOrbFn draw;
};

// The walking body comes first, so its states can find the wheel from it.
struct OrbWheelBody {
    ActorBody body;
    int32_t centre_x, centre_y;
    int32_t spin;
    int32_t death_timer;
    int32_t hp;
    OrbWheelOrb orbs[ORB_WHEEL_ORB_COUNT];
};

void spawn_orb_wheel(int32_t x, int32_t y, int32_t code, int32_t cell);
int orb_wheel_init(GameObject* record, int32_t x, int32_t y);
void orb_wheel_orb_init(OrbWheelOrb* orb, int32_t angle, int32_t radius, OrbWheelBody* owner);
void orb_wheel_update(GameObject* record);
void orb_wheel_draw(GameObject* record);
void orb_wheel_recenter(OrbWheelBody* wheel);
void orb_wheel_roll(ActorBody* body);
void orb_wheel_dying(ActorBody* body);
void orb_wheel_orb_update(OrbWheelOrb* orb);
void orb_wheel_orb_frozen(OrbWheelOrb* orb);
void orb_wheel_orb_draw(OrbWheelOrb* orb);
void orb_wheel_body_draw(ActorBody* body);
