// The game's sounds: one static buffer per archive wave, effects started at
// the end of the update that asked for them, and the looping music.
#include "platform/sound.h"

#include <cstring>

#include "platform/archive.h"
#include "platform/keys.h"

// Turns archive waves into sound buffers and plays them. sound_init opens the device and loads a
// buffer for each slot. During an update request_sound only marks a slot; sound_play_requests
// later starts the marked ones, and sound_clear_requests has to empty the table before the next
// round. Music uses the last slot and is started and stopped directly. A null buffer slot is
// skipped when playing, stopping and releasing.
HostSound g_dsound8 = nullptr;
HostSound g_dsound = nullptr;
HostSoundBuffer g_sound_buffers[SOUND_COUNT];
int32_t g_sound_requests[SOUND_COUNT];
int32_t g_sound_params[SOUND_COUNT];

namespace {

// Assembles a little-endian value byte by byte, so the pointer needs no alignment. Bytes 24 08 00
// 00 in hex give 2084.
uint32_t read_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

bool is_id(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// A buffer that is lost is rebuilt from its archive entry.
int rebuild(int32_t s) {
    // Overwrites the slot, so the caller must have released the old buffer first.
    uint32_t size = 0;
    const uint8_t* wave = archive_entry(ARCHIVE_FIRST_SOUND + s, &size);
    return sound_create_buffer(wave, size, &g_sound_buffers[s]);
}

}   // namespace

// Returns 0 at the first failing step and leaves what was already made in the globals, where
// sound_release can find it.
int sound_init(HostWindow window) {
    if (host_sound_create(&g_dsound8) < 0) return 0;
    if (host_sound_set_cooperative_level(g_dsound8, window, HOST_SOUND_PRIORITY) < 0) return 0;
    if (host_sound_query_interface(g_dsound8, HOST_SOUND_IID_SOUND, &g_dsound) != HOST_SOUND_OK) return 0;
    return sound_load_buffers();
}

int sound_load_buffers() {
    for (int32_t s = 0; s < SOUND_COUNT; ++s) {
        uint32_t size = 0;
        const uint8_t* wave = archive_entry(ARCHIVE_FIRST_SOUND + s, &size);
        if (!sound_create_buffer(wave, size, &g_sound_buffers[s])) return 0;
    }
    return 1;
}

// The wave is outside input: every chunk must lie inside both the RIFF size and
// the bytes we were given, and the format must be one a buffer can hold.
int sound_create_buffer(const uint8_t* wave, uint32_t size, HostSoundBuffer* out) {
    if (!wave || size < 12) return 0;
    if (!is_id(wave, "RIFF") || !is_id(wave + 8, "WAVE")) return 0;
    // The RIFF size field leaves out its own 8-byte header, so a field of 36 means the content
    // ends at offset 44. The 64-bit sum cannot wrap for a huge field.
    uint64_t end = 8 + (uint64_t)read_u32(wave + 4);
    if (end > size) return 0;
    const uint8_t* format = nullptr;
    uint32_t format_size = 0;
    const uint8_t* data = nullptr;
    uint32_t data_size = 0;
    // Chunks start after the 12 bytes of "RIFF", size and "WAVE".
    uint64_t p = 12;
    bool complete = false;
    while (p < end) {
        if (p + 8 > end) return 0;
        const uint8_t* id = wave + p;
        uint32_t chunk = read_u32(wave + p + 4);
        p += 8;
        if (p + chunk > end) return 0;
        // The first format chunk wins, while an empty data chunk can be replaced by a later one.
        if (is_id(id, "fmt ") && !format) {
            if (chunk < 14) return 0;
            format = wave + p;
            format_size = chunk;
        } else if (is_id(id, "data") && (!data || data_size == 0)) {
            data = wave + p;
            data_size = chunk;
        }
        if (format && data && data_size != 0) {
            complete = true;
            break;
        }
        // Chunks are padded to an even length, so one of 15 bytes moves the offset by 16.
        p += chunk + (chunk & 1);
    }
    if (!complete || p >= end) return 0;

    // A short format chunk leaves the fields it does not reach at zero.
    HostWaveFormat wave_format{};
    // Copies no more than the structure holds; extra bytes of a longer format chunk are ignored.
    std::memcpy(&wave_format, format, format_size < sizeof wave_format ? format_size : sizeof wave_format);
    if (wave_format.format_tag != HOST_WAVE_FORMAT_PCM || wave_format.channels == 0 ||
        wave_format.samples_per_sec == 0 || wave_format.bits_per_sample == 0) {
        return 0;
    }

    HostSoundBufferDesc desc{};
    desc.size = sizeof desc;
    desc.flags = SOUND_BUFFER_FLAGS;
    desc.buffer_bytes = data_size;
    desc.reserved = 0;
    desc.format = &wave_format;
    if (host_sound_create_buffer(g_dsound, &desc, out) != HOST_SOUND_OK) return 0;

    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t length1 = 0;
    uint32_t length2 = 0;
    // If the lock fails, the new buffer is still in *out, so the caller has to release it.
    if (host_sound_buffer_lock(*out, 0, data_size, &part1, &length1, &part2, &length2, 0) != HOST_SOUND_OK) {
        return 0;
    }
    // A lock can return the range in two pieces when it wraps round the buffer's end, so the
    // second piece continues from where the first stopped.
    std::memcpy(part1, data, length1);
    if (length2 != 0) std::memcpy(part2, data + length1, length2);
    host_sound_buffer_unlock(*out, part1, length1, part2, length2);
    return 1;
}

// Buffers go before the device that made them. Both device pointers are released because the
// queried interface holds its own reference.
void sound_release() {
    for (int32_t s = 0; s < SOUND_COUNT; ++s) {
        if (g_sound_buffers[s]) {
            host_sound_buffer_release(g_sound_buffers[s]);
            g_sound_buffers[s] = nullptr;
        }
    }
    if (g_dsound) {
        host_sound_release(g_dsound);
        g_dsound = nullptr;
    }
    if (g_dsound8) {
        host_sound_release(g_dsound8);
        g_dsound8 = nullptr;
    }
}

void sound_clear_pointers() {
    g_dsound8 = nullptr;
    g_dsound = nullptr;
    for (int32_t s = 0; s < SOUND_COUNT; ++s) g_sound_buffers[s] = nullptr;
}

// number must lie in 0 to SOUND_COUNT - 1, as nothing checks it. Several requests for one sound in
// the same update start it once, with the last mode given.
void request_sound(int32_t number, int32_t mode) {
    g_sound_requests[number] = 1;
    g_sound_params[number] = mode;
}

void sound_clear_requests() {
    for (int32_t s = 0; s < SOUND_COUNT; ++s) {
        g_sound_requests[s] = 0;
        g_sound_params[s] = 0;
    }
}

// Leaves the marks in place, so without sound_clear_requests the same sounds would start again on
// the next call.
void sound_play_requests() {
    for (int32_t s = 0; s < SOUND_COUNT; ++s) {
        if (g_sound_requests[s] == 1) sound_play(s, g_sound_params[s]);
    }
}

void sound_play(int32_t number, int32_t mode) {
    if (g_opt_sound == 0 || !g_dsound8 || !g_sound_buffers[number]) return;
    HostSoundBuffer buffer = g_sound_buffers[number];
    // Restart cuts off a sound still playing and begins again at its first sample. In other modes
    // a playing buffer simply carries on.
    if (mode == SOUND_MODE_RESTART) {
        host_sound_buffer_stop(buffer);
        host_sound_buffer_set_current_position(buffer, 0);
    }
    if (host_sound_buffer_play(buffer, 0, 0, 0) == HOST_SOUND_ERR_BUFFER_LOST) {
        // Rebuilt now, heard from the next request on.
        host_sound_buffer_release(buffer);
        g_sound_buffers[number] = nullptr;
        // A rebuild can fail after creating the buffer but before filling it. Dropping that buffer
        // leaves the slot null, and later calls for this sound return early.
        if (!rebuild(number) && g_sound_buffers[number]) {
            host_sound_buffer_release(g_sound_buffers[number]);
            g_sound_buffers[number] = nullptr;
        }
    }
}

void stop_sound_effects() {
    if (g_opt_sound == 0) return;
    sound_clear_requests();
    if (!g_dsound8) return;
    // Covers the slots below SOUND_MUSIC, so the music plays on; this depends on SOUND_MUSIC
    // following all the effects in the enum.
    for (int32_t s = 0; s < SOUND_MUSIC; ++s) {
        if (g_sound_buffers[s]) {
            host_sound_buffer_stop(g_sound_buffers[s]);
            host_sound_buffer_set_current_position(g_sound_buffers[s], 0);
        }
    }
}

void start_music() {
    if (g_opt_music == 0 || !g_dsound8 || !g_sound_buffers[SOUND_MUSIC]) return;
    HostSoundBuffer music = g_sound_buffers[SOUND_MUSIC];
    host_sound_buffer_stop(music);
    host_sound_buffer_set_current_position(music, 0);
    host_sound_buffer_play(music, 0, 0, HOST_SOUND_PLAY_LOOPING);
}

// Does not look at g_opt_music, so music already playing can still be stopped once the option is
// off.
void stop_music() {
    if (!g_dsound8 || !g_sound_buffers[SOUND_MUSIC]) return;
    host_sound_buffer_stop(g_sound_buffers[SOUND_MUSIC]);
    host_sound_buffer_set_current_position(g_sound_buffers[SOUND_MUSIC], 0);
}
