// HUD and score.
#pragma once
#include <cstdint>

using HudHook = void (*)();
extern HudHook g_hud_hook_player;
extern HudHook g_hud_hook_boss;
extern int32_t g_score;
extern int32_t g_hi_score;

void reset_new_game();
void reset_hud(int32_t boss_hp);
