// The player: body, states and movement.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/pool.h"

extern int32_t g_player_hp;
extern int32_t g_invincible_timer;
extern int32_t g_double_jump_ready;

int player_init(GameObject* record, int32_t x, int32_t y);
void player_normal(ActorBody* body);
void player_hit(ActorBody* body);

// The companion of the second character.
void spawn_companion(int32_t x, int32_t y, int32_t kind, int32_t cell);
int companion_init(GameObject* record, int32_t x, int32_t y);
