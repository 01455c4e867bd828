// The sound device on the headless back end: buffers, their formats, the play
// cursor, conversion and the captured mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/audio.h"
#include "host/audio_device.h"
#include "host/headless.h"
#include "host/headless_audio.h"

namespace {

constexpr double PI = 3.14159265358979;

// Derives the block size and byte rate from the other fields, so the format is consistent: 2
// channels of 16 bits at 44,100 Hz give 4 bytes a frame and 176,400 bytes a second. Tests of
// inconsistent formats fill the structure themselves.
HostWaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    HostWaveFormat f{};
    f.format_tag = HOST_WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samples_per_sec = rate;
    f.block_align = (uint16_t)(channels * bits / 8);
    f.avg_bytes_per_sec = rate * f.block_align;
    f.bits_per_sample = bits;
    return f;
}

// The description keeps only a pointer to the format, so the format must outlive every use of the
// description.
HostSoundBufferDesc describe(const HostWaveFormat* f, uint32_t bytes) {
    HostSoundBufferDesc d{};
    d.size = sizeof d;
    d.flags = HOST_SOUND_BUFFER_STATIC | HOST_SOUND_BUFFER_GLOBAL_FOCUS | HOST_SOUND_BUFFER_GET_CURRENT_POSITION2 |
              HOST_SOUND_BUFFER_LOC_DEFER;
    d.buffer_bytes = bytes;
    d.format = f;
    return d;
}

// Writes the low byte first, whatever the byte order of the machine: -2, which is 0xFFFE, becomes
// FE FF.
std::vector<uint8_t> s16_bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        out[2 * i] = (uint8_t)samples[i];
        out[2 * i + 1] = (uint8_t)((uint16_t)samples[i] >> 8);
    }
    return out;
}

class SoundDevice : public ::testing::Test {
protected:
    // The tests set the clock to absolute times and count captured frames from time zero, so both
    // resets come before the device is created.
    void SetUp() override {
        headless_reset();
        headless_audio_reset();
        ASSERT_EQ(host_sound_create(&sound_), HOST_SOUND_OK);
        ASSERT_EQ(host_sound_set_cooperative_level(sound_, nullptr, HOST_SOUND_PRIORITY), HOST_SOUND_OK);
    }
    // Buffers go before the device that made them. The final count of 0 shows that no reference to
    // the device is left over. The null check covers a SetUp that failed before it had a device.
    void TearDown() override {
        for (HostSoundBuffer b : buffers_) host_sound_buffer_release(b);
        if (sound_) {
            EXPECT_EQ(host_sound_release(sound_), 0u);
        }
    }

    // Creates a buffer of exactly the data's size and fills it through one lock over the whole
    // range, which must come back as a single piece. Returns null when creation fails, so callers
    // check the result. The checks inside are EXPECTs because gtest's ASSERT macros need a
    // function returning void.
    HostSoundBuffer make(const HostWaveFormat& f, const std::vector<uint8_t>& data) {
        HostSoundBufferDesc d = describe(&f, (uint32_t)data.size());
        HostSoundBuffer b = nullptr;
        EXPECT_EQ(host_sound_create_buffer(sound_, &d, &b), HOST_SOUND_OK);
        if (!b) return nullptr;
        // Registered before it is filled, so TearDown releases it even if a later check fails.
        buffers_.push_back(b);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        EXPECT_EQ(host_sound_buffer_lock(b, 0, (uint32_t)data.size(), &p1, &n1, &p2, &n2, 0), HOST_SOUND_OK);
        EXPECT_EQ(n1, data.size());
        EXPECT_EQ(n2, 0u);
        std::memcpy(p1, data.data(), n1);
        EXPECT_EQ(host_sound_buffer_unlock(b, p1, n1, p2, n2), HOST_SOUND_OK);
        return b;
    }

