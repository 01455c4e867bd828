// The graphics device: creation from the video options, the atlas texture,
// the frame bracket and re-creation of a lost device.
#pragma once
#include <cstdint>
#include "host/host.h"
#include "host/render.h"

constexpr int32_t ATLAS_SIZE = 2048;

extern RenderSystem* g_d3d;
extern RenderDevice* g_device;
extern RenderTexture* g_atlas;
extern RenderViewport g_viewport;

// Nulls the Direct3D pointers and, through sound_clear_pointers (platform/sound.h),
// the sound ones.
void clear_platform_pointers();
int create_graphics(HostWindow window);
int create_device(HostWindow window, uint32_t refresh_rate);
void set_render_states();
void set_texture_filter();
int load_atlas_texture(RenderTexture** out);
void release_graphics();
void draw_frame();
void recreate_graphics();
void place_main_window();
