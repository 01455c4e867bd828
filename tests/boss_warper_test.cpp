// The warper boss: its hover wave, phases, attack pattern, sweeps and death.
#include <gtest/gtest.h>

#include <vector>

#include "kinds/bosses/warper.h"

namespace {

TEST(WarperBobWave, SwingsEightEachWayOverThirtyTwoCallsAndWraps) {
    int32_t phase = 0;
    std::vector<int32_t> seen;
    for (int i = 0; i < 33; ++i) seen.push_back(next_bob_offset(&phase));
    EXPECT_EQ(seen[0], 1);    // from phase 0 the first call is one step in
    EXPECT_EQ(seen[7], 8);
    EXPECT_EQ(seen[23], -8);
    EXPECT_EQ(seen[30], -1);
    EXPECT_EQ(seen[31], 0);   // phase 31 passes back to 0
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(seen[32], 1);
    int32_t sum = 0;
    for (int i = 0; i < 32; ++i) sum += seen[i];
    EXPECT_EQ(sum, 0);        // the bobber's y comes back where it started
}

TEST(WarperBobWave, APhaseOutsideTheWaveStartsItOver) {
    for (int32_t start : {31, 40, -5}) {
        int32_t phase = start;
        EXPECT_EQ(next_bob_offset(&phase), 0) << start;
        EXPECT_EQ(phase, 0) << start;
    }
}

}  // namespace
