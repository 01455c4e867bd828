// Hoppers, which bounce without pause across the ground, and the riser, which
// comes up through the ground from below the screen and leaps at the player.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

void spawn_hopper_a(int32_t x, int32_t y, int32_t code, int32_t cell);
void spawn_hopper_b(int32_t x, int32_t y, int32_t code, int32_t cell);
int hopper_a_init(GameObject* record, int32_t x, int32_t y);
int hopper_b_init(GameObject* record, int32_t x, int32_t y);
int hopper_init(GameObject* record, int32_t x, int32_t y, int32_t variant);
void hopper_update(GameObject* record);
void hopper_draw(GameObject* record);
void hopper_bounce(ActorBody* body);
void hopper_step(ActorBody* body);
void hopper_collide(ActorBody* body);
void hopper_body_draw(ActorBody* body);

void spawn_riser(int32_t x, int32_t y, int32_t code, int32_t cell);
int riser_init(GameObject* record, int32_t x, int32_t y);
void riser_update(GameObject* record);
void riser_draw(GameObject* record);
void riser_wait(ActorBody* body);
void riser_rise(ActorBody* body);
void riser_jump_out(ActorBody* body);
void riser_crouch(ActorBody* body);
void riser_leap(ActorBody* body);
void riser_collide(ActorBody* body);
void riser_face_player(ActorBody* body);
int riser_in_open_air(int32_t x, int32_t y, int32_t w, int32_t h);
void riser_body_draw(ActorBody* body);
