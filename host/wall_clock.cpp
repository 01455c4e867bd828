#include "host/wall_clock.h"

#include <chrono>
#include <thread>

uint32_t wall_clock_ms() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    static uint64_t last = 0;
    static uint32_t repeats = 0;
    uint64_t now = (uint64_t)duration_cast<milliseconds>(steady_clock::now() - start).count();
    // The first repeat is let through: a frame loop reads the clock once more
    // at the start of a frame, and that read must not be delayed.
    if (now == last && ++repeats >= 2) {
        std::this_thread::sleep_until(start + milliseconds(now + 1));
        now = (uint64_t)duration_cast<milliseconds>(steady_clock::now() - start).count();
    }
    if (now != last) repeats = 0;
    last = now;
    return (uint32_t)now;
}
