#include "kinds/bosses/warper.h"

// A triangle wave of +-8 over 32 steps.
const int32_t BOB_WAVE[BOB_WAVE_LENGTH] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  7,  6,  5,  4,  3,  2,  1,
                                           0, -1, -2, -3, -4, -5, -6, -7, -8, -7, -6, -5, -4, -3, -2, -1};

int32_t next_bob_offset(int32_t* phase) {
    *phase += 1;
    // Anything outside the wave (a body that was never set up) starts it over.
    if (*phase > BOB_WAVE_LENGTH - 1 || *phase < 0) *phase = 0;
    return BOB_WAVE[*phase];
}
