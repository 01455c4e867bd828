// The graphics device: made from the video options with its fall-backs, the
// fixed state set once per device, the frame bracket, and re-creation when the
// device is lost or the video options change.
#include "platform/graphics.h"

#include "platform/app.h"
#include "platform/archive.h"
#include "platform/floor3d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "world/scene.h"

// Creates, uses and rebuilds the graphics device. create_graphics tries create_device at two
// refresh rates, and each attempt fills the global system, device and atlas pointers before
// setting the fixed state. draw_frame clears the screen, runs the current scene's draw routine and
// presents the result. A lost device or changed options lead to a full release and a new creation
// rather than a reset, and the game shuts down if that fails. A null g_device means there is
// nothing to draw with.
RenderSystem* g_d3d = nullptr;
RenderDevice* g_device = nullptr;
RenderTexture* g_atlas = nullptr;
RenderViewport g_viewport = {0, 0, 640, 480, 0.0f, 1.0f};

// Releases nothing, so calling it while objects are live would drop the pointers needed to release
// them.
void clear_platform_pointers() {
    g_d3d = nullptr;
    g_device = nullptr;
    g_atlas = nullptr;
    sound_clear_pointers();
}

int create_graphics(HostWindow window) {
    if (create_device(window, 60)) return 1;
    // A failed attempt can leave a system, or even a device, in the globals, for example when only
    // the atlas fails to load. They must go before the second attempt overwrites the pointers.
    release_graphics();
    if (create_device(window, 0)) return 1;
    release_graphics();
    return 0;
}

int create_device(HostWindow window, uint32_t refresh_rate) {
    g_d3d = render_create_system(RENDER_SDK_VERSION);
    if (!g_d3d) return 0;
    const bool windowed = g_opt_windowed == 1;
    RenderPresentParams params{};
    params.back_buffer_width = 640;
    params.back_buffer_height = 480;
    if (windowed) {
        RenderDisplayMode mode{};
        // A windowed back buffer takes the desktop's current format; the colour depth option
        // counts only in full screen.
        render_get_adapter_display_mode(g_d3d, 0, &mode);
        params.back_buffer_format = mode.format;
    } else {
        params.back_buffer_format = g_opt_color32 != 0 ? RENDER_FMT_X8R8G8B8 : RENDER_FMT_R5G6B5;
    }
    params.back_buffer_count = 1;
    params.swap_effect = RENDER_SWAPEFFECT_DISCARD;
    params.device_window = windowed ? window : nullptr;
    params.windowed = windowed ? 1 : 0;
    params.enable_auto_depth_stencil = 1;
    params.auto_depth_stencil_format = RENDER_FMT_D16;
    // Direct3D requires a refresh rate of 0 in windowed mode. In full screen, 0 asks for the
    // default rate, which is the second attempt in create_graphics.
    params.fullscreen_refresh_rate = windowed ? 0 : refresh_rate;
    params.presentation_interval =
        g_opt_vsync == 0 ? RENDER_PRESENT_INTERVAL_IMMEDIATE : RENDER_PRESENT_INTERVAL_DEFAULT;

    // Tries hardware vertex processing, then software, then the reference device. The chain stops
    // at the first call that succeeds, because a negative result means failure.
    if (render_create_device(g_d3d, 0, RENDER_DEVTYPE_HAL, window, RENDER_CREATE_HARDWARE_VERTEXPROCESSING, &params,
                             &g_device) < 0 &&
        render_create_device(g_d3d, 0, RENDER_DEVTYPE_HAL, window, RENDER_CREATE_SOFTWARE_VERTEXPROCESSING, &params,
                             &g_device) < 0 &&
        render_create_device(g_d3d, 0, RENDER_DEVTYPE_REF, window, RENDER_CREATE_SOFTWARE_VERTEXPROCESSING, &params,
                             &g_device) < 0)
        return 0;
    // Needs the device just made, and must come before set_render_states, which binds g_atlas.
    if (!load_atlas_texture(&g_atlas)) return 0;
    g_viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    render_set_viewport(g_device, &g_viewport);
    set_render_states();
    set_texture_filter();
    set_3d_camera();
    // Mode 0 loads the light and material into the new device, then mode 2 turns lighting off so
    // that drawing uses the colours stored in the vertices.
    set_lighting(0);
    set_lighting(2);
    // With culling off, a quad shows whichever way its corners wind, so mirrored ones still
    // appear.
    render_set_render_state(g_device, RENDER_RS_CULLMODE, RENDER_CULL_NONE);
    return 1;
}

