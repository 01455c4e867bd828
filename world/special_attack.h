// The special attacks: a show of orbs (character 1) or four turning blades
// (character 0) around the player, with one attack box as large as the view.
#pragma once
#include <cstdint>
#include "world/attack.h"
#include "world/pool.h"

struct SpecialOrb;
using SpecialOrbFn = void (*)(SpecialOrb* orb);

struct SpecialOrb {
    int32_t alive;
    int32_t x, y;
    int32_t w, h;
    int32_t life;
    int32_t burst_delay;
    int32_t angle;
    SpecialOrbFn update_fn;
};

struct SpecialBlade;
using SpecialBladeFn = void (*)(SpecialBlade* blade);

struct SpecialBlade {
    int32_t alive;
    int32_t x, y;
    int32_t corner_x[4], corner_y[4];
    int32_t u[4], v[4];
    int32_t angle;
    int32_t age;
    SpecialBladeFn update_fn;
};

constexpr int32_t SPECIAL_ORB_COUNT = 8;
constexpr int32_t SPECIAL_BLADE_COUNT = 4;

struct OrbSpecialBody {
    int32_t alive;
    SpecialOrb orbs[SPECIAL_ORB_COUNT];
};

struct BladeSpecialBody {
    int32_t alive;
    SpecialBlade blades[SPECIAL_BLADE_COUNT];
};

void spawn_orb_special(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_blade_special(int32_t x, int32_t y, int32_t kind, int32_t cell);
int orb_special_init(GameObject* record, int32_t x, int32_t y);
int blade_special_init(GameObject* record, int32_t x, int32_t y);
void orb_special_update(GameObject* record);
void orb_special_draw(GameObject* record);
void blade_special_update(GameObject* record);
void blade_special_draw(GameObject* record);
void special_orb_update(SpecialOrb* orb);
void init_special_blade(SpecialBlade* blade, int32_t angle);
void special_blade_update(SpecialBlade* blade);
// Takes the special's alive word, the first word of both bodies.
void end_special_check(int32_t* alive);

void spawn_special_hitbox(int32_t x, int32_t y, int32_t kind, int32_t cell);
int special_hitbox_init(GameObject* record, int32_t x, int32_t y);
void special_hitbox_update(OrbitBody* body);
void special_hitbox_draw(OrbitBody* body);
