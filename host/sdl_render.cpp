// SDL presentation of the render device: the back buffer is streamed into a
// texture and shown in the game window, letterboxed with its aspect kept when
// full screen, with vertical sync when the device asks for it (in a window
// SDL's software renderer waits out the display's refresh itself).
#include <SDL.h>

#include "host/render_internal.h"
#include "host/sdl_host.h"

namespace {

struct SdlPresenter {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

}   // namespace

bool render_backend_system_available() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void render_backend_display_mode(RenderDisplayMode* mode) {
    SDL_DisplayMode m;
    *mode = {static_cast<uint32_t>(RENDER_WIDTH), static_cast<uint32_t>(RENDER_HEIGHT), 0, RENDER_FMT_X8R8G8B8};
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
        mode->width = static_cast<uint32_t>(m.w);
        mode->height = static_cast<uint32_t>(m.h);
        mode->refresh_rate = m.refresh_rate > 0 ? static_cast<uint32_t>(m.refresh_rate) : 0;
        if (SDL_BITSPERPIXEL(m.format) == 16) mode->format = RENDER_FMT_R5G6B5;
    }
}

RenderResult render_backend_create_device(RenderDevice* device, HostWindow focus_window) {
    HostWindow target = device->params.device_window ? device->params.device_window : focus_window;
    (void)target;
    SDL_Window* window = host_sdl_window();
    if (!window) return RENDER_ERR_NOT_AVAILABLE;
    bool fullscreen = !device->params.windowed;
    if (fullscreen && device->params.fullscreen_refresh_rate != 0) {
        // The picture is scaled onto the desktop mode; a rate it does not run at is refused.
        RenderDisplayMode mode;
        render_backend_display_mode(&mode);
        if (mode.refresh_rate != 0 && mode.refresh_rate != device->params.fullscreen_refresh_rate)
            return RENDER_ERR_NOT_AVAILABLE;
    }
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0 && fullscreen)
        return RENDER_ERR_NOT_AVAILABLE;
    Uint32 flags =
        device->params.presentation_interval == RENDER_PRESENT_INTERVAL_IMMEDIATE ? 0 : SDL_RENDERER_PRESENTVSYNC;
    // In a window the frame is shown at its own size: copying it to the window's
    // surface is the cheapest way, and loads no graphics driver. Full screen
    // scales it, which the accelerated renderer does best.
    SDL_Renderer* renderer = nullptr;
    if (!fullscreen) {
        // Else SDL would put the window's surface itself in a graphics driver's texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | flags);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return RENDER_ERR_NOT_AVAILABLE;
    SDL_RenderSetLogicalSize(renderer, RENDER_WIDTH, RENDER_HEIGHT);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, RENDER_WIDTH, RENDER_HEIGHT);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return RENDER_ERR_NOT_AVAILABLE;
    }
    SdlPresenter* p = new SdlPresenter{window, renderer, texture};
    device->backend = p;
    return RENDER_OK;
}

void render_backend_release_device(RenderDevice* device) {
    SdlPresenter* p = static_cast<SdlPresenter*>(device->backend);
    if (!p) return;
    SDL_DestroyTexture(p->texture);
    SDL_DestroyRenderer(p->renderer);
    delete p;
    device->backend = nullptr;
}

RenderResult render_backend_present(RenderDevice* device) {
    SdlPresenter* p = static_cast<SdlPresenter*>(device->backend);
    if (!p) return RENDER_ERR_INVALID_CALL;
    // Sharp pixels with point filtering, smooth scaling with bilinear filtering.
    bool smooth = device->sampler_state[RENDER_SAMP_MAGFILTER] == RENDER_TEXF_LINEAR;
    SDL_SetTextureScaleMode(p->texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_UpdateTexture(p->texture, nullptr, device->color.data(), RENDER_WIDTH * 4);
    // Only bars around a scaled frame need clearing; a frame at its own size covers all.
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(p->renderer, &w, &h) != 0 || w != RENDER_WIDTH || h != RENDER_HEIGHT) {
        SDL_SetRenderDrawColor(p->renderer, 0, 0, 0, 255);
        SDL_RenderClear(p->renderer);
    }
    SDL_RenderCopy(p->renderer, p->texture, nullptr, nullptr);
    SDL_RenderPresent(p->renderer);
    return RENDER_OK;
}

void host_set_window_pos(HostWindow, bool topmost, int x, int y, int width, int height) {
    SDL_Window* window = host_sdl_window();
    if (!window) return;
    SDL_SetWindowAlwaysOnTop(window, topmost ? SDL_TRUE : SDL_FALSE);
    if (!topmost) SDL_SetWindowFullscreen(window, 0);
    // The outer size holds the 640 by 480 client area plus the frame metrics.
    int client_w = width - 2 * host_frame_border_x();
    int client_h = height - host_caption_height() - 2 * host_frame_border_y();
    SDL_SetWindowSize(window, client_w, client_h);
    SDL_SetWindowPosition(window, x, y);
    SDL_ShowWindow(window);
}
