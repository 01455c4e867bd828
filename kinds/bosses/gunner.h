// The gunner: dashes, hops and walks about the player, fires volleys of short
// shot bars while it walks, and jumps high at the player carrying a vertical
// beam above or below it.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

constexpr int32_t GUNNER_DAMAGE_PER_HIT = 20;
constexpr int32_t GUNNER_FAR_DISTANCE = 320;
constexpr int32_t SIDE_SHOT_W = 146;
constexpr int32_t SIDE_SHOT_H = 29;
constexpr int32_t SIDE_SHOT_LIFE = 2;

// Each look is its own bit, so a test by mask and a test by equality both tell the four apart.
enum : int32_t { BEAM_LOOK_RIGHT = 1, BEAM_LOOK_LEFT = 2, BEAM_LOOK_ABOVE = 4, BEAM_LOOK_BELOW = 8 };

// Declared ahead of its definition because the step pointer's type takes a GunnerBeamBody pointer
// and the struct in turn stores such a step pointer.
struct GunnerBeamBody;
using GunnerBeamFn = void (*)(GunnerBeamBody* body);

struct GunnerBeamBody {
    int32_t alive;
    int32_t x, y;
    int32_t w, h;
    int32_t look;
    int32_t life;
    // The signature fits both gunner_side_shot_step and gunner_vertical_beam_step, so one body
    // type can serve both, with the step function telling them apart.
    GunnerBeamFn step_fn;
};

void spawn_boss_gunner(int32_t x, int32_t y, int32_t code, int32_t cell);
int boss_gunner_init(GameObject* record, int32_t x, int32_t y);
void boss_gunner_update(GameObject* record);
void boss_gunner_draw(GameObject* record);
void boss_gunner_draw_body(ActorBody* body);

// From here to boss_gunner_dying the functions share one signature, the one an ActorFn state
// pointer holds, so a state can be swapped for another by assigning its name.
void boss_gunner_enter(ActorBody* body);
void boss_gunner_approach(ActorBody* body);
void boss_gunner_dash(ActorBody* body);
void boss_gunner_jump_away(ActorBody* body);
void boss_gunner_pause_to_shoot(ActorBody* body);
void boss_gunner_walk_and_shoot(ActorBody* body);
void boss_gunner_decide(ActorBody* body);
void boss_gunner_walk_toward(ActorBody* body);
void boss_gunner_walk_away(ActorBody* body);
void boss_gunner_hop_toward(ActorBody* body);
void boss_gunner_hop_away(ActorBody* body);
void boss_gunner_pause_to_decide(ActorBody* body);
void boss_gunner_jump_attack(ActorBody* body);
void boss_gunner_jump_recover(ActorBody* body);
void boss_gunner_hurt(ActorBody* body);
void boss_gunner_dying(ActorBody* body);

int boss_gunner_take_damage(ActorBody* body, ActorFn return_state);
// A knockback returns to the state that was hit, its timer as it was.
int boss_gunner_damage_step(ActorBody* body);
int boss_gunner_damage_step_to_decide(ActorBody* body);
// Takes the following state and its timer from the caller, so one pausing step can serve more than
// one state.
void boss_gunner_pause_step(ActorBody* body, int32_t next_timer, ActorFn next_state);
int boss_gunner_is_far(ActorBody* body);

void boss_gunner_fire_side_shot(ActorBody* body);
void spawn_gunner_side_shot(int32_t x, int32_t y, int32_t kind, int32_t look);
int gunner_side_shot_init(GameObject* record, int32_t x, int32_t y);
void boss_gunner_spawn_beam(ActorBody* body);
void spawn_gunner_vertical_beam(int32_t x, int32_t y, int32_t kind, int32_t look);
int gunner_vertical_beam_init(GameObject* record, int32_t x, int32_t y);
void boss_gunner_place_beam(ActorBody* body, int rising);
void boss_gunner_remove_beams();

// Size and step function come in as extra arguments, so this does not fit the three-argument init
// callback that spawn_object takes; gunner_side_shot_init and gunner_vertical_beam_init have that
// shape.
int boss_gunner_beam_init(GameObject* record, int32_t x, int32_t y, int32_t w, int32_t h, GunnerBeamFn step_fn);
void gunner_beam_update(GameObject* record);
void gunner_beam_draw(GameObject* record);
void gunner_side_shot_step(GunnerBeamBody* body);
void gunner_vertical_beam_step(GunnerBeamBody* body);
