// Inside the render device: the records behind the opaque handles, shared by
// the device, the rasteriser and the two presentation back ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>
#include "host/render.h"
#include "host/unset_allocator.h"

// Raw storage for large pixel buffers in whole huge pages where the system
// offers them: the rasteriser walks textures row by row, a full texture width
// apart, and small pages would cost a translation miss on nearly every row.
void* render_buffer_allocate(size_t bytes);
void render_buffer_free(void* p);

// resize() leaves new pixels unset, for buffers about to be written whole.
template <typename T>
struct RenderBufferAllocator : UnsetConstruct {
    using value_type = T;
    RenderBufferAllocator() = default;
    template <typename U>
    RenderBufferAllocator(const RenderBufferAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(render_buffer_allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) { render_buffer_free(p); }
    template <typename U>
    bool operator==(const RenderBufferAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const RenderBufferAllocator<U>&) const {
        return false;
    }
};

template <typename T>
using RenderBuffer = std::vector<T, RenderBufferAllocator<T>>;

struct RenderTexture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t width_shift = 0;   // log2(width)
    RenderFormat format = RENDER_FMT_A8R8G8B8;
    RenderBuffer<uint32_t> pixels;
};

namespace raster {
struct HeldRect;
}

struct RenderSystem {
    int32_t unused = 0;
};

// One recorded DrawPrimitiveUP call (tests read these).
struct RenderDrawRecord {
    RenderPrimitiveType type;
    uint32_t primitive_count;
    uint32_t fvf;
    uint32_t stride;
    std::vector<uint8_t> vertices;
};

constexpr uint32_t RENDER_MAX_LIGHTS = 8;

struct RenderDevice {
    RenderPresentParams params{};
    RenderDeviceType type = RENDER_DEVTYPE_HAL;
    uint32_t behavior_flags = 0;
    bool sixteen_bit = false;
    RenderBuffer<uint32_t> color;   // 640 x 480
    RenderBuffer<uint16_t> depth;   // 640 x 480
    uint32_t render_state[RENDER_RS_COUNT]{};
    uint32_t stage_state[RENDER_TSS_COUNT]{};
    uint32_t sampler_state[RENDER_SAMP_COUNT]{};
    RenderTexture* texture = nullptr;
    uint32_t fvf = 0;
    RenderMatrix transform[RENDER_TS_COUNT]{};
    RenderViewport viewport{};
    RenderLight lights[RENDER_MAX_LIGHTS]{};
    int32_t light_enabled[RENDER_MAX_LIGHTS]{};
    RenderMaterial material{};
    bool in_scene = false;
    void* backend = nullptr;
    raster::HeldRect* held = nullptr;   // the rasteriser's backdrop in waiting
};

// When set, every draw call is recorded here (the headless back end's draw log).
extern std::vector<RenderDrawRecord>* g_render_draw_log;

// ---- The rasteriser ------------------------------------------------------------------

// Draws one triangle list/fan/strip of screen or world vertices with the
// device's current state.
void render_raster_draw(RenderDevice* device, RenderPrimitiveType type, uint32_t primitive_count,
                        const uint8_t* vertices, uint32_t stride);

// The rasteriser may hold back a full-screen rectangle until it knows what
// covers it. Whatever reads or overwrites the target, or changes a texture,
// has it drawn first; a clear of the whole depth buffer supersedes its depth.
void render_raster_flush(RenderDevice* device);
void render_raster_flush_all();
void render_raster_depth_cleared(RenderDevice* device, uint16_t value);
void render_raster_release(RenderDevice* device);
// Whatever may change or free a texture's texels calls this: images the
// rasteriser keeps of what it drew from them are no longer used.
void render_raster_texels_changed();

// When set, every span is drawn by the plain per-pixel loops instead of the
// fast paths: the same pixels, slowly (tests compare the two).
extern bool g_render_reference_spans;

// When set, clears and draws leave the buffers alone: the draw passes still run
// (they move the game's stored points) but nothing is painted.
extern bool g_render_raster_off;

// Set where the processor has AVX2 (found when the program starts): some fast
// paths then take eight pixels at a time. Tests clear it to check the SSE2 paths.
extern bool g_render_wide_simd;
// Set where it also has AVX-512BW: with g_render_wide_simd, the busiest loops
// then take sixteen. Tests clear it to check the AVX2 paths.
extern bool g_render_512_simd;

// Quantises a colour to the back buffer's format (16-bit: 5-6-5, widened back).
inline uint32_t render_quantise_565(uint32_t c) {
    uint32_t r = (c >> 19) & 0x1F, g = (c >> 10) & 0x3F, b = (c >> 3) & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// ---- Back ends (sdl_render.cpp or headless_render.cpp) ------------------------------

bool render_backend_system_available();
void render_backend_display_mode(RenderDisplayMode* mode);
RenderResult render_backend_create_device(RenderDevice* device, HostWindow focus_window);
void render_backend_release_device(RenderDevice* device);
RenderResult render_backend_present(RenderDevice* device);
