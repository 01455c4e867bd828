// Enemy bullets: the plain bullet that flies out along an angle, and the
// set-up bullets whose setup picks the angle and speed once at the spawn.
#pragma once
#include <cstdint>
#include "world/pool.h"

// The parameter of the next bullet or projectile: the caller stores it right
// before the spawn call and the init reads it in that call. Nothing resets it.
extern int32_t g_spawn_param;

struct EnemyBulletBody;
using EnemyBulletFn = void (*)(EnemyBulletBody* body);

// Both bodies start with alive, x, y: a boss's defeat reads every bullet's
// position through them.
struct EnemyBulletBody {
    int32_t alive;
    int32_t x, y;
    int32_t w, h;
    int32_t origin_x, origin_y;
    int32_t angle;
    int32_t distance;
    int32_t speed;
    EnemyBulletFn step;
};

struct EnemyBulletSetupBody;
using EnemyBulletSetupFn = void (*)(EnemyBulletSetupBody* body);

struct EnemyBulletSetupBody {
    int32_t alive;
    int32_t x, y;
    int32_t w, h;
    int32_t angle;
    int32_t origin_x, origin_y;
    int32_t distance;
    int32_t speed;
    EnemyBulletSetupFn step;
};

constexpr int32_t ENEMY_BULLET_SIZE = 64;
constexpr int32_t ENEMY_BULLET_DRAW_LAYER = 8;
constexpr int32_t ENEMY_BULLET_SETUP_DRAW_LAYER = 7;
constexpr int32_t ENEMY_BULLET_SPEED_SLOW = 4;
constexpr int32_t ENEMY_BULLET_SPEED_FAST = 6;
constexpr int32_t ENEMY_BULLET_SETUP_SPEED = 16;
constexpr int32_t ENEMY_BULLET_MIN_SPEED = 4;

// Plain bullets: g_spawn_param is the flight angle in degrees.
void spawn_enemy_bullet(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_enemy_bullet_fast(int32_t x, int32_t y, int32_t kind, int32_t cell);
int enemy_bullet_init(GameObject* record, int32_t x, int32_t y, int32_t speed);
int enemy_bullet_init_slow(GameObject* record, int32_t x, int32_t y);
int enemy_bullet_init_fast(GameObject* record, int32_t x, int32_t y);
void enemy_bullet_update(GameObject* record);
void enemy_bullet_draw(GameObject* record);
void enemy_bullet_step(EnemyBulletBody* body);

// Set-up bullets. Slowing: g_spawn_param is the start speed, aimed at the
// player. Straight: the angle. Trailing: aimed, speed 16. Reversed: the angle
// plus 180.
void spawn_enemy_bullet_slowing(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_enemy_bullet_straight(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_enemy_bullet_trailing(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_enemy_bullet_reversed(int32_t x, int32_t y, int32_t kind, int32_t cell);
int enemy_bullet_init_with_setup(GameObject* record, int32_t x, int32_t y, EnemyBulletSetupFn step,
                                 EnemyBulletSetupFn setup);
int enemy_bullet_slowing_init(GameObject* record, int32_t x, int32_t y);
int enemy_bullet_straight_init(GameObject* record, int32_t x, int32_t y);
int enemy_bullet_trailing_init(GameObject* record, int32_t x, int32_t y);
int enemy_bullet_reversed_init(GameObject* record, int32_t x, int32_t y);
void enemy_bullet_update_with_setup(GameObject* record);
void enemy_bullet_draw_with_setup(GameObject* record);

void enemy_bullet_setup_aimed(EnemyBulletSetupBody* body);
void enemy_bullet_setup_straight(EnemyBulletSetupBody* body);
void enemy_bullet_setup_aimed_fast(EnemyBulletSetupBody* body);
void enemy_bullet_setup_reversed(EnemyBulletSetupBody* body);
void enemy_bullet_step_slowing(EnemyBulletSetupBody* body);
void enemy_bullet_step_straight(EnemyBulletSetupBody* body);
void enemy_bullet_step_trailing(EnemyBulletSetupBody* body);
void enemy_bullet_step_reversed(EnemyBulletSetupBody* body);
