// The 2D drawing kit: digit fonts, icons, backgrounds, fills and fades.
#pragma once
#include <cstdint>
#include "platform/types.h"

void draw_sprite_centered(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y,
                          int32_t scale, uint32_t colour, TextureHandle texture);
// value as n digits of the small font, leading zeros left blank; divisor is 10^(n - 1).
void draw_number_small(int32_t x, int32_t y, int32_t value, int32_t n, int32_t divisor);
// The source drawn scale times its size with its top-left at (x, y).
void draw_sprite_scaled(int32_t x, int32_t y, int32_t scale, uint32_t colour, const RECT* src,
                        TextureHandle texture);