// A new device starts with default states, so this runs after each creation. Texture and vertex
// colour are multiplied, alpha included: an opaque texel with vertex alpha 0x80 covers about half
// of what lies behind it.
void set_render_states() {
    render_set_render_state(g_device, RENDER_RS_ALPHABLENDENABLE, 1);
    render_set_render_state(g_device, RENDER_RS_SRCBLEND, RENDER_BLEND_SRCALPHA);
    render_set_render_state(g_device, RENDER_RS_DESTBLEND, RENDER_BLEND_INVSRCALPHA);
    render_set_texture_stage_state(g_device, 0, RENDER_TSS_ALPHAOP, RENDER_TOP_MODULATE);
    render_set_texture_stage_state(g_device, 0, RENDER_TSS_ALPHAARG1, RENDER_TA_TEXTURE);
    render_set_texture_stage_state(g_device, 0, RENDER_TSS_ALPHAARG2, RENDER_TA_DIFFUSE);
    render_set_texture_stage_state(g_device, 0, RENDER_TSS_COLOROP, RENDER_TOP_MODULATE);
    render_set_texture_stage_state(g_device, 0, RENDER_TSS_COLORARG1, RENDER_TA_TEXTURE);
    render_set_texture_stage_state(g_device, 0, RENDER_TSS_COLORARG2, RENDER_TA_DIFFUSE);
    render_set_texture(g_device, 0, g_atlas);
    render_set_fvf(g_device, RENDER_FVF_SCREEN);
    render_set_render_state(g_device, RENDER_RS_ZENABLE, RENDER_ZB_TRUE);
    render_set_render_state(g_device, RENDER_RS_ZWRITEENABLE, 1);
}

void set_texture_filter() {
    const uint32_t f = g_opt_bilinear != 0 ? RENDER_TEXF_LINEAR : RENDER_TEXF_POINT;
    render_set_sampler_state(g_device, 0, RENDER_SAMP_MAGFILTER, f);
    render_set_sampler_state(g_device, 0, RENDER_SAMP_MINFILTER, f);
    render_set_sampler_state(g_device, 0, RENDER_SAMP_MIPFILTER, f);
}

int load_atlas_texture(RenderTexture** out) {
    uint32_t size = 0;
    // The image is loaded with one mip level and no filtering. Texture coordinates elsewhere are
    // divided by 2048, so an atlas of another size would shift the source rectangles.
    const uint8_t* bytes = archive_entry(ARCHIVE_ATLAS, &size);
    RenderResult r = render_create_texture_from_file_in_memory(
        g_device, bytes, size, RENDER_DEFAULT_SIZE, RENDER_DEFAULT_SIZE, 1, 0, RENDER_FMT_UNKNOWN, RENDER_POOL_MANAGED,
        RENDER_FILTER_NONE, RENDER_FILTER_NONE, 0, out);
    return r >= 0 ? 1 : 0;
}

// Releases in reverse order of creation. Each pointer is tested and then nulled, so partial
// set-ups and repeated calls are handled.
void release_graphics() {
    if (g_atlas) {
        render_release_texture(g_atlas);
        g_atlas = nullptr;
    }
    if (g_device) {
        render_release_device(g_device);
        g_device = nullptr;
    }
    if (g_d3d) {
        render_release_system(g_d3d);
        g_d3d = nullptr;
    }
}

void draw_frame() {
    if (!g_device) return;
    render_clear(g_device, 0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Bound anew each frame because the end of the previous frame unbinds it.
    render_set_texture(g_device, 0, g_atlas);
    render_begin_scene(g_device);
    // There is no range check here, so g_scene must be a valid index into g_scene_draw.
    g_scene_draw[g_scene]();
    // The scene's draw may have shut the game down.
    if (!g_device) return;
    render_set_texture(g_device, 0, nullptr);
    render_end_scene(g_device);
    if (render_present(g_device) == RENDER_ERR_DEVICE_LOST) {
        release_graphics();
        if (!create_graphics(main_window_handle())) app_shutdown();
    }
}

void recreate_graphics() {
    if (!g_device || g_scene == SCENE_IDLE) return;
    release_graphics();
    // The window is resized while no device exists, so the new device is made for a window that
    // already matches the windowed option.
    place_main_window();
    if (!create_graphics(main_window_handle())) app_shutdown();
}

void place_main_window() {
    HostWindow window = main_window_handle();
    if (g_opt_windowed == 1) {
        // The outer size adds the frame on both sides and the caption so that the client area
        // stays 640 by 480. With 3-pixel borders and a 20-pixel caption the window is 646 by 506.
        const int w = 640 + 2 * host_frame_border_x();
        const int h = 480 + host_caption_height() + 2 * host_frame_border_y();
        int x = 0, y = 0;
        center_on_desktop(&x, &y, w, h);
        host_set_window_pos(window, false, x, y, w, h);
    } else {
        int w = 0, h = 0;
        host_desktop_size(&w, &h);
        host_set_window_pos(window, true, 0, 0, w, h);
    }
}
