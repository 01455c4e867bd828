// Stage flow: fades, wipes, stage intro and clear, game over and continue.
#pragma once
#include <cstdint>

extern int32_t g_fade_alpha;
extern int32_t g_entry_score;
extern int32_t g_clear_banner_x;
extern int32_t g_clear_countdown;

void wipe_load_opening();
void game_over_begin();
void stage_clear_begin();
void fade_to_stage_update();
void fade_to_stage_draw();
void stage_intro_update();
void stage_intro_draw();
void stage_outro_update();
void stage_outro_draw();
void game_over_update();
void game_over_draw();
void fade_to_continue_update();
void fade_to_continue_draw();
void continue_update();
void continue_draw();
void stage_clear_update();
void stage_clear_draw();
