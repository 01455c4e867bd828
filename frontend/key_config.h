// Key configuration: rebinding the attack, jump and special keys.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Declares the key configuration screen, whose rows hold just a label and its place, while the
// bound keys themselves live in g_keys.
struct KeyConfigRow {
    int32_t x, y;
    RECT label;
};

constexpr int32_t KEY_CONFIG_ROWS = 3;
// The 26 letters plus Enter and Space; key_list_code has to cover the same range.
constexpr int32_t KEY_LIST_SIZE = 28;

extern KeyConfigRow g_key_config_rows[KEY_CONFIG_ROWS];
extern int32_t g_key_config_row;

void key_config_init_rows();
void key_config_update();
void key_config_draw();
void key_config_cycle_key(int32_t* code, int32_t* index);
void key_config_cap_rect(int32_t code, RECT* out);
void key_config_draw_rows(int32_t selected);
void place_rect_inclusive(int32_t x, int32_t y, RECT* out, const RECT* src);