    // Looks at the playing bit alone, so other status bits, such as one for looping, make no
    // difference.
    static bool playing(HostSoundBuffer b) {
        uint32_t status = 0;
        EXPECT_EQ(host_sound_buffer_status(b, &status), HOST_SOUND_OK);
        return (status & HOST_SOUND_STATUS_PLAYING) != 0;
    }
    // Returns the play cursor as a byte offset, not a frame number. The starting 99 keeps a call
    // that writes nothing from passing for a cursor at 0.
    static uint32_t position(HostSoundBuffer b) {
        uint32_t play = 99, write = 99;
        EXPECT_EQ(host_sound_buffer_get_current_position(b, &play, &write), HOST_SOUND_OK);
        return play;
    }

    HostSound sound_ = nullptr;
    // Buffers that TearDown has to release. A test that releases a buffer itself must keep it out
    // of this list, or it would be released twice.
    std::vector<HostSoundBuffer> buffers_;
};

// 16-bit stereo at the output rate: the mix is the data itself, sample for sample.
std::vector<int16_t> ramp(uint32_t frames) {
    // Frame 0 is 100 and -100, frame 440 is 540 and -540. No frame is silent and no two are alike,
    // so a shift by a single frame shows, and the opposite signs reveal swapped sides.
    std::vector<int16_t> s(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * i] = (int16_t)(100 + i);
        s[2 * i + 1] = (int16_t)(-100 - (int32_t)i);
    }
    return s;
}

}   // namespace

TEST(SoundDeviceCreation, NoDeviceAndRefusedLevelFail) {
    headless_reset();
    headless_audio_reset();
    headless_audio_fail_device(true);
    // Starts as a non-null value to show that a failed creation clears the handle.
    HostSound sound = reinterpret_cast<HostSound>(1);
    EXPECT_EQ(host_sound_create(&sound), HOST_SOUND_ERR_NO_DRIVER);
    EXPECT_EQ(sound, nullptr);

    // The reset lifts the refused device, so that this time creation succeeds and only the
    // cooperative level fails.
    headless_audio_reset();
    headless_audio_fail_cooperative_level(true);
    ASSERT_EQ(host_sound_create(&sound), HOST_SOUND_OK);
    EXPECT_LT(host_sound_set_cooperative_level(sound, nullptr, HOST_SOUND_PRIORITY), 0);
    // A refused level does not take the device away: its one reference still has to be released.
    EXPECT_EQ(host_sound_release(sound), 0u);
}

TEST(SoundDeviceCreation, QueryInterfaceSharesTheDevice) {
    headless_reset();
    headless_audio_reset();
    HostSound sound8 = nullptr;
    HostSound sound = nullptr;
    ASSERT_EQ(host_sound_create(&sound8), HOST_SOUND_OK);
    ASSERT_EQ(host_sound_query_interface(sound8, HOST_SOUND_IID_SOUND, &sound), HOST_SOUND_OK);
    // The query returns the same handle with one more reference, so the first release leaves 1 and
    // the second 0.
    EXPECT_EQ(sound, sound8);
    EXPECT_EQ(host_sound_release(sound), 1u);
    EXPECT_EQ(host_sound_release(sound8), 0u);
}

TEST_F(SoundDevice, AcceptsOnlyFormatsItCanPlay) {
    struct Case {
        const char* name;
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits, align;
        uint32_t bytes;
        bool ok;
    };
    // Sizes are whole frames where the block size is unusual, 102 for 6-byte frames and 99 for
    // 3-byte ones, so the format itself is what gets refused. In the last row 268,435,440 one-byte
    // frames at 100 Hz would become 441 times as many frames of 4 bytes, about 473 billion bytes,
    // far more than a 32-bit size can hold.
    const Case cases[] = {
        {"8-bit mono", 1, 1, 11025, 8, 1, 100, true},
        {"16-bit stereo", 1, 2, 44100, 16, 4, 100, true},
        {"16-bit mono, odd rate", 1, 1, 31234, 16, 2, 100, true},
        {"not PCM", 3, 1, 44100, 16, 2, 100, false},
        {"no channels", 1, 0, 44100, 16, 0, 100, false},
        {"three channels", 1, 3, 44100, 16, 6, 102, false},
        {"no rate", 1, 1, 0, 16, 2, 100, false},
        {"24 bits", 1, 1, 44100, 24, 3, 99, false},
        {"no bits", 1, 1, 44100, 0, 0, 100, false},
        {"block align wrong", 1, 2, 44100, 16, 2, 100, false},
        {"under four bytes", 1, 1, 44100, 8, 1, 3, false},
        {"far too slow to hold converted", 1, 1, 100, 8, 1, 0x0FFFFFF0, false},
    };
    for (const Case& c : cases) {
        // The byte rate follows the row's own block size, even where that block size is the wrong
        // value under test.
        HostWaveFormat f{c.tag, c.channels, c.rate, c.rate * c.align, c.align, c.bits, 0};
        HostSoundBufferDesc d = describe(&f, c.bytes);
        HostSoundBuffer b = nullptr;
        int32_t r = host_sound_create_buffer(sound_, &d, &b);
        EXPECT_EQ(r == HOST_SOUND_OK, c.ok) << c.name;
        // Result and handle must agree: a refused format leaves the handle null.
        EXPECT_EQ(b != nullptr, c.ok) << c.name;
        if (b) host_sound_buffer_release(b);
    }
}

