// The game's sounds: loading the archive's waves, the requests of an update,
// the modes, the music, the options, lost buffers and a missing device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/play.h"
#include "host/headless.h"
#include "host/headless_audio.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "world/scene.h"

namespace {

// Builds small wave files in memory, packs them into an archive, and checks the sound code by what
// the headless audio device captures. SoundTest moves a virtual clock by hand: a test sets a time,
// runs one update whose body makes the requests, then reads the captured mix up to a later time.
// The capture is interleaved stereo at 44,100 Hz, so a time in ms turns into a frame number and
// frame f has its left sample at index 2 * f. Effects have constant levels and the rumble and
// music are ramps, so a sample's value tells what is playing and from where. SoundGameTest runs
// the whole game loop instead.
constexpr uint32_t SOUND_FRAMES = 4410;   // every effect lasts 100 ms
// Half an effect's length, 50 ms, so the music wraps inside the stretches the tests listen to.
constexpr uint32_t MUSIC_FRAMES = 2205;

// The output frame at a virtual time, 44.1 frames to the ms. It multiplies before dividing to stay
// in whole numbers and drops the fraction: 34 ms gives 14994 / 10, frame 1499.
uint32_t frame_at(uint32_t ms) { return ms * 441 / 10; }

// ---- Wave fixtures -----------------------------------------------------------------------------

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    // Low byte first, the order RIFF stores its numbers in.
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}

// One RIFF chunk to be written. The id must be four characters, since riff() copies it as it is
// and the walk expects an 8-byte chunk header.
struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    // 64 bits wide so that -1 can mean "use the body's size" while a 32-bit size such as
    // 0xFFFFFFF0 can still be written as a lie.
    int64_t size = -1;   // the size written, when not the body's
};

std::vector<uint8_t> fmt_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t bytes = 16) {
    std::vector<uint8_t> b;
    // Bytes in one frame across its channels: 4 for 16-bit stereo, 2 for mono, and 0 when the
    // channels or bits are 0.
    uint16_t align = (uint16_t)(channels * bits / 8);
    put_u16(b, tag);
    put_u16(b, channels);
    put_u32(b, rate);
    put_u32(b, rate * align);
    put_u16(b, align);
    put_u16(b, bits);
    // The fields fill 16 bytes, the bits last. A smaller count cuts fields off the end: 14 loses
    // the bits, 12 the alignment too. A larger one adds zeros, so 18 gives two spare bytes.
    b.resize(bytes, 0);
    return b;
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    // The cast keeps the bit pattern, so negative samples come out in two's complement: -1 is
    // written as FF FF.
    for (int16_t s : samples) put_u16(b, (uint16_t)s);
    return b;
}

std::vector<uint8_t> level(int16_t value, uint32_t frames) { return pcm16(std::vector<int16_t>(frames, value)); }

