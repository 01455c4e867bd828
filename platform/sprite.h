// Sprite drawing: an atlas rectangle into a screen rectangle, or into a quad
// with four free corners.
#pragma once
#include <cstdint>
#include "platform/types.h"

void draw_sprite(const RECT* dest, const RECT* src, uint32_t colour, TextureHandle texture);
// Corners in fan order, screen (x, y) and atlas (u, v) in pixels.
void draw_sprite_corners(const int32_t x[4], const int32_t y[4], const int32_t u[4], const int32_t v[4],
                         uint32_t colour, TextureHandle texture);
