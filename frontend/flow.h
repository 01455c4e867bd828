// Stage flow: fades, wipes, stage intro and clear, game over and continue, and
// the hand-over of a finished game to the ranking.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int32_t WIPE_STRIP_COUNT = 10;

extern RECT g_wipe_strips[WIPE_STRIP_COUNT];
extern int32_t g_fade_alpha;
extern int32_t g_clear_banner_x;
extern int32_t g_clear_countdown;
extern int32_t g_entry_score;
extern int32_t g_entry_rank;

void wipe_load_opening();
void wipe_load_closing();
void wipe_advance();

void game_over_begin();
void stage_clear_begin();
int stage_clear_step();
void stage_clear_draw_banner();
void stage_clear_draw_score();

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

void menu_action_continue();
void menu_action_quit_to_title();
void finish_game();
void hand_over_score();