// A RIFF file of the chunks, each padded to an even size. riff_extra is added
// to the RIFF size written; tail is appended after the RIFF's own end.
std::vector<uint8_t> riff(const std::vector<Chunk>& chunks, int64_t riff_extra = 0, const char* magic = "RIFFWAVE",
                          std::vector<uint8_t> tail = {}) {
    std::vector<uint8_t> body;
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        // The size leaves out the pad byte added below, as RIFF requires; a reader has to round an
        // odd size up to find the next chunk.
        put_u32(body, (uint32_t)(c.size >= 0 ? c.size : (int64_t)c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1) body.push_back(0);
    }
    std::vector<uint8_t> out(magic, magic + 4);
    // The RIFF size counts the four letters of the form type and the chunks, but not its own
    // 8-byte header or the tail. A 16-byte format and 882 bytes of data give 4 + 24 + 890 = 918,
    // in a file of 926 bytes.
    put_u32(out, (uint32_t)(4 + (int64_t)body.size() + riff_extra));
    // The magic is one string of eight letters split around the size, so a test can spoil either
    // half.
    out.insert(out.end(), magic + 4, magic + 8);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::vector<uint8_t> mono_wave(const std::vector<uint8_t>& data, uint32_t rate = 44100) {
    return riff({{"fmt ", fmt_body(1, 1, rate, 16)}, {"data", data}});
}

// Already in the output format, so the mix holds its samples exactly.
std::vector<uint8_t> output_wave(const std::vector<int16_t>& mono) {
    std::vector<int16_t> stereo;
    // Each sample goes to both channels, so the left one alone is enough to check.
    for (int16_t v : mono) stereo.insert(stereo.end(), {v, v});
    return riff({{"fmt ", fmt_body(1, 2, 44100, 16)}, {"data", pcm16(stereo)}});
}

// Sound 0 gets 100, sound 1 gets 200 and so on. No level is 0, so a playing effect can't be
// mistaken for silence.
int16_t effect_level(int32_t s) { return (int16_t)(100 * (s + 1)); }

// Effects: 100 ms of a level of their own, so the mix shows which
// play; the rumble is a ramp, so a restart shows as a jump. The music is a ramp.
std::vector<std::vector<uint8_t>> game_waves() {
    std::vector<std::vector<uint8_t>> waves;
    for (int32_t s = 0; s < SOUND_COUNT; ++s) {
        std::vector<int16_t> samples(s == SOUND_MUSIC ? MUSIC_FRAMES : SOUND_FRAMES, effect_level(s));
        if (s == SOUND_RUMBLE || s == SOUND_MUSIC) {
            // The ramp starts at 1, so even its first frame differs from silence, and frame i
            // holds i + 1.
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)(1 + i);
        }
        waves.push_back(output_wave(samples));
    }
    return waves;
}

// Entry 0 is the random table and entry 1 the picture, so sound s lands in entry s + 2. The waves
// must come in the order of the sound numbers.
std::vector<uint8_t> archive_of(const std::vector<std::vector<uint8_t>>& waves) {
    std::vector<std::vector<uint8_t>> entries;
    entries.push_back(make_random_table(32761));
    entries.push_back(make_png(64, 64, 0xFF808080u));
    entries.insert(entries.end(), waves.begin(), waves.end());
    return make_archive(entries);
}

// ---- The fixture: a loaded archive and sound, and updates at chosen times -----------------------

std::function<void()> g_update_body;
void test_scene_update() {
    if (g_update_body) g_update_body();
}

// Holds the set-up of one test. The scratch directory is a member, so it is in place before SetUp
// writes anything and goes only after TearDown has released the sound and the archive.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        // Saved because update_at overwrites this entry of the global scene table, which later
        // tests share.
        saved_update_ = g_scene_update[SCENE_IDLE];
        g_scene = SCENE_IDLE;
        g_opt_sound = 1;
        g_opt_music = 1;
        init_keys();
        sound_clear_pointers();
        sound_clear_requests();
    }
    void TearDown() override {
        sound_release();
        free_archive();
        g_scene_update[SCENE_IDLE] = saved_update_;
        g_scene = SCENE_IDLE;
        g_update_body = {};
    }

    // Gives -1 when the archive itself fails, to keep that apart from the 0 or 1 of sound_init.
    // The capture is switched on while the clock is still at 0, so captured frames line up with
    // frame_at.
    int load(const std::vector<std::vector<uint8_t>>& waves = game_waves()) {
        write_file("data.dat", archive_of(waves));
        if (!load_archive()) return -1;
        headless_audio_capture(true);
        return sound_init(nullptr);
    }

    // One update_frame at virtual time ms whose scene update runs body.
    void update_at(uint32_t ms, std::function<void()> body) {
        headless_set_clock(ms);
        g_update_body = std::move(body);
        // Replaces the entry of whichever scene is current. TearDown restores only SCENE_IDLE's,
        // so call this while that scene is current, as the tests here do.
        g_scene_update[g_scene] = test_scene_update;
        update_frame();
        // Dropped at once, so that no captured reference outlives the test's step.
        g_update_body = {};
    }

    // Moves the clock first, which carries the mix on to that time, and then hands out the capture
    // from its beginning, not just the new part.
    const std::vector<int16_t>& heard_until(uint32_t ms) {
        headless_set_clock(ms);
        return headless_audio_captured();
    }

    static bool playing(int32_t s) {
        // Starting from 0 means a status call that writes nothing reads as not playing.
        uint32_t status = 0;
        host_sound_buffer_status(g_sound_buffers[s], &status);
        return (status & HOST_SOUND_STATUS_PLAYING) != 0;
    }

    // Left samples of frames [from, to) all equal value.
    static ::testing::AssertionResult steady(const std::vector<int16_t>& out, uint32_t from, uint32_t to, int value) {
        // The length comes first, so a capture that is too short fails the test with a message
        // instead of being read past its end.
        if (out.size() < 2 * (size_t)to) return ::testing::AssertionFailure() << "only " << out.size() / 2 << " frames";
        for (uint32_t f = from; f < to; ++f) {
            if (out[2 * f] != value) {
                return ::testing::AssertionFailure() << "frame " << f << " is " << out[2 * f] << ", not " << value;
            }
        }
        return ::testing::AssertionSuccess();
    }

    ScratchDir dir_;
    SceneFn saved_update_ = nullptr;
};

}   // namespace

