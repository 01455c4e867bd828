// The atlas image (PNG or JPEG) through the loader the game uses for it.
#include <cstdlib>

#include "host/render.h"

namespace {

// Made once and kept for the whole run.
RenderSystem* system = nullptr;

// Creates the device on the first call and returns the same one afterwards, so inputs do not pay
// for a new device each time.
RenderDevice* device() {
    static RenderDevice* d = [] {
        system = render_create_system(RENDER_SDK_VERSION);
        RenderPresentParams p{};
        p.back_buffer_width = 640;
        p.back_buffer_height = 480;
        p.back_buffer_format = RENDER_FMT_X8R8G8B8;
        p.back_buffer_count = 1;
        p.swap_effect = RENDER_SWAPEFFECT_DISCARD;
        p.windowed = 1;
        p.enable_auto_depth_stencil = 1;
        p.auto_depth_stencil_format = RENDER_FMT_D16;
        p.presentation_interval = RENDER_PRESENT_INTERVAL_IMMEDIATE;
        RenderDevice* made = nullptr;
        // A missing system or device has nothing to do with the input, so the run stops here.
        if (!system || render_create_device(system, 0, RENDER_DEVTYPE_HAL, nullptr,
                                            RENDER_CREATE_HARDWARE_VERTEXPROCESSING, &p, &made) != RENDER_OK)
            std::abort();
        return made;
    }();
    return d;
}

}   // namespace

// A rejected image is a normal result. An accepted one must have a pixel buffer as large as its
// reported size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RenderTexture* texture = nullptr;
    if (render_create_texture_from_file_in_memory(device(), data, static_cast<uint32_t>(size), RENDER_DEFAULT_SIZE,
                                                  RENDER_DEFAULT_SIZE, 1, 0, RENDER_FMT_UNKNOWN, RENDER_POOL_MANAGED,
                                                  RENDER_FILTER_NONE, RENDER_FILTER_NONE, 0, &texture) >= 0) {
        const uint32_t w = render_texture_width(texture), h = render_texture_height(texture);
        // Reads the last pixel, index 11 for a 4 by 3 image. The product is widened before
        // multiplying, and volatile keeps the read from being optimised away.
        volatile uint32_t last = render_texture_pixels(texture)[static_cast<size_t>(w) * h - 1];
        (void)last;
    }
    // Reached after a failed load too, which is why texture starts as null.
    render_release_texture(texture);
    return 0;
}
