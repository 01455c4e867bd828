// The SDL2 back end: a real window, its events as messages, the real clock.
#include <SDL.h>

#include <cstdio>

#include "host/host_internal.h"
#include "host/key_layout.h"
#include "host/sdl_host.h"
#include "host/wall_clock.h"

namespace {

// The one window this back end keeps: set by backend_create_window, cleared by
// backend_destroy_window and lent out by host_sdl_window, whose callers must not keep the pointer
// past the destroy.
SDL_Window* g_sdl_window = nullptr;
// Turns true only after SDL_Init succeeds; creating windows, pumping events and querying the
// desktop all check it first.
bool g_video_ok = false;

// SDL's scancodes are the USB usages; its key codes for characters are their code points.
static_assert(SDL_SCANCODE_A == HID_A && SDL_SCANCODE_Z == HID_Z && SDL_SCANCODE_RETURN == HID_RETURN &&
              SDL_SCANCODE_ESCAPE == HID_ESCAPE && SDL_SCANCODE_SPACE == HID_SPACE && SDL_SCANCODE_RIGHT == HID_RIGHT &&
              SDL_SCANCODE_LEFT == HID_LEFT && SDL_SCANCODE_DOWN == HID_DOWN && SDL_SCANCODE_UP == HID_UP &&
              SDL_SCANCODE_KP_ENTER == HID_KP_ENTER && SDL_SCANCODE_LCTRL == HID_LCTRL &&
              SDL_SCANCODE_RCTRL == HID_RCTRL);
static_assert(SDLK_a == 'a' && SDLK_z == 'z');

}   // namespace

SDL_Window* host_sdl_window() { return g_sdl_window; }

void backend_init() {
    // Set before SDL_Init because SDL reads this hint while it starts its video subsystem.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "cannot open the display: %s\n", SDL_GetError());
        // The caller gets no error here; the failure surfaces later, when backend_create_window
        // returns false.
        return;
    }
    g_video_ok = true;
}

// The requested size is ignored, and the window stays hidden until backend_show_window.
bool backend_create_window(HostWindowRec* window, int x, int y, int, int) {
    if (!g_video_ok) return false;
    // The client area is the game's 640 by 480; the window manager adds the frame.
    g_sdl_window = SDL_CreateWindow(window->title, x, y, 640, 480, SDL_WINDOW_HIDDEN);
    if (!g_sdl_window) {
        std::fprintf(stderr, "cannot create the window: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void backend_show_window(HostWindowRec*) {
    if (g_sdl_window) {
        SDL_ShowWindow(g_sdl_window);
        SDL_RaiseWindow(g_sdl_window);
    }
}

void backend_destroy_window(HostWindowRec*) {
    if (g_sdl_window) SDL_DestroyWindow(g_sdl_window);
    // Clearing the pointer makes a second destroy or a late show do nothing.
    g_sdl_window = nullptr;
}

void backend_pump() {
    if (!g_video_ok) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // May be null; events are then still drained from SDL's queue but produce no message.
        HostWindowRec* w = host_current_window();
        switch (e.type) {
        case SDL_QUIT:
            if (w) host_queue_push(HostMessage{w, HOST_WM_CLOSE, 0, 0});
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && w) host_queue_push(HostMessage{w, HOST_WM_CLOSE, 0, 0});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key yields one key-down message and one key-up, without the auto-repeats
            // between.
            if (e.key.repeat) break;
            int vk = host_virtual_key(e.key.keysym.scancode, e.key.keysym.sym);
            // A negative result means the key has no virtual key, so no key message is queued;
            // zero passes.
            if (vk >= 0 && w)
                host_queue_push(HostMessage{w, e.type == SDL_KEYDOWN ? HOST_WM_KEYDOWN : HOST_WM_KEYUP, vk, 0});
            // Alt+F4 closes even where the window manager leaves it to the program.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F4 && (e.key.keysym.mod & KMOD_ALT) && w)
                host_queue_push(HostMessage{w, HOST_WM_CLOSE, 0, 0});
            break;
        }
        default: break;
        }
    }
}

bool backend_queue_empty() { return false; }

// Both outputs are written on every path, with 640 by 480 standing in when video is down or the
// query fails.
void backend_desktop_size(int* width, int* height) {
    SDL_DisplayMode mode;
    if (g_video_ok && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 640;
        *height = 480;
    }
}

// This can block: wall_clock_ms lets one repeated reading through, then sleeps into the next
// millisecond. Three quick calls at 5 ms return 5, 5 and then at least 6, which keeps a polling
// loop from spinning.
uint32_t backend_time_ms() { return wall_clock_ms(); }

bool backend_may_open(const char*, bool) { return true; }
bool backend_may_alloc() { return true; }