TEST_F(SoundTest, LoadsEverySoundFromItsArchiveEntry) {
    ASSERT_EQ(load(), 1);
    EXPECT_NE(g_dsound8, nullptr);
    EXPECT_EQ(g_dsound, g_dsound8);
    for (int32_t s = 0; s < SOUND_COUNT; ++s) ASSERT_NE(g_sound_buffers[s], nullptr) << s;
    update_at(0, [] { request_sound(SOUND_GEM, SOUND_MODE_RESTART); });
    update_at(200, [] { request_sound(SOUND_FANFARE, SOUND_MODE_RESTART); });
    const auto& out = heard_until(400);
    EXPECT_TRUE(steady(out, 0, SOUND_FRAMES, effect_level(SOUND_GEM)));
    // The gem ends at frame 4410 and the next request comes at frame 8820; the silence between
    // shows that it doesn't loop.
    EXPECT_TRUE(steady(out, SOUND_FRAMES, frame_at(200), 0));
    EXPECT_TRUE(steady(out, frame_at(200), frame_at(200) + SOUND_FRAMES, effect_level(SOUND_FANFARE)));

    sound_release();
    EXPECT_EQ(g_dsound8, nullptr);
    EXPECT_EQ(g_dsound, nullptr);
    for (int32_t s = 0; s < SOUND_COUNT; ++s) EXPECT_EQ(g_sound_buffers[s], nullptr) << s;
}

TEST_F(SoundTest, ThreeRestartRequestsInOneUpdateStartTheSoundOnceFromTheBeginning) {
    ASSERT_EQ(load(), 1);
    update_at(0, [] { request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART); });
    update_at(50, [] {
        for (int enemy = 0; enemy < 3; ++enemy) request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
    });
    const auto& out = heard_until(300);
    // Heard for the 50 ms before the restart, then whole once more.
    EXPECT_TRUE(steady(out, 0, frame_at(50) + SOUND_FRAMES, effect_level(SOUND_EXPLOSION)));
    EXPECT_TRUE(steady(out, frame_at(50) + SOUND_FRAMES, frame_at(300), 0));
}

