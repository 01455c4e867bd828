// The player's normal attacks: character 0's line of orbiting pieces,
// character 1's two straight shots, and the breaking of blocks under them.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/attack.h"
#include "world/pool.h"

// The radius handed from spawn_orbit_attack to each piece's init.
extern int32_t g_orbit_radius_param;

using AttackSpawner = void (*)(int32_t x, int32_t y, int32_t kind, int32_t cell);
extern const AttackSpawner g_attack_spawners[2];

void player_attack(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_orbit_attack(int32_t x, int32_t y, int32_t kind, int32_t cell);
void spawn_shot_attack(int32_t x, int32_t y, int32_t kind, int32_t cell);

int orbit_piece_init(GameObject* record, int32_t x, int32_t y);
int shot_from_player_init(GameObject* record, int32_t x, int32_t y);
int shot_from_companion_init(GameObject* record, int32_t x, int32_t y);
void setup_shot(OrbitBody* body, const ActorBody* player, int32_t cx, int32_t cy);

void player_shot_update(GameObject* record);
void player_shot_draw(GameObject* record);

void orbit_follow_player(OrbitBody* body);
void orbit_piece_update(OrbitBody* body);
void orbit_piece_draw(OrbitBody* body);
void shot_update(OrbitBody* body);
void shot_draw(OrbitBody* body);

void break_blocks_in_box(OrbitBody* body);
