// The options screen: eight on/off options, applied when confirmed.
#pragma once
#include <cstdint>

struct OptionItem {
    int32_t value;
    int32_t* option;
};

constexpr int32_t OPTION_ROWS = 8;

extern OptionItem g_option_items[OPTION_ROWS];
extern int32_t g_options_row;

void options_init_items();
void menu_action_options();
void options_update();
void options_draw();
void options_draw_rows(int32_t selected, const OptionItem* items);
void options_apply();
