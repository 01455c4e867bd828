// Name entry on the glyph grid, and the glyph set every ranking name uses.
#pragma once
#include <cstdint>
#include "platform/types.h"

enum : int32_t {
    GLYPH_BACKSPACE = 19,
    GLYPH_END = 29,
    GLYPH_DIGIT_0 = 30,
    GLYPH_COUNT = 40,
};

extern int32_t g_entry_name[10];
extern int32_t g_entry_cursor;
extern int32_t g_grid_row, g_grid_column, g_grid_code;

// A code outside 0..39 gives the blank glyph.
void lookup_glyph_rect(int32_t code, RECT* out);
void draw_glyph(int32_t code, int32_t x, int32_t y, int32_t draw, uint32_t colour);
void name_entry_reset();
int name_entry_apply_code(int32_t code);
void name_entry_update();
void name_entry_draw();
void name_entry_draw_indicators(int32_t cursor, int32_t x, int32_t y);
