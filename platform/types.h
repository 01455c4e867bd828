// Small types shared by every subsystem.
#pragma once
#include <cstdint>

// Atlas and screen rectangles; right and bottom are exclusive.
struct RECT {
    int32_t left, top, right, bottom;
};

// The texture argument of the drawing calls; accepted and not used.
using TextureHandle = void*;
