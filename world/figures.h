// The figure frame table: atlas rectangles of the human-sized figures (the two
// characters, three bosses and the partner figure) by row, facing and frame.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int32_t FIGURE_ROW_COUNT = 7;
constexpr int32_t FIGURE_FRAME_COUNT = 8;
// The partner figure's row in a game of character 0; character 1's is the next.
constexpr int32_t FIGURE_ROW_PARTNER = 4;

// Copies the rectangle for row 0..6, facing (1, 2, 4, any other value picks the
// fourth set) and frame 0..7 into *out. A row or frame outside the table gives
// an empty rectangle, which draws nothing.
void get_figure_frame(RECT* out, int32_t row, int32_t facing, int32_t frame);
