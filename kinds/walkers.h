// The walkers and flippers: one body, one update and one draw, four sets of
// states. Floor walkers walk floors, ceiling walkers cling to ceilings, and
// flippers now and then drop onto the opposite surface.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

constexpr int32_t WALKER_SIZE = 64;
constexpr int32_t WALKER_DRAW_LAYER = 5;
constexpr double WALKER_SPEED = 4.0;
constexpr int32_t WALKER_START_WAIT = 30;
// Chance 1/40 per update of switching between walking and pausing, or of a flip.
constexpr int32_t WALKER_SWITCH_CHANCE = 40;

void spawn_walker_floor(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_walker_ceiling(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_flipper_ceiling(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_flipper_floor(int32_t x, int32_t y, int32_t code, int32_t cell);

int walker_init(GameObject* record, int32_t x, int32_t y, ActorFn first_state);
int walker_floor_init(GameObject* record, int32_t x, int32_t y);
int walker_ceiling_init(GameObject* record, int32_t x, int32_t y);
int flipper_ceiling_init(GameObject* record, int32_t x, int32_t y);
int flipper_floor_init(GameObject* record, int32_t x, int32_t y);

void walker_update(GameObject* record);
void walker_draw(GameObject* record);
uint32_t walker_step(ActorBody* body, const int32_t* fall_table);
void walker_collide(ActorBody* body);
void walker_maybe_switch(ActorBody* body, ActorFn state);
void flipper_maybe_flip(ActorBody* body, uint32_t step_result, ActorFn state);
void walker_body_draw(ActorBody* body);

// The states; the draw tells floor states from ceiling states by address.
void walker_floor_wait(ActorBody* body);
void walker_floor_walk(ActorBody* body);
void walker_floor_pause(ActorBody* body);
void walker_ceiling_wait(ActorBody* body);
void walker_ceiling_walk(ActorBody* body);
void walker_ceiling_pause(ActorBody* body);
void flipper_floor_wait(ActorBody* body);
void flipper_ceiling_wait(ActorBody* body);
void flipper_floor_walk(ActorBody* body);
void flipper_ceiling_walk(ActorBody* body);
