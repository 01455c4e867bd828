// The SDL back end's window behind a host window handle (for the render device).
#pragma once
#include "host/host.h"

struct SDL_Window;
// Null when the handle has no SDL window.
SDL_Window* host_sdl_window(HostWindow window);
