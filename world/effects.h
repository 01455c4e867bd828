// Shared effects: explosions, flash rings, block debris, after-images, shake.
#pragma once
#include <cstdint>

void spawn_block_debris(int32_t x, int32_t y, int32_t kind, int32_t cell);