TEST_F(SoundTest, ContinueRequestsEveryUpdateLetTheRumblePlayOnToItsEnd) {
    ASSERT_EQ(load(), 1);
    // Requests at 0, 17, 34, 51, 68 and 85 ms, all before the rumble ends at 100. One more step,
    // at 102 ms, would find it finished and could start it again.
    for (uint32_t ms = 0; ms <= 85; ms += 17) {
        update_at(ms, [] { request_sound(SOUND_RUMBLE, SOUND_MODE_CONTINUE); });
        EXPECT_TRUE(playing(SOUND_RUMBLE)) << ms;
    }
    const auto& out = heard_until(300);
    for (uint32_t f = 0; f < SOUND_FRAMES; ++f) ASSERT_EQ(out[2 * f], (int16_t)(1 + f)) << "restarted at frame " << f;
    EXPECT_TRUE(steady(out, SOUND_FRAMES, frame_at(300), 0));
    EXPECT_FALSE(playing(SOUND_RUMBLE));
    // Starts at 1 so that the 0 expected below must have been written by the call: a buffer that
    // has played out is back at its beginning.
    uint32_t at = 1;
    host_sound_buffer_get_current_position(g_sound_buffers[SOUND_RUMBLE], &at, nullptr);
    EXPECT_EQ(at, 0u);
}

TEST_F(SoundTest, PauseKeyStopsTheEffectsAndPlaysThePauseSoundWhileTheMusicGoesOn) {
    ASSERT_EQ(load(), 1);
    start_music();
    update_at(0, [] { request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART); });
    // Control is the pause key here. It goes down between the updates, so the poll inside the next
    // one sees it as newly pressed.
    headless_set_key(HOST_VK_CONTROL, true);
    update_at(34, [] {
        request_sound(SOUND_GEM, SOUND_MODE_RESTART);   // made before the key: dropped
        poll_keys();
        switch_scene_on_pause_key(SCENE_PAUSE);
    });
    EXPECT_EQ(g_scene, SCENE_PAUSE);
    EXPECT_FALSE(playing(SOUND_EXPLOSION));
    EXPECT_FALSE(playing(SOUND_GEM));
    EXPECT_TRUE(playing(SOUND_PAUSE));
    EXPECT_TRUE(playing(SOUND_MUSIC));
    const auto& out = heard_until(60);
    uint32_t pause_from = frame_at(34);
    // The explosion would last to frame 4410 but has to give way at frame 1499. The music wraps at
    // 2205 inside this stretch, so its ramp also shows that the pause neither stopped nor
    // restarted it.
    for (uint32_t f = 0; f < frame_at(60); ++f) {
        int music = 1 + (int)(f % MUSIC_FRAMES);
        int effect = f < pause_from ? effect_level(SOUND_EXPLOSION) : effect_level(SOUND_PAUSE);
        ASSERT_EQ(out[2 * f], music + effect) << f;
    }
}

TEST_F(SoundTest, OptionsSilenceEffectsAndMusicApart) {
    ASSERT_EQ(load(), 1);
    g_opt_sound = 0;
    update_at(0, [] { request_sound(SOUND_GEM, SOUND_MODE_RESTART); });
    EXPECT_FALSE(playing(SOUND_GEM));
    start_music();
    EXPECT_TRUE(playing(SOUND_MUSIC));
    // With effects off, stopping them does nothing at all, not even dropping requests.
    request_sound(SOUND_HEAL, SOUND_MODE_CONTINUE);
    stop_sound_effects();
    EXPECT_EQ(g_sound_requests[SOUND_HEAL], 1);
    // Started and stopped with the clock still at 0, so the music leaves no frame in the capture
    // and the silence checked below holds.
    stop_music();
    EXPECT_FALSE(playing(SOUND_MUSIC));

    g_opt_sound = 1;
    g_opt_music = 0;
    start_music();
    EXPECT_FALSE(playing(SOUND_MUSIC));
    update_at(100, [] { request_sound(SOUND_GEM, SOUND_MODE_RESTART); });
    EXPECT_TRUE(playing(SOUND_GEM));
    const auto& out = heard_until(300);
    EXPECT_TRUE(steady(out, 0, frame_at(100), 0));
    // Exactly the gem's level, so the heal request left standing above must not sound in this
    // update; if it did, its level would be added.
    EXPECT_TRUE(steady(out, frame_at(100), frame_at(100) + SOUND_FRAMES, effect_level(SOUND_GEM)));
}

