// Player input and recorded play.
#pragma once
#include <cstdint>

extern int32_t g_input_cursor;
