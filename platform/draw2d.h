// The 2D drawing kit: digit fonts, icons, backgrounds, fills and fades.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Declares the 2D drawing calls and the constant source rectangles behind them. Each digit table
// has ten entries, and draw_number takes its table as a parameter, so one routine can serve
// several fonts.
extern const RECT g_digits_small[10];
extern const RECT g_digits_large[10];
extern const RECT g_digits_huge[10];
extern const RECT g_character_icons[2];
extern const RECT g_background_panels[4];
extern const RECT g_fill_patch;

void split_digits(int32_t value, int32_t n, int32_t divisor, int32_t* digits);
void draw_number(int32_t x, int32_t y, int32_t value, int32_t n, int32_t divisor, const RECT* glyphs);
void draw_number_small(int32_t x, int32_t y, int32_t value, int32_t n, int32_t divisor);
void draw_number_large(int32_t x, int32_t y, int32_t value, int32_t n, int32_t divisor);
void draw_number_huge_centered(int32_t y, int32_t value, int32_t n, int32_t divisor);
void draw_character_icon(int32_t x, int32_t y, int32_t character);
void draw_background(int32_t panel);
// The stage scenery calls this for its sideways kind and draw_background_1 for its forward kind,
// in both cases before the 3D floor, because the pass that draws the floor keeps the colours
// already on screen.
void draw_background_0();
void draw_background_1();
void draw_background_2();
void fill_rects(int32_t count, uint32_t colour, const RECT* rectangles);
void draw_fade_overlay(int32_t alpha);
void draw_sprite_centered(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y, int32_t scale,
                          uint32_t colour, TextureHandle texture);
void draw_sprite_scaled(int32_t x, int32_t y, int32_t scale, uint32_t colour, const RECT* source,
                        TextureHandle texture);
void draw_end_hook();