TEST_F(SoundTest, MusicLoopsFromTheStartAndStopsRewound) {
    ASSERT_EQ(load(), 1);
    update_at(0, [] { start_music(); });
    update_at(100, [] { stop_music(); });
    update_at(200, [] { start_music(); });
    const auto& out = heard_until(250);
    // 100 ms is 4410 frames, two whole turns of the 2205-frame ramp.
    for (uint32_t f = 0; f < frame_at(100); ++f) ASSERT_EQ(out[2 * f], (int16_t)(1 + f % MUSIC_FRAMES)) << f;
    EXPECT_TRUE(steady(out, frame_at(100), frame_at(200), 0));
    for (uint32_t f = frame_at(200); f < frame_at(250); ++f) {
        // Counted from the second start, so the ramp must begin at 1 again there.
        ASSERT_EQ(out[2 * f], (int16_t)(1 + (f - frame_at(200)) % MUSIC_FRAMES)) << f;
    }
    // Stopping the effects leaves it alone.
    stop_sound_effects();
    EXPECT_TRUE(playing(SOUND_MUSIC));
}

TEST_F(SoundTest, ChunkWalkTakesTheFirstFormatAndTheFirstNonEmptyData) {
    struct Case {
        const char* name;
        std::vector<uint8_t> wave;
        int16_t heard;   // 0: refused
    };
    // The pieces the cases share. Both data bodies last 441 frames, 10 ms, and differ in level, so
    // the sample heard tells which chunk was taken.
    auto fmt = fmt_body(1, 1, 44100, 16);
    auto a = level(1000, 441);
    auto b = level(2000, 441);
    // Each refused case spoils one rule of a wave that is otherwise playable. The 24-bit one has 6
    // bytes of data, two whole frames, so its length is no reason to refuse it. In "data beyond
    // the RIFF" the size is cut by 890, the whole data chunk, leaving 28: the form type and the
    // format.
    const Case cases[] = {
        {"plain", riff({{"fmt ", fmt}, {"data", a}}), 1000},
        {"format after data", riff({{"data", a}, {"fmt ", fmt}}), 1000},
        {"empty data, then data", riff({{"data", {}}, {"fmt ", fmt}, {"data", b}}), 2000},
        {"second data ignored", riff({{"fmt ", fmt}, {"data", a}, {"data", b}}), 1000},
        {"second format ignored", riff({{"fmt ", fmt}, {"fmt ", fmt_body(1, 1, 0, 16)}, {"data", a}}), 1000},
        {"odd chunk padded", riff({{"LIST", {1, 2, 3}}, {"fmt ", fmt}, {"data", a}}), 1000},
        {"long format record", riff({{"fmt ", fmt_body(1, 1, 44100, 16, 18)}, {"data", a}}), 1000},
        {"entry longer than the RIFF", riff({{"fmt ", fmt}, {"data", a}}, 0, "RIFFWAVE", {9, 9, 9}), 1000},
        {"not RIFF", riff({{"fmt ", fmt}, {"data", a}}, 0, "RIFXWAVE"), 0},
        {"not WAVE", riff({{"fmt ", fmt}, {"data", a}}, 0, "RIFFAVI "), 0},
        {"no data", riff({{"fmt ", fmt}}), 0},
        {"only empty data", riff({{"fmt ", fmt}, {"data", {}}}), 0},
        {"no format", riff({{"data", a}}), 0},
        {"format under 14 bytes", riff({{"fmt ", fmt_body(1, 1, 44100, 16, 12)}, {"data", a}}), 0},
        {"format of 14 bytes has no bits", riff({{"fmt ", fmt_body(1, 1, 44100, 16, 14)}, {"data", a}}), 0},
        {"not PCM", riff({{"fmt ", fmt_body(3, 1, 44100, 16)}, {"data", a}}), 0},
        {"no channels", riff({{"fmt ", fmt_body(1, 0, 44100, 16)}, {"data", a}}), 0},
        {"no rate", riff({{"fmt ", fmt_body(1, 1, 0, 16)}, {"data", a}}), 0},
        {"no bits", riff({{"fmt ", fmt_body(1, 1, 44100, 0)}, {"data", a}}), 0},
        {"24 bits", riff({{"fmt ", fmt_body(1, 1, 44100, 24)}, {"data", level(1, 3)}}), 0},
        {"data size past the end", riff({{"fmt ", fmt}, {"data", a, 100000}}), 0},
        {"format size past the end", riff({{"fmt ", fmt, 0x7FFFFFF0}, {"data", a}}), 0},
        {"skipped chunk past the end", riff({{"LIST", {1, 2}, 0xFFFFFFF0}, {"fmt ", fmt}, {"data", a}}), 0},
        {"RIFF size past the entry", riff({{"fmt ", fmt}, {"data", a}}, 2), 0},
        {"data beyond the RIFF", riff({{"fmt ", fmt}, {"data", a}}, -(int64_t)(a.size() + 8)), 0},
        {"chunk header cut by the end", riff({{"fmt ", fmt}, {"JUNK", {}}}, -4), 0},
    };
    // Creating a buffer needs the device, so the sound is started even though its own waves aren't
    // used here.
    ASSERT_EQ(load(), 1);
    uint32_t ms = 0;
    for (const Case& c : cases) {
        HostSoundBuffer buffer = nullptr;
        int made = sound_create_buffer(c.wave.data(), (uint32_t)c.wave.size(), &buffer);
        EXPECT_EQ(made, c.heard != 0 ? 1 : 0) << c.name;
        if (made) {
            headless_set_clock(ms);
            // Read after the clock is set, the capture's length is the very frame at which the
            // buffer starts, with no rounding from ms.
            uint32_t at = (uint32_t)headless_audio_captured().size() / 2;
            host_sound_buffer_play(buffer, 0, 0, 0);
            const auto& out = heard_until(ms + 5);
            EXPECT_NEAR(out[2 * at], c.heard, 1) << c.name;   // mono goes through SDL's float path
            // The wave lasts 10 ms, so 20 ms on it has ended and the next case starts in silence.
            ms += 20;
        }
        if (buffer) host_sound_buffer_release(buffer);
    }
    // The bytes given bound the walk even when the RIFF size claims more.
    std::vector<uint8_t> wave = riff({{"fmt ", fmt}, {"data", a}});
    HostSoundBuffer buffer = nullptr;
    // One byte short, the RIFF size claims more than is given. The 11 bytes below can't hold even
    // the 12-byte RIFF header, and the last call has no bytes at all.
    EXPECT_EQ(sound_create_buffer(wave.data(), (uint32_t)wave.size() - 1, &buffer), 0);
    EXPECT_EQ(sound_create_buffer(wave.data(), 11, &buffer), 0);
    EXPECT_EQ(sound_create_buffer(nullptr, 0, &buffer), 0);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(SoundTest, AMalformedWaveFailsTheStartAndReleaseLeavesNothing) {
    auto waves = game_waves();
    // Holds 20 bytes of data but claims 5000.
    waves[SOUND_BOSS_CRY] = riff({{"fmt ", fmt_body(1, 1, 44100, 16)}, {"data", level(5, 10), 5000}});
    EXPECT_EQ(load(waves), 0);
    // Buffers are made in the order of the sounds, so the one before the bad wave exists and the
    // bad one's stays null. Release must cope with a set that is only partly filled.
    EXPECT_NE(g_sound_buffers[SOUND_BOSS_CRY - 1], nullptr);
    EXPECT_EQ(g_sound_buffers[SOUND_BOSS_CRY], nullptr);
    sound_release();
    EXPECT_EQ(g_dsound8, nullptr);
    for (int32_t s = 0; s < SOUND_COUNT; ++s) EXPECT_EQ(g_sound_buffers[s], nullptr);
}

TEST_F(SoundTest, InitFailsWithoutADeviceOrCooperativeLevelOrABuffer) {
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"no device", [] { headless_audio_fail_device(true); }},
        {"cooperative level refused", [] { headless_audio_fail_cooperative_level(true); }},
        {"last buffer refused", [] { headless_audio_fail_buffer_at(SOUND_COUNT); }},
    };
    write_file("data.dat", archive_of(game_waves()));
    ASSERT_EQ(load_archive(), 1);
    for (const Case& c : cases) {
        // Clears the fault of the case before, so each case has one fault only.
        headless_audio_reset();
        c.fault();
        EXPECT_EQ(sound_init(nullptr), 0) << c.name;
        sound_release();
        EXPECT_EQ(g_dsound8, nullptr) << c.name;
        EXPECT_EQ(g_dsound, nullptr) << c.name;
    }
}

