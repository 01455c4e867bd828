// The companion of character 1: an orb that chases the player, hovers near it
// with a bob, and fires the second shot of each attack.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct CompanionBody;
using CompanionFn = void (*)(CompanionBody* body);

struct CompanionBody {
    int32_t x, y;
    int32_t drawn_y;
    int32_t bob;
    int32_t w, h;
    int32_t speed;
    double heading;
    CompanionFn state_fn;
};

constexpr int32_t COMPANION_BOB_STEPS = 32;
extern const int32_t g_companion_bob_wave[COMPANION_BOB_STEPS];

void spawn_companion(int32_t x, int32_t y, int32_t kind, int32_t cell);
int companion_init(GameObject* record, int32_t x, int32_t y);
void companion_update(GameObject* record);
void companion_draw(GameObject* record);
void companion_chase(CompanionBody* body);
void companion_hover(CompanionBody* body);
void companion_bob(CompanionBody* body);
