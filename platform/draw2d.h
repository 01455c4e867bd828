// The 2D drawing kit: digit fonts, icons, backgrounds, fills and fades.
#pragma once
#include <cstdint>
#include "platform/types.h"

void draw_sprite_centered(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y,
                          int32_t scale, uint32_t colour, TextureHandle texture);
