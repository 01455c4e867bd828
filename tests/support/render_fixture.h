// Helpers for tests of the render device: a headless device of either
// back-buffer format, patterned textures and quick quads.
#pragma once
#include <cstdint>
#include <vector>

#include "host/render.h"

// A device made directly on the headless back end; released with the object.
class TestDevice {
public:
    explicit TestDevice(RenderFormat format = RENDER_FMT_X8R8G8B8);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;
    RenderDevice* get() const { return device_; }
    uint32_t pixel(int x, int y) const;   // 0xRRGGBB of the back buffer
    uint16_t depth(int x, int y) const;
    // Pixels whose colour differs from `background` (0xRRGGBB).
    int count_not(uint32_t background) const;

private:
    RenderSystem* system_ = nullptr;
    RenderDevice* device_ = nullptr;
};

// Texel (x, y) = 0xFF000000 | y << 11 | x: every texel of a 2048 square differs.
RenderTexture* make_coordinate_texture(uint32_t side);
inline uint32_t coordinate_texel(uint32_t x, uint32_t y) { return (y << 11) | x; }

// One screen-space quad in fan order (x0,y0) (x1,y0) (x1,y1) (x0,y1), texture
// coordinates in texels of a side `side` texture.
void draw_screen_quad(RenderDevice* device, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, uint32_t colour, float side = 2048.0f, float z = 0.0f);
// Blending, modulation and depth as the game sets them (atlas bound at stage 0).
void set_game_states(RenderDevice* device, RenderTexture* texture, bool bilinear);