TEST_F(SoundDevice, LockCoversTheRangeAndWraps) {
    HostWaveFormat f = pcm(1, 22050, 8);
    // With 8-bit mono a frame is one byte, so the offsets below are bytes and frames alike.
    HostSoundBufferDesc d = describe(&f, 100);
    HostSoundBuffer b = nullptr;
    ASSERT_EQ(host_sound_create_buffer(sound_, &d, &b), HOST_SOUND_OK);
    buffers_.push_back(b);
    void* p1;
    void* p2;
    uint32_t n1, n2;
    ASSERT_EQ(host_sound_buffer_lock(b, 0, 100, &p1, &n1, &p2, &n2, 0), HOST_SOUND_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    // Kept because the next lock overwrites p1; both pieces of the wrapped lock are measured from
    // here.
    uint8_t* start = static_cast<uint8_t*>(p1);
    ASSERT_EQ(host_sound_buffer_unlock(b, p1, n1, p2, n2), HOST_SOUND_OK);

    // 50 bytes from offset 80 of 100 do not fit before the end: 20 come from there and the other
    // 30 from the start of the buffer.
    ASSERT_EQ(host_sound_buffer_lock(b, 80, 50, &p1, &n1, &p2, &n2, 0), HOST_SOUND_OK);
    EXPECT_EQ(p1, start + 80);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(p2, start);
    EXPECT_EQ(n2, 30u);
    ASSERT_EQ(host_sound_buffer_unlock(b, p1, n1, p2, n2), HOST_SOUND_OK);

    // Refused are a range longer than the buffer, an offset one past the last byte, and an unlock
    // that would run from 90 to 110.
    EXPECT_EQ(host_sound_buffer_lock(b, 0, 101, &p1, &n1, &p2, &n2, 0), HOST_SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(host_sound_buffer_lock(b, 100, 1, &p1, &n1, &p2, &n2, 0), HOST_SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(host_sound_buffer_unlock(b, start + 90, 20, nullptr, 0), HOST_SOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundDevice, OnceStopsAtItsEndAndRewindsLoopingWraps) {
    // 441 frames at 44.1 kHz: exactly 10 ms.
    HostWaveFormat f = pcm(2, 44100, 16);
    HostSoundBuffer once = make(f, s16_bytes(ramp(441)));
    HostSoundBuffer loop = make(f, s16_bytes(ramp(441)));
    ASSERT_TRUE(once && loop);
    headless_set_clock(1000);
    ASSERT_EQ(host_sound_buffer_play(once, 0, 0, 0), HOST_SOUND_OK);
    ASSERT_EQ(host_sound_buffer_play(loop, 0, 0, HOST_SOUND_PLAY_LOOPING), HOST_SOUND_OK);
    // 5 ms are 220.5 frames. The cursor counts whole frames, so it stands at 220, times 4 bytes.
    headless_set_clock(1005);
    EXPECT_TRUE(playing(once));
    EXPECT_EQ(position(once), 220u * 4);
    // The end itself already counts as finished: at exactly 10 ms the sound has stopped and its
    // cursor is back at 0.
    headless_set_clock(1010);
    EXPECT_FALSE(playing(once));
    EXPECT_EQ(position(once), 0u);
    // 25 ms are 1102.5 frames. Two full rounds take 882 of them, which leaves the cursor at frame
    // 220 of the third.
    headless_set_clock(1025);
    EXPECT_TRUE(playing(loop));
    EXPECT_EQ(position(loop), 220u * 4);

    // Stop keeps the cursor; a cursor can be set anywhere inside the data.
    ASSERT_EQ(host_sound_buffer_stop(loop), HOST_SOUND_OK);
    // Another 75 ms pass, and the stopped cursor must not move.
    headless_set_clock(1100);
    EXPECT_EQ(position(loop), 220u * 4);
    EXPECT_EQ(host_sound_buffer_set_current_position(loop, 400), HOST_SOUND_OK);
    EXPECT_EQ(position(loop), 400u);
    // 1,764 is the size of the data, so this offset lies one past the last byte.
    EXPECT_EQ(host_sound_buffer_set_current_position(loop, 441 * 4), HOST_SOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundDevice, MixStartsAtTheVirtualTimeOfPlayAndClips) {
    HostWaveFormat f = pcm(2, 44100, 16);
    std::vector<int16_t> loud(100 * 2, 30000);
    std::vector<int16_t> quiet_neg(100 * 2, -30000);
    HostSoundBuffer r = make(f, s16_bytes(ramp(441)));
    HostSoundBuffer a = make(f, s16_bytes(loud));
    HostSoundBuffer b = make(f, s16_bytes(loud));
    HostSoundBuffer c = make(f, s16_bytes(quiet_neg));
    HostSoundBuffer e = make(f, s16_bytes(quiet_neg));
    ASSERT_TRUE(r && a && b && c && e);
    // Capture starts with the clock at 0, so frame n of the run is found at out[2 * n] for the
    // left side and out[2 * n + 1] for the right.
    headless_audio_capture(true);
    // The starts lie 100 ms apart and the sounds last 10 ms at most, so the three groups never
    // overlap and each can be checked alone.
    headless_set_clock(100);   // frame 4410
    host_sound_buffer_play(r, 0, 0, 0);
    headless_set_clock(200);   // frame 8820
    host_sound_buffer_play(a, 0, 0, 0);
    host_sound_buffer_play(b, 0, 0, 0);
    headless_set_clock(300);   // frame 13230
    host_sound_buffer_play(c, 0, 0, 0);
    host_sound_buffer_play(e, 0, 0, 0);
    headless_set_clock(400);
    const std::vector<int16_t>& out = headless_audio_captured();
    // 400 ms at 44,100 Hz are 17,640 frames of two samples.
    ASSERT_EQ(out.size(), 17640u * 2);
    std::vector<int16_t> expected = ramp(441);
    // Silence must last up to the very frame of the first play call, and the ramp must begin
    // exactly there.
    for (size_t i = 0; i < 4410 * 2; ++i) ASSERT_EQ(out[i], 0) << i;
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(out[4410 * 2 + i], expected[i]) << i;
    EXPECT_EQ(out[(4410 + 441) * 2], 0);
    // Two sounds of 30,000 add up to 60,000, which is held at 32,767 instead of wrapping round to
    // a negative value. The pair of -30,000 ends at -32,768 in the same way.
    EXPECT_EQ(out[8820 * 2], 32767);
    // Frame 99 is the last of the 100 loud ones, here on the right side; frame 100 is silent
    // again.
    EXPECT_EQ(out[(8820 + 99) * 2 + 1], 32767);
    EXPECT_EQ(out[(8820 + 100) * 2], 0);
    EXPECT_EQ(out[13230 * 2], -32768);
}

TEST_F(SoundDevice, ConversionKeepsPitchAndLength) {
    // 0.2 s of a 441 Hz tone at 11,025 Hz, 8-bit mono, played at 1 s.
    const uint32_t rate = 11025, count = 2205;
    std::vector<uint8_t> tone(count);
    for (uint32_t i = 0; i < count; ++i) {
        // 8-bit samples are unsigned with silence at 128, so this tone runs from 28 to 228 and
        // stays in range.
        tone[i] = (uint8_t)std::lround(128 + 100 * std::sin(2 * PI * 441 * i / rate));
    }
    HostSoundBuffer b = make(pcm(1, rate, 8), tone);
    ASSERT_TRUE(b);
    headless_audio_capture(true);
    headless_set_clock(1000);
    host_sound_buffer_play(b, 0, 0, 0);
    headless_set_clock(1500);
    const std::vector<int16_t>& out = headless_audio_captured();
    const size_t start = 44100;
    uint32_t loud = 0, crossings = 0;
    // Starts at the frame for 1 s, when the sound was played. Two measurements come out of the
    // loop: the last frame that is still loud, which gives the length, and the number of sign
    // changes on the left side, which gives the pitch.
    for (size_t i = start; i < out.size() / 2; ++i) {
        ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "mono goes to both sides";
        if (std::abs(out[2 * i]) > 1000) loud = (uint32_t)(i - start);
        // The first frame is left out because the sample before it belongs to the silence ahead of
        // the tone.
        if (i > start && (out[2 * i - 2] < 0) != (out[2 * i] < 0)) ++crossings;
    }
    // 2,205 frames at 11,025 Hz become four times as many at 44,100 Hz, 8,820. The margin allows
    // for the tone passing near zero at its end.
    EXPECT_NEAR(loud, 8820, 40);         // 0.2 s of output
    // 441 Hz for 0.2 s gives 88.2 periods, and each period crosses zero twice.
    EXPECT_NEAR(crossings, 2 * 88, 4);   // 88 periods
    for (size_t i = 0; i < start * 2; ++i) ASSERT_EQ(out[i], 0);
}

TEST_F(SoundDevice, LostBuffersRefusePlayAndLock) {
    HostSoundBuffer b = make(pcm(2, 44100, 16), s16_bytes(ramp(441)));
    ASSERT_TRUE(b);
    ASSERT_EQ(host_sound_buffer_play(b, 0, 0, HOST_SOUND_PLAY_LOOPING), HOST_SOUND_OK);
    headless_audio_lose_buffers();
    uint32_t status = 0;
    ASSERT_EQ(host_sound_buffer_status(b, &status), HOST_SOUND_OK);
    // Compared as a whole, not bit by bit: a lost buffer that was looping no longer reports that
    // it is playing either.
    EXPECT_EQ(status, HOST_SOUND_STATUS_LOST);
    EXPECT_EQ(host_sound_buffer_play(b, 0, 0, 0), HOST_SOUND_ERR_BUFFER_LOST);
    void* p1;
    void* p2;
    uint32_t n1, n2;
    EXPECT_EQ(host_sound_buffer_lock(b, 0, 4, &p1, &n1, &p2, &n2, 0), HOST_SOUND_ERR_BUFFER_LOST);
    // A buffer made afterwards is fine.
    EXPECT_TRUE(make(pcm(2, 44100, 16), s16_bytes(ramp(10))));

    // The count begins at this call: the two buffers already made in this test do not matter, the
    // next creation succeeds and the one after it fails.
    headless_audio_fail_buffer_at(2);
    HostWaveFormat f = pcm(1, 8000, 8);
    HostSoundBufferDesc d = describe(&f, 8);
    HostSoundBuffer x = nullptr, y = nullptr;
    EXPECT_EQ(host_sound_create_buffer(sound_, &d, &x), HOST_SOUND_OK);
    EXPECT_LT(host_sound_create_buffer(sound_, &d, &y), 0);
    EXPECT_EQ(y, nullptr);
    // x was never put into buffers_, so it is released here, before TearDown expects the device's
    // count to reach 0.
    host_sound_buffer_release(x);
}

TEST_F(SoundDevice, AudioOutWritesTheRunAsAWave) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "orvel_sound_device_out.wav";
    headless_audio_out(path.string());
    headless_audio_capture(true);
    HostSoundBuffer b = make(pcm(2, 44100, 16), s16_bytes(ramp(441)));
    // 17 ms are 749.7 frames, so the sound begins at frame 749, a start that does not fall on a
    // whole frame.
    headless_set_clock(17);
    host_sound_buffer_play(b, 0, 0, 0);
    headless_set_clock(1000);
    // A copy, not a reference, so the comparison with the file does not depend on what finishing
    // the output does to the captured data.
    std::vector<int16_t> captured = headless_audio_captured();
    headless_audio_finish();

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then one second of 44,100 frames with 4 bytes each.
    ASSERT_EQ(file.size(), 44u + 44100u * 4);
    // Joins four bytes, lowest first. The top byte is made unsigned before the shift, because a
    // value of 128 or more would otherwise reach the sign bit of an int.
    auto u32 = [&](size_t at) {
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | (uint32_t)file[at + 3] << 24;
    };
    auto u16 = [&](size_t at) { return (uint32_t)(file[at] | file[at + 1] << 8); };
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    // The RIFF size counts what follows its own first 8 bytes: the other 36 header bytes and the
    // data.
    EXPECT_EQ(u32(4), 36u + 44100 * 4);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    // The format chunk: 16 bytes long, PCM, two channels, 44,100 frames a second, 176,400 bytes a
    // second, 4 bytes a frame and 16 bits a sample.
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);
    EXPECT_EQ(u16(22), 2u);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(u16(32), 4u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::memcmp(file.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(40), 44100u * 4);
    ASSERT_EQ(captured.size(), 44100u * 2);
    for (size_t i = 0; i < captured.size(); ++i) {
        // The cast brings back the sign that u16 drops: 0xFF9C reads as 65,436 and becomes -100.
        ASSERT_EQ((int16_t)u16(44 + 2 * i), captured[i]) << i;
    }
    EXPECT_EQ(captured[749 * 2], 100);   // 17 ms in
    std::filesystem::remove(path);
}

TEST_F(SoundDevice, ALoopOfAResampledSoundHasNoSeam) {
    // 45 whole periods of a 450 Hz tone at 22,050 Hz: looped, it is one endless tone.
    const uint32_t count = 2205;
    std::vector<int16_t> tone(count);
    // One period is 22,050 / 450 = 49 samples, and 45 of them fill the 2,205 exactly. The sample
    // after the last would equal the first, so the data itself has no jump at the wrap.
    for (uint32_t i = 0; i < count; ++i) tone[i] = (int16_t)std::lround(8000 * std::sin(2 * PI * 450 * i / 22050));
    std::vector<uint8_t> bytes(count * 2);
    std::memcpy(bytes.data(), tone.data(), bytes.size());
    HostSoundBuffer b = make(pcm(1, 22050, 16), bytes);
    ASSERT_TRUE(b);
    headless_audio_capture(true);
    ASSERT_EQ(host_sound_buffer_play(b, 0, 0, HOST_SOUND_PLAY_LOOPING), HOST_SOUND_OK);
    // 300 ms are 13,230 output frames, three rounds of 4,410, so the loop wraps at frames 4,410
    // and 8,820 inside the stretch that is measured.
    headless_set_clock(300);
    const std::vector<int16_t>& out = headless_audio_captured();
    ASSERT_EQ(out.size(), 13230u * 2);
    // Away from the very first frames (nothing before them to filter), every
    // frame is the tone, the loop's seams included: a frame repeated or skipped
    // at the wrap would be off by 500.
    double worst = 0;
    uint32_t worst_at = 0;
    for (uint32_t f = 100; f < 13230; ++f) {
        // The ideal tone is worked out at the output rate from the frame number alone, so an error
        // in timing would add up from round to round instead of hiding.
        double ideal = 8000 * std::sin(2 * PI * 450 * f / 44100);
        double error = std::fabs(out[2 * f] - ideal);
        if (error > worst) {
            worst = error;
            worst_at = f;
        }
    }
    // At its steepest the tone moves 8000 * 2 * PI * 450 / 44100, about 513, from one frame to the
    // next. The limit of 120 leaves room for the straight lines between samples but not for a slip
    // of one frame.
    EXPECT_LT(worst, 120) << "at frame " << worst_at << " (the loop is 4410 frames)";
}

// Every sound is converted to 44,100 Hz stereo by straight lines between its
// frames, each output frame rounded to the nearest, halves away from zero.
// The expected frames were worked out with exact fractions.
TEST(SoundConversion, GivesTheExactFramesForEachRate) {
    struct Case {
        const char* name;
        HostWaveFormat format;
        std::vector<uint8_t> data;
        std::vector<int16_t> frames;   // left and right, or mono
    };
    auto stereo16 = [](std::vector<int16_t> lr) { return s16_bytes(lr); };
    // In the first case the point between 1000 and -1001 is -0.5 and becomes -1. After the last
    // frame the line runs on to silence, so 3 is followed by 1.5, rounded to 2. 8-bit values are
    // taken as (value - 128) * 256: 129 gives 256 and 0 gives -32768. A part of an output frame
    // counts as a whole one: two frames at 32,000 Hz make 2.76 and give 3.
    const Case cases[] = {
        {"22,050 Hz 16-bit mono doubles; halves round away from zero",
         pcm(1, 22050, 16),
         s16_bytes({1000, -1001, 3}),
         {1000, -1, -1001, -499, 3, 2}},
        {"11,025 Hz 8-bit mono: four frames to each",
         pcm(1, 11025, 8),
         {129, 0, 255},
         {256, -8000, -16256, -24512, -32768, -16448, -128, 16192, 32512, 24384, 16256, 8128}},
        {"22,050 Hz 8-bit stereo: each side between its own frames, silence after the last",
         pcm(2, 22050, 8),
         {128, 128, 130, 126},
         {0, 0, 256, -256, 512, -512, 256, -256}},
        {"44,100 Hz stereo is the data itself", pcm(2, 44100, 16), stereo16({5, -5, 7, -7}), {5, -5, 7, -7}},
        {"32,000 Hz stereo: the channels stay apart",
         pcm(2, 32000, 16),
         stereo16({0, 32767, 32000, -32768}),
         {0, 32767, 23220, -14787, 17560, -17982}},
        {"8,000 Hz stereo, rounded each side on its own",
         pcm(2, 8000, 16),
         stereo16({300, -300, -7, 7, 1, 1}),
         {300, -300, 244, -244, 189, -189, 133, -133, 77, -77, 22, -22, -6, 6, -5, 5, -3,
          4,   -2,   3,   0,    2,   1,    1,   1,    1,  1,   1,  0,   0,  0, 0,  0, 0}},
        {"200,000 Hz: one frame is still one output frame", pcm(2, 200000, 16), stereo16({-3, 9}), {-3, 9}},
        {"a part frame at the end is left out", pcm(2, 44100, 16), {1, 0, 2, 0, 9, 9}, {1, 2}},
    };
    for (const Case& c : cases) {
        AudioSamples out;
        // The size goes in as bytes, not frames, which is how the last case can hand over 6 bytes
        // of a 4-byte format: one frame is converted and the two 9s are dropped.
        audio_convert(c.format, c.data.data(), (uint32_t)c.data.size(), &out);
        EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()), c.frames) << c.name;
    }
}

// A 48-byte wave of 4 data bytes at 200,000 Hz, the shortest sound the
// conversion can be asked for: its buffer is made, filled and played.
TEST_F(SoundDevice, ASoundShorterThanAnOutputFramePlaysOneFrame) {
    // One frame at 200,000 Hz lasts only 0.22 of an output frame; it is rounded up to one rather
    // than lost.
    HostSoundBuffer b = make(pcm(2, 200000, 16), s16_bytes({1234, -4321}));
    ASSERT_TRUE(b);
    headless_audio_capture(true);
    ASSERT_EQ(host_sound_buffer_play(b, 0, 0, 0), HOST_SOUND_OK);
    headless_set_clock(10);
    const std::vector<int16_t>& out = headless_audio_captured();
    // Four samples are two frames: the sound's own and the one after it, which must already be
    // silent.
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[0], 1234);
    EXPECT_EQ(out[1], -4321);
    EXPECT_EQ(out[2], 0);
    EXPECT_FALSE(playing(b));
}
