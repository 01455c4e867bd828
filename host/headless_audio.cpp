// The headless sound device: no output, the mix is computed at the virtual
// time of the game's clock and can be captured or written to a WAVE file.
#include "host/headless_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/audio.h"
#include "host/audio_device.h"
#include "host/headless.h"

namespace {

constexpr uint32_t WAVE_HEADER_BYTES = 44;

struct HeadlessAudio {
    bool fail_device = false;
    bool fail_level = false;
    uint32_t fail_buffer_at = 0;
    uint32_t last_clock = 0;   // the virtual clock when last mixed
    uint64_t elapsed_ms = 0;   // virtual time since the reset, across the clock's wrap
    uint64_t mixed = 0;        // output frames mixed since the reset
    bool capture = false;
    std::vector<int16_t> captured;
    std::string out_path;
    std::FILE* out = nullptr;
    // Frames in the file so far, leading silence included; the final header is sized from it.
    uint64_t out_frames = 0;
    bool atexit_set = false;
};

HeadlessAudio& state() {
    static HeadlessAudio s;
    return s;
}

// Lowest byte first whatever the host's byte order, as a WAVE file requires.
void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

void put_u16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void wave_header(uint8_t* h, uint64_t frames) {
    uint64_t data = frames * HOST_AUDIO_CHANNELS * 2;
    // The header's sizes are 32 bits wide, so longer output is declared as the most whole 4-byte
    // frames that fit once the 36 header bytes are added: 0xFFFFFFD8 bytes.
    if (data > 0xFFFFFFFFull - 36) data = (0xFFFFFFFFull - 36) / 4 * 4;
    std::memcpy(h, "RIFF", 4);
    put_u32(h + 4, (uint32_t)(36 + data));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);
    put_u16(h + 22, HOST_AUDIO_CHANNELS);
    put_u32(h + 24, HOST_AUDIO_RATE);
    put_u32(h + 28, HOST_AUDIO_RATE * HOST_AUDIO_CHANNELS * 2);
    put_u16(h + 32, HOST_AUDIO_CHANNELS * 2);
    put_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_u32(h + 40, (uint32_t)data);
}

void open_out() {
    HeadlessAudio& s = state();
    if (s.out) std::fclose(s.out);
    s.out = std::fopen(s.out_path.c_str(), "wb");
    s.out_frames = 0;
    if (!s.out) {
        std::fprintf(stderr, "audio out: cannot write %s\n", s.out_path.c_str());
        return;
    }
    uint8_t h[WAVE_HEADER_BYTES];
    // An empty header holds the place until headless_audio_finish overwrites it with the real
    // length.
    wave_header(h, 0);
    std::fwrite(h, 1, sizeof h, s.out);
}

// Mixes from the last mixed frame up to the virtual clock. g_audio_mutex held.
void mix_to_clock() {
    HeadlessAudio& s = state();
    uint32_t now = headless_clock();
    // Unsigned subtraction follows the clock's wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
    uint32_t step = now - s.last_clock;
    s.last_clock = now;
    // A clock set back (or flung ahead by half its range) is not time played.
    if (step >= 0x80000000u) return;
    s.elapsed_ms += step;
    // Worked out from the total time, not added up step by step, so rounding never accumulates: 17
    // ms gives 749 frames and 34 ms gives 1499, so the second step holds 750.
    uint64_t target = s.elapsed_ms * HOST_AUDIO_RATE / 1000;
    // Nothing would be heard or kept, so the mixing is skipped. The position must still move, or
    // the next sound would be mixed from a time before it started.
    if (!s.capture && !s.out && !audio_any_playing()) {
        s.mixed = target;
        return;
    }
    int16_t chunk[1024 * HOST_AUDIO_CHANNELS];
    while (s.mixed < target) {
        uint32_t n = (uint32_t)std::min<uint64_t>(target - s.mixed, 1024);
        audio_mix(chunk, n);
        if (s.capture) s.captured.insert(s.captured.end(), chunk, chunk + n * HOST_AUDIO_CHANNELS);
        if (s.out) {
            uint8_t bytes[sizeof chunk];
            for (uint32_t i = 0; i < n * HOST_AUDIO_CHANNELS; ++i) put_u16(bytes + 2 * i, (uint16_t)chunk[i]);
            std::fwrite(bytes, 1, (size_t)n * HOST_AUDIO_CHANNELS * 2, s.out);
            s.out_frames += n;
        }
        s.mixed += n;
    }
}

