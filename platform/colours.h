// The colours the drawing calls take: ARGB words that modulate the atlas
// texels, so white draws an image as stored and the top byte fades it.
#pragma once
#include <cstdint>

constexpr uint32_t OPAQUE = 0xFFFFFFFFu;
// A struck object's parts, for the updates its kind flashes in.
constexpr uint32_t HIT_TINT = 0xFFFF0000u;
// The unselected rows of the front-end screens (alpha 100).
constexpr uint32_t DIMMED = 0x64FFFFFFu;
