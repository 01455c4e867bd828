// Player input and recorded play.
#pragma once
#include <cstdint>

// The input byte: one per logic update in which the player reads input.
enum : uint32_t {
    INPUT_RIGHT = 0x01,
    INPUT_LEFT = 0x02,
    INPUT_ATTACK = 0x04,
    INPUT_JUMP = 0x08,
    INPUT_DOWN = 0x10,
    INPUT_UP = 0x20,
    INPUT_SPECIAL = 0x40,
};

extern int32_t g_input_cursor;