void finish_at_exit() { headless_audio_finish(); }

}   // namespace

bool audio_backend_open() { return !state().fail_device; }
void audio_backend_close() {}
void audio_backend_catch_up() { mix_to_clock(); }
bool audio_backend_refuse_cooperative_level() { return state().fail_level; }

bool audio_backend_refuse_buffer() {
    HeadlessAudio& s = state();
    if (s.fail_buffer_at == 0) return false;
    // Counts down once per buffer asked for: set to 2, the first passes and the second is refused.
    // It then rests at 0, which means no fault.
    return --s.fail_buffer_at == 0;
}

void headless_audio_reset() {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    HeadlessAudio& s = state();
    s.fail_device = false;
    s.fail_level = false;
    s.fail_buffer_at = 0;
    s.last_clock = headless_clock();
    s.elapsed_ms = 0;
    s.mixed = 0;
    s.capture = false;
    s.captured.clear();
    // Reopening truncates the file, so it holds only sound from after the reset.
    if (s.out) open_out();
}

void headless_audio_fail_device(bool fail) { state().fail_device = fail; }
void headless_audio_fail_cooperative_level(bool fail) { state().fail_level = fail; }
void headless_audio_fail_buffer_at(uint32_t nth) { state().fail_buffer_at = nth; }
void headless_audio_lose_buffers() { audio_lose_all_buffers(); }

void headless_audio_capture(bool on) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    // Time up to now is mixed under the old setting, so capture first switched on at 100 ms keeps
    // none of the 4,410 frames before it.
    mix_to_clock();
    state().capture = on;
}

const std::vector<int16_t>& headless_audio_captured() {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    mix_to_clock();
    // The reference is to the live vector: later mixing can grow it and a reset empties it.
    return state().captured;
}

void headless_audio_out(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    HeadlessAudio& s = state();
    // Has to come before the file changes, so that s.mixed tells how much silence the new file
    // needs.
    mix_to_clock();
    s.out_path = path;
    open_out();
    // Whatever came before the file was arranged is silence in it.
    if (s.out && s.mixed > 0) {
        uint8_t zero[4096] = {};
        uint64_t bytes = s.mixed * HOST_AUDIO_CHANNELS * 2;
        // At 100 ms the silence is 17,640 bytes: four full blocks and one of 1,256.
        while (bytes > 0) {
            size_t n = (size_t)std::min<uint64_t>(bytes, sizeof zero);
            std::fwrite(zero, 1, n, s.out);
            bytes -= n;
        }
        s.out_frames = s.mixed;
    }
    // One registration serves the whole process; a reset leaves this flag alone.
    if (!s.atexit_set) {
        s.atexit_set = true;
        std::atexit(finish_at_exit);
    }
}

void headless_audio_finish() {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    HeadlessAudio& s = state();
    // Null when no file was arranged or it is already complete, so the call at exit does nothing
    // after an explicit one.
    if (!s.out) return;
    // Adds the last frames to out_frames, so it must run before the header is made.
    mix_to_clock();
    uint8_t h[WAVE_HEADER_BYTES];
    wave_header(h, s.out_frames);
    bool ok = std::fseek(s.out, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, s.out) == sizeof h;
    // The close stands first in the expression so that it happens even when the header could not
    // be written.
    ok = std::fclose(s.out) == 0 && ok;
    if (!ok) std::fprintf(stderr, "audio out: cannot complete %s\n", s.out_path.c_str());
    s.out = nullptr;
    s.out_path.clear();
}
