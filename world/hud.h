// HUD and score.
#pragma once
#include <cstdint>

using HudHook = void (*)();
extern HudHook g_hud_hook_player;
extern HudHook g_hud_hook_boss;
extern int32_t g_score;
extern int32_t g_hi_score;

constexpr int32_t SCORE_PER_HIT = 100;

void reset_new_game();
void reset_hud(int32_t boss_hp);
// Adds points, capped at 99,999,999, and raises the high score with them.
void add_score(int32_t points);
