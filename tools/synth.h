// The game's 29 sounds, numbered as the game requests them.
#pragma once
#include "tools/synth_dsp.h"

constexpr int SYNTH_SOUND_COUNT = 29;
constexpr int SYNTH_MUSIC = 28;

// One effect (0..27) or the music (28), finished to its peak level.
Signal make_sound(int number);
Signal make_music();
const char* sound_description(int number);
