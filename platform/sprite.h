// Sprite drawing: every 2D image is one atlas rectangle drawn into one screen
// rectangle as a pre-transformed, textured and coloured quad.
#pragma once
#include <cstdint>
#include "platform/types.h"

// The vertex of every 2D quad (28 bytes, the screen vertex format).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "screen vertex layout");

void make_screen_vertex(ScreenVertex* vertex, int32_t x, int32_t y, int32_t u_pixels, int32_t v_pixels);
// Draws source (atlas pixels) into destination (screen pixels) in colour; the
// texture argument is not used, the atlas bound for the frame is.
void draw_sprite(const RECT* destination, const RECT* source, uint32_t colour, TextureHandle texture);
void draw_sprite_quad(const RECT* destination, const RECT* source, uint32_t colour, TextureHandle texture);
// A quad with four free corners in fan order, screen (x, y) and atlas (u, v) pixels.
void draw_sprite_corners(const int32_t x[4], const int32_t y[4], const int32_t u[4], const int32_t v[4],
                         uint32_t colour, TextureHandle texture);