TEST_F(SoundTest, ALostBufferIsRebuiltOnItsNextPlayOrFallsSilent) {
    ASSERT_EQ(load(), 1);
    update_at(0, [] { start_music(); });
    // The clock is still at 0, so the music is lost before any of it is heard.
    headless_audio_lose_buffers();
    update_at(100, [] { request_sound(SOUND_GEM, SOUND_MODE_RESTART); });
    ASSERT_NE(g_sound_buffers[SOUND_GEM], nullptr);
    uint32_t status = 0;
    host_sound_buffer_status(g_sound_buffers[SOUND_GEM], &status);
    EXPECT_EQ(status, 0u) << "rebuilt, and not played the time it is rebuilt";
    update_at(200, [] { request_sound(SOUND_GEM, SOUND_MODE_RESTART); });
    EXPECT_TRUE(playing(SOUND_GEM));

    // The music is not rebuilt: it stays lost, and silent.
    update_at(300, [] { start_music(); });
    EXPECT_FALSE(playing(SOUND_MUSIC));

    // Refuses the next buffer created, which is the cursor's rebuild. Its pointer is then null,
    // and the later request must find it so and leave it alone.
    headless_audio_fail_buffer_at(1);
    update_at(400, [] { request_sound(SOUND_CURSOR, SOUND_MODE_RESTART); });
    EXPECT_EQ(g_sound_buffers[SOUND_CURSOR], nullptr);
    update_at(500, [] { request_sound(SOUND_CURSOR, SOUND_MODE_RESTART); });
    EXPECT_EQ(g_sound_buffers[SOUND_CURSOR], nullptr);

    const auto& out = heard_until(700);
    EXPECT_TRUE(steady(out, frame_at(100), frame_at(200), 0));
    EXPECT_TRUE(steady(out, frame_at(200), frame_at(200) + SOUND_FRAMES, effect_level(SOUND_GEM)));
    // Also covers the music start at 300 ms and the cursor requests at 400 and 500 ms, none of
    // which may be heard.
    EXPECT_TRUE(steady(out, frame_at(200) + SOUND_FRAMES, frame_at(700), 0));
}

