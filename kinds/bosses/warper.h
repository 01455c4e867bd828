// The warper: a floating boss that vanishes and reappears near the player,
// sweeps above it dropping bullets, and summons waves of rising pillars. Its
// hovering wave is shared with its partner figure and the bobber.
#pragma once
#include <cstdint>

constexpr int32_t BOB_WAVE_LENGTH = 32;
extern const int32_t BOB_WAVE[BOB_WAVE_LENGTH];

// Advances *phase (0..31, wrapping) and returns the wave's offset there, so
// from phase 0 the first call returns 1.
int32_t next_bob_offset(int32_t* phase);
