// The player's attack boxes: every KIND_PLAYER_SHOT record carries an
// OrbitBody, a small polar-motion body whose box enemies test against.
#pragma once
#include <cstdint>

struct OrbitBody;
using OrbitFn = void (*)(OrbitBody* body);

struct OrbitBody {
    int32_t alive;
    int32_t x, y;
    int32_t angle;
    int32_t angle_step;
    int32_t radius;
    int32_t radius_step;
    int32_t lifetime;
    int32_t w, h;
    int32_t centre_x, centre_y;
    OrbitFn update_fn;
    OrbitFn draw_fn;
};
