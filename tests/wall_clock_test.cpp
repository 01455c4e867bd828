// The SDL back end's millisecond clock, driven by the frame loop's own wait.
#include <gtest/gtest.h>

#include <chrono>

#include "host/wall_clock.h"

TEST(WallClock, TheFrameWaitSleepsYetNeverEndsEarly) {
    using namespace std::chrono;
    constexpr double FRAME_MS = 16.666666;
    for (int frame = 0; frame < 12; ++frame) {
        const auto real0 = steady_clock::now();
        const uint32_t t0 = wall_clock_ms();
        uint32_t t = t0;
        long reads = 0;
        while (static_cast<double>(static_cast<uint32_t>((t = wall_clock_ms()) - t0)) < FRAME_MS) ++reads;
        const double real_ms = duration<double, std::milli>(steady_clock::now() - real0).count();
        EXPECT_GE(t - t0, 17u) << "frame " << frame;
        // t0 was read up to a millisecond after its millisecond began.
        EXPECT_GT(real_ms, 16.0) << "frame " << frame;
        // A spinning wait reads the clock millions of times a frame; a sleeping
        // one a few times per millisecond.
        EXPECT_LT(reads, 1000) << "frame " << frame;
    }
}
