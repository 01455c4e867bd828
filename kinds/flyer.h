// The homing flyer: flies at a constant speed along a heading that turns a
// little each update toward the player, ignoring the tiles.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct HomingFlyerBody;
using HomingFlyerFn = void (*)(HomingFlyerBody* body);

struct HomingFlyerBody {
    int32_t alive;
    int32_t x, y;
    int32_t player_x;
    int32_t w, h;
    double heading;
    HomingFlyerFn mover;
};

constexpr int32_t HOMING_FLYER_SIZE = 64;
constexpr int32_t HOMING_FLYER_DRAW_LAYER = 8;
constexpr int32_t HOMING_FLYER_SPEED = 6;
// Start headings in radians: straight up and straight down.
constexpr double HEADING_UP = 4.712385;
constexpr double HEADING_DOWN = 1.570795;

// Straight up when the player is below y (or absent), else straight down.
double heading_away_from_player(int32_t y);

void spawn_homing_flyer(int32_t x, int32_t y, int32_t code, int32_t cell);
// The caller first sets g_spawn_param to the start heading in whole degrees.
void spawn_homing_flyer_at_angle(int32_t x, int32_t y, int32_t kind, int32_t cell);
int homing_flyer_init(GameObject* record, int32_t x, int32_t y);
int homing_flyer_init_at_angle(GameObject* record, int32_t x, int32_t y);
void homing_flyer_update(GameObject* record);
void homing_flyer_draw(GameObject* record);
void homing_flyer_move(HomingFlyerBody* body);
