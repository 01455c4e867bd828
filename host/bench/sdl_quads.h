// Reference drawing for the benchmark: the same screen quads through SDL's own
// software renderer (SDL_RenderGeometry onto a 640 by 480 surface).
#pragma once
#include <cstddef>
#include <cstdint>

struct SdlQuad {
    float x[4], y[4];   // fan order
    float u[4], v[4];   // 0 .. 1
    uint32_t colour;    // ARGB
};

struct SdlQuadRenderer;

// The texture is 0xAARRGGBB, width per row. Null when SDL cannot make it.
SdlQuadRenderer* sdl_quads_create(const uint32_t* texels, int width, int height);
void sdl_quads_destroy(SdlQuadRenderer* r);
// Clears the surface and draws every quad as two triangles, blended; waits until done.
void sdl_quads_draw(SdlQuadRenderer* r, const SdlQuad* quads, size_t count);
// The surface as 0xAARRGGBB words, 640 per row.
const uint32_t* sdl_quads_pixels(SdlQuadRenderer* r);
