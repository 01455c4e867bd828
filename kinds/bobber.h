// The bobber: a floating enemy that hangs at its cell and bobs up and down for
// ever, drawn behind the other enemies; one hit kills it.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct BobberBody {
    int32_t alive;
    int32_t x, y;
    int32_t w, h;
    int32_t phase;
};

void spawn_bobber(int32_t x, int32_t y, int32_t code, int32_t cell);
int bobber_init(GameObject* record, int32_t x, int32_t y);
void bobber_update(GameObject* record);
void bobber_draw(GameObject* record);
