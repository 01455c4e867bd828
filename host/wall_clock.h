// The real millisecond clock of the SDL back end. A caller that keeps reading
// the same millisecond is waiting for the next one, so from the third such
// read on the clock sleeps until that millisecond has begun instead of letting
// the caller spin on a whole core. It never reads ahead of the real time.
#pragma once
#include <cstdint>

// Milliseconds since the first call.
uint32_t wall_clock_ms();
