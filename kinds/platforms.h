// Platforms the player rides: path platforms steered by markers in the spawn
// layer, the sinking platform, the elevator, and carry_player, the one routine
// by which every platform-like object holds and moves the player.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct PlatformBody;
using PlatformMover = void (*)(PlatformBody* body);

struct PlatformBody {
    int32_t x, y;
    int32_t vx, vy;
    int32_t w, h;
    // Sinking platform: updates ridden (0 or negative). Elevator: start delay.
    int32_t counter;
    PlatformMover mover;
};

// Spawn-layer bytes that steer path platforms (and the rail snakes).
enum : int32_t {
    PATH_MARKER_UP = 'F',
    PATH_MARKER_DOWN = 'G',
    PATH_MARKER_LEFT = 'H',
    PATH_MARKER_RIGHT = 'I',
    PATH_MARKER_STOP = 'J',
};

constexpr int32_t PLATFORM_SPEED = 2;
constexpr int32_t ELEVATOR_DELAY = 50;

// The platform at (x, y), w by h, moved by (dx, dy) in this update: stands the
// player on its top and carries it. Returns 1 when it carries the player this
// update, 0 when the player is not on it or jumped off it now.
int carry_player(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t w, int32_t h);

void spawn_path_platform_left(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_path_platform_up(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_platform_sinking(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_platform_elevator(int32_t x, int32_t y, int32_t code, int32_t cell);

int platform_init(GameObject* record, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t w, int32_t h,
                  PlatformMover mover);
int platform_path_left_init(GameObject* record, int32_t x, int32_t y);
int platform_path_up_init(GameObject* record, int32_t x, int32_t y);
int platform_sinking_init(GameObject* record, int32_t x, int32_t y);
int platform_elevator_init(GameObject* record, int32_t x, int32_t y);
void platform_update(GameObject* record);
void platform_draw(GameObject* record);

void platform_follow_path(PlatformBody* body);
void platform_sinking_move(PlatformBody* body);
void platform_elevator_wait(PlatformBody* body);
void platform_elevator_delay(PlatformBody* body);
void platform_steer_by_marker(int32_t* vx, int32_t* vy, int32_t speed, int32_t byte);

// One row of 32-pixel platform cells from (x, y) to the right; shared by the
// wheel's carriers and the swing arm's tip.
void draw_platform_cells(int32_t x, int32_t y, int32_t count);