TEST_F(SoundTest, StartUpClearsTheSoundPointers) {
    // Made-up non-null values that must not be used as objects. They have to be cleared by the
    // call below, since TearDown runs sound_release after this test.
    g_dsound8 = reinterpret_cast<HostSound>(8);
    g_dsound = reinterpret_cast<HostSound>(8);
    g_sound_buffers[SOUND_MUSIC] = reinterpret_cast<HostSoundBuffer>(8);
    clear_platform_pointers();
    EXPECT_EQ(g_dsound8, nullptr);
    EXPECT_EQ(g_dsound, nullptr);
    EXPECT_EQ(g_sound_buffers[SOUND_MUSIC], nullptr);
}

// ---- Through the game's own loop --------------------------------------------------------------

class SoundGameTest : public ::testing::Test {
protected:
    // Only the host is reset: run_game does the start-up and the shut-down itself.
    void SetUp() override { headless_reset(); }
    ScratchDir dir_;
};

uint32_t g_requested_at = 0;
void request_tone_update() {
    // The virtual time of the request, from which the test works out the frame where the tone
    // should begin.
    g_requested_at = headless_clock();
    request_sound(SOUND_GEM, SOUND_MODE_RESTART);
}

TEST_F(SoundGameTest, ASoundRequestedInAnUpdateIsHeardFromTheEndOfThatUpdateAtItsPitchAndLength) {
    // The gem: 0.2 s of a 441 Hz tone at 22,050 Hz.
    auto waves = game_waves();
    // At 22,050 Hz a period of 441 Hz is 50 samples. Played at 44,100 Hz it becomes 100 frames,
    // and the 4410 samples become 8820 frames.
    std::vector<int16_t> tone(4410);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (int16_t)std::lround(8000 * std::sin(2 * 3.14159265358979 * 441 * i / 22050));
    waves[SOUND_GEM] = mono_wave(pcm16(tone), 22050);
    write_file("data.dat", archive_of(waves));
    headless_audio_capture(true);
    SceneFn title_update = nullptr;
    run_game(40, [&](uint32_t frame) {
        // The callback runs before its frame, so the replacement update is in place for frame 10
        // alone and the sound is requested once. The title's own update is put back before frame
        // 11.
        if (frame == 10) {
            title_update = g_scene_update[g_scene];
            g_scene_update[g_scene] = request_tone_update;
        } else if (frame == 11) {
            g_scene_update[g_scene] = title_update;
        }
    });
    ASSERT_TRUE(headless_message_boxes().empty());
    const auto& out = headless_audio_captured();
    uint32_t start = frame_at(g_requested_at);
    ASSERT_GT(g_requested_at, 0u);
    // Some frames beyond the tone's 8820 are needed, or its end couldn't be seen.
    ASSERT_GT(out.size() / 2, (size_t)start + 9000);
    for (uint32_t f = 0; f < start; ++f) ASSERT_EQ(out[2 * f], 0) << f;
    uint32_t last_loud = 0, crossings = 0;
    for (uint32_t f = start; f < out.size() / 2; ++f) {
        // A tenth of the peak, so faint traces left by the resampling don't count as sound.
        if (std::abs(out[2 * f]) > 800) last_loud = f - start;
        if (f > start && (out[2 * f - 2] < 0) != (out[2 * f] < 0)) ++crossings;
    }
    // A 441 Hz sine: zero where it starts, its peak a quarter period (25 frames) on.
    EXPECT_LT(std::abs(out[2 * start]), 200);
    EXPECT_GT(out[2 * (start + 25)], 7800);
    EXPECT_LT(std::abs(out[2 * (start + 50)]), 200);
    EXPECT_NEAR(last_loud, 8820, 40);
    // 0.2 s holds 88.2 periods with two sign changes each, about 176. A tone played at the wrong
    // rate would miss this count or the length above.
    EXPECT_NEAR(crossings, 2 * 88, 4);
}

TEST_F(SoundGameTest, WithoutADeviceStartUpSaysSoundErrorAndTheGameRunsSilently) {
    write_file("data.dat", make_test_archive());
    headless_audio_fail_device(true);
    headless_audio_capture(true);
    int scene_at_5 = -1;
    int code = run_game(60, [&](uint32_t frame) {
        if (frame == 5) {
            scene_at_5 = g_scene;
            start_new_game();
        }
        if (frame == 30) {
            // Calls the music and effect functions directly while there is no device; each has to
            // return without doing harm.
            start_music();
            request_sound(SOUND_EXPLOSION, SOUND_MODE_RESTART);
            sound_play_requests();
            stop_sound_effects();
            stop_music();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(scene_at_5, SCENE_TITLE);
    ASSERT_EQ(headless_message_boxes().size(), 1u);
    EXPECT_EQ(headless_message_boxes()[0].caption, "error");
    EXPECT_EQ(headless_message_boxes()[0].text, "sound error");
    EXPECT_EQ(g_dsound8, nullptr);
    const auto& out = headless_audio_captured();
    // More than 44,100 samples is over half a second of stereo, so the silence checked next isn't
    // that of an empty capture.
    EXPECT_GT(out.size(), 44100u);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}
