// The remaining front-end screens: stage and character select, ending,
// ranking, name entry, options and key configuration.
#pragma once
#include <cstdint>

extern int32_t g_grid_row, g_grid_column, g_grid_code;
extern int32_t g_options_row;
extern int32_t g_key_config_row;

void stage_select_update();
void stage_select_draw();
void character_select_update();
void character_select_draw();
void turntable_init();
void ending_update();
void ending_draw();
void ending_init();
void ranking_update();
void ranking_draw();
void ranking_init();
void ranking_save();
void name_entry_update();
void name_entry_draw();
void name_entry_reset();
void options_update();
void options_draw();
void options_init_items();
void key_config_update();
void key_config_draw();
void key_config_init_rows();
