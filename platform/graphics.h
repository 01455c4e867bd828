// The graphics device: creation from the video options, the atlas texture,
// the frame bracket and re-creation of a lost device.
#pragma once
#include <cstdint>
#include "host/host.h"

void clear_platform_pointers();
int create_graphics(HostWindow window);
void release_graphics();
void draw_frame();
