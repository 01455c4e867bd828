// The synthesised sounds: the game can read them, they are clean, short, and
// the music loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tools/synth.h"

namespace {
std::vector<int16_t> pcm(int n) { return to_pcm16(make_sound(n)); }
}   // namespace

TEST(ContentSound, EveryWaveHasAFormatAndANonEmptyDataChunk) {
    for (int n = 0; n < SYNTH_SOUND_COUNT; n++) {
        Bytes w = encode_wave(pcm(n), SYNTH_RATE);
        ASSERT_GE(w.size(), 44u);
        EXPECT_EQ(std::memcmp(w.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(w.data() + 8, "WAVE", 4), 0);
        EXPECT_EQ(get_u32(w, 4), w.size() - 8) << "RIFF size, sound " << n;
        std::vector<int16_t> back;
        int rate = 0;
        ASSERT_TRUE(decode_wave(w, &back, &rate)) << n;
        EXPECT_EQ(rate, SYNTH_RATE);
        EXPECT_FALSE(back.empty()) << n;
        EXPECT_EQ(back, pcm(n)) << "deterministic, sound " << n;
    }
}

TEST(ContentSound, EffectsAreShortCleanAndUnclipped) {
    for (int n = 0; n < SYNTH_SOUND_COUNT; n++) {
        std::vector<int16_t> s = pcm(n);
        int peak = 0;
        long long sum = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v))), sum += v;
        EXPECT_LT(peak, 32767 * 8 / 10) << "headroom, sound " << n;
        EXPECT_GT(peak, 32767 / 5) << "audible, sound " << n;
        EXPECT_LT(std::llabs(sum / static_cast<long long>(s.size())), 100) << "DC offset, sound " << n;
        if (n == SYNTH_MUSIC) continue;
        EXPECT_LE(s.size(), size_t(3 * SYNTH_RATE)) << "short, sound " << n;
        // Starts and ends in silence: no click when started or stopped.
        EXPECT_LT(std::abs(int(s.front())), 64) << n;
        EXPECT_LT(std::abs(int(s.back())), 64) << n;
        for (size_t i = 0; i < 22; i++) EXPECT_LT(std::abs(int(s[i])), peak / 2) << "fade-in, sound " << n;
    }
}

TEST(ContentSound, MusicLoopsSeamlesslyForHalfAMinute) {
    std::vector<int16_t> s = pcm(SYNTH_MUSIC);
    EXPECT_GE(s.size(), size_t(30 * SYNTH_RATE));
    // The step from the last sample back to the first is no larger than the
    // loop's own typical steps.
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); i++) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    int join = std::abs(s.front() - s.back());
    EXPECT_LE(join, steps[steps.size() * 99 / 100]) << "join step " << join;
}
