// HUD and score: the readouts, the two HP gauges that slide in, and the score.
#pragma once
#include <cstdint>

using HudHook = void (*)();
// Run first and second in every update pass, so the gauges stand still while
// the world does.
extern HudHook g_hud_hook_player;
extern HudHook g_hud_hook_boss;

constexpr int32_t SCORE_CAP = 99999999;
constexpr int32_t SCORE_PER_HIT = 100;
constexpr int32_t PLAYER_HP_MAX = 100;
constexpr int32_t SPECIAL_STOCK_START = 5;
constexpr int32_t HUD_PLAYER_X = 94;
constexpr int32_t HUD_BOSS_X = 460;

extern int32_t g_score;
extern int32_t g_hi_score;
extern int32_t g_player_hp_max;
extern int32_t g_special_stock;
extern int32_t g_boss_hp;
extern int32_t g_boss_hp_max;
extern int32_t g_boss_center_x;
extern int32_t g_hud_player_x;
extern int32_t g_hud_player_y;
extern int32_t g_hud_boss_x;
extern int32_t g_hud_boss_y;
extern int32_t g_hud_tick;

// Adds points, capped at 99,999,999, and raises the high score with them.
void add_score(int32_t points);
// Every stage start: gauges above the screen, boss values from the map.
void reset_hud(int32_t boss_hp);

void hud_player_slide_in();
void hud_player_tick();
void hud_boss_slide_in();
void hud_boss_slide_out();
void hud_no_boss();

void draw_hud();
void draw_player_gauge();
void draw_boss_gauge();
void draw_gauge(int32_t x, int32_t y, int32_t max, int32_t value);
void draw_hud_number8(int32_t x, int32_t y, int32_t value);
void draw_hud_stage(int32_t x, int32_t y);
void draw_walk_frame(int32_t x, int32_t y, int32_t frame);
