// Dropped score gems.
#pragma once
#include <cstdint>

// One rising gem at (x, y), made only while the score-items option is on.
void score_gem_drop_rising(int32_t x, int32_t y, int32_t kind, int32_t cell);
