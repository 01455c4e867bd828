// SDL back end internals shared by the SDL files of host/.
#pragma once
#include <SDL.h>

// The game's window, or null while none exists.
SDL_Window* host_sdl_window();
