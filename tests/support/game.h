// Running the whole game on the headless back end inside a test.
#pragma once
#include <cstdint>
#include <functional>

// Runs the game from its entry for `frames` frames (then the orderly
// shut-down), calling `each_frame` before every frame. Returns the exit code.
int run_game(uint32_t frames, std::function<void(uint32_t)> each_frame = {});
