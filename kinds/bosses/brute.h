// The brute: picks up a rock, charges at the player with it, shakes it over
// the player, and now and then throws a fan of arcing debris or leaps at the
// player dropping debris. Its rock and debris share one 50 x 50 body.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

constexpr int32_t BRUTE_DAMAGE_PER_HIT = 50;
constexpr int32_t PROJECTILE_SIZE = 50;
// Debris below this screen y is gone.
constexpr int32_t DEBRIS_FALL_OUT_Y = 512;
constexpr int32_t ARC_DEBRIS_SPEED_COUNT = 10;
extern const int32_t ARC_DEBRIS_SPEEDS[ARC_DEBRIS_SPEED_COUNT];

struct ProjectileBody;
using ProjectileFn = void (*)(ProjectileBody* body);

struct ProjectileBody {
    int32_t alive;
    int32_t x, y;
    int32_t vx;
    int32_t arc_index;
    int32_t w, h;
    int32_t facing;
    int32_t anim_frame;
    ProjectileFn move_fn;
};

void spawn_boss_brute(int32_t x, int32_t y, int32_t code, int32_t cell);
int boss_brute_init(GameObject* record, int32_t x, int32_t y);
void boss_brute_update(GameObject* record);
void boss_brute_draw(GameObject* record);
void boss_brute_draw_body(ActorBody* body);

// The states; the draw tells the red ones apart by address.
void boss_brute_enter(ActorBody* body);
void boss_brute_idle(ActorBody* body);
void boss_brute_pick_up_rock(ActorBody* body);
void boss_brute_hold(ActorBody* body);
void boss_brute_charge(ActorBody* body);
void boss_brute_shake_rock(ActorBody* body);
void boss_brute_wind_up(ActorBody* body);
void boss_brute_throw(ActorBody* body);
void boss_brute_wait_debris(ActorBody* body);
void boss_brute_crouch(ActorBody* body);
void boss_brute_leap(ActorBody* body);
void boss_brute_hitstun(ActorBody* body);
void boss_brute_recover(ActorBody* body);
void boss_brute_dying(ActorBody* body);

void boss_brute_aim_charge(ActorBody* body);
void boss_brute_choose_attack(ActorBody* body);
int boss_brute_take_damage(ActorBody* body, ActorFn return_state);
void boss_brute_damage_step(ActorBody* body);

void boss_brute_spawn_rock(ActorBody* body);
void boss_brute_throw_debris(ActorBody* body);
void boss_brute_drop_debris(ActorBody* body);
void boss_brute_place_rock(ActorBody* body, int32_t rock_y, int32_t frame);

void spawn_held_rock(int32_t x, int32_t y, int32_t kind, int32_t facing);
void spawn_arc_debris(int32_t x, int32_t y, int32_t kind, int32_t facing);
void spawn_falling_debris(int32_t x, int32_t y, int32_t kind, int32_t facing);
int held_rock_init(GameObject* record, int32_t x, int32_t y);
int arc_debris_init(GameObject* record, int32_t x, int32_t y);
int falling_debris_init(GameObject* record, int32_t x, int32_t y);
int projectile_init(GameObject* record, int32_t x, int32_t y, ProjectileFn move_fn);
void projectile_update(GameObject* record);
void projectile_draw(GameObject* record);
void held_rock_move(ProjectileBody* body);
void arc_debris_move(ProjectileBody* body);
void falling_debris_move(ProjectileBody* body);
