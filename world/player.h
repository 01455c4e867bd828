// The player: body, states and movement.
#pragma once
#include <cstdint>
#include "world/actor.h"
#include "world/companion.h"
#include "world/pool.h"

constexpr int32_t INVINCIBLE_TIME = 25;

extern int32_t g_player_hp;
extern int32_t g_invincible_timer;
extern int32_t g_double_jump_ready;

int player_init(GameObject* record, int32_t x, int32_t y);
void player_update(GameObject* record);
void player_draw(GameObject* record);
void player_draw_sprite(ActorBody* body);

// The states; other objects tell them apart by address.
void player_normal(ActorBody* body);
void player_hit(ActorBody* body);
void player_after_boss(ActorBody* body);
void player_frozen(ActorBody* body);
void player_ending_walk(ActorBody* body);
// The partner figure's fall and plain draw, which the final walk hands the
// stage's close to; the partner is a boss part, so register_spawn_table
// (app/register.h) fills these with the spawners.
extern ActorFn g_partner_closing_state;
extern ActorFn g_partner_closing_draw;
// Sets the player's state when a player exists.
void set_player_state(ActorFn state);

void player_pick_move_mode(ActorBody* body, uint32_t flags);
void player_try_double_jump(ActorBody* body);
void player_move_ground(ActorBody* body);
void player_move_ice(ActorBody* body);
void player_move_sinking(ActorBody* body);
void player_move_air(ActorBody* body);
uint32_t player_step_y(ActorBody* body);
uint32_t player_step_x(ActorBody* body);
void player_walk_to_boss(ActorBody* body);
int no_boss_or_explosion_left();
