// The player: body, states and movement.
#pragma once
#include <cstdint>

extern int32_t g_player_hp;
extern int32_t g_invincible_timer;
extern int32_t g_double_jump_ready;
