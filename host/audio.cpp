// The sound device shared by both back ends: buffers, their conversion to the
// output format, and the mixer.
#include "host/audio.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "host/audio_device.h"

// Keeps lists of live devices and buffers, converts each buffer's PCM bytes to 16-bit samples at
// the output rate, and adds the playing buffers together. The game writes source bytes through a
// lock call, unlock converts the whole buffer and swaps the result in, and the mixer reads the
// converted samples alone. This mutex guards the lists and the playback state; audio_mix and
// audio_any_playing do not take it, so their caller must hold it. Handles are looked up in the
// lists before they are followed, so an unknown one is refused.
std::mutex g_audio_mutex;

struct HostSoundRec {
    uint32_t refs;
    // Zero until a cooperative level is set; buffer creation is refused while it is zero.
    uint32_t level;
};

struct HostSoundBufferRec {
    HostSoundRec* device;   // null once its device has gone
    uint32_t refs;
    HostWaveFormat format;
    uint32_t bytes;
    std::vector<uint8_t> data;   // as written through Lock and Unlock
    AudioSamples samples;        // data converted to the output rate, in its own channels (none: silence)
    uint32_t frames;             // output frames of the sound
    uint32_t position;           // next output frame to mix
    bool playing;
    bool looping;
    bool lost;
};

namespace {

constexpr uint32_t MIN_RATE = 100;
constexpr uint32_t MAX_RATE = 200000;
constexpr uint32_t MIX_CHUNK = 256;
constexpr uint64_t MAX_CONVERTED_BYTES = 64u << 20;   // over six minutes of stereo output

std::vector<HostSoundRec*> g_devices;
std::vector<HostSoundBufferRec*> g_buffers;   // live buffers in creation order

// Compares the pointer's value without following it, so a handle already released can be tested.
bool device_alive(HostSoundRec* sound) {
    return sound && std::find(g_devices.begin(), g_devices.end(), sound) != g_devices.end();
}

bool buffer_alive(HostSoundBufferRec* buffer) {
    return buffer && std::find(g_buffers.begin(), g_buffers.end(), buffer) != g_buffers.end();
}

// A trailing part of a frame is dropped: 7 bytes at 4 bytes a frame count as one frame.
uint32_t source_frames(const HostSoundBufferRec* b) { return b->bytes / b->format.block_align; }

// Output frames a source of `frames` frames at `rate` becomes, rounded up.
uint64_t output_frames_for(uint64_t frames, uint32_t rate) { return (frames * HOST_AUDIO_RATE + rate - 1) / rate; }

bool format_supported(const HostWaveFormat* f) {
    if (f->format_tag != HOST_WAVE_FORMAT_PCM) return false;
    if (f->channels != 1 && f->channels != 2) return false;
    if (f->bits_per_sample != 8 && f->bits_per_sample != 16) return false;
    if (f->samples_per_sec < MIN_RATE || f->samples_per_sec > MAX_RATE) return false;
    // 16-bit stereo must give 4, for example. Together with the rate limits this keeps the later
    // divisions by block_align and by the rate from dividing by zero.
    return f->block_align == f->channels * f->bits_per_sample / 8;
}

// Source frame i of channel c as a signed 16-bit sample; silence after the end.
int32_t source_sample(const HostWaveFormat& f, const uint8_t* data, uint32_t frames, uint32_t i, uint32_t c) {
    // The converter looks one frame ahead, so at the last frame it reads this zero instead of
    // bytes past the data.
    if (i >= frames) return 0;
    // Channel 1 of a mono sound reads channel 0, which lets the converter fetch two channels
    // without a test.
    const uint8_t* p = data + (size_t)i * f.block_align + (f.channels == 2 ? c : 0) * (f.bits_per_sample / 8);
    // 8-bit PCM is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (f.bits_per_sample == 8) return ((int32_t)p[0] - 128) * 256;
    // The low byte comes first, and the cast through 16 bits restores the sign: FF FF gives -1.
    return (int16_t)(uint16_t)(p[0] | p[1] << 8);
}

}   // namespace

// Output frame k lies at source frame k * rate / 44,100, kept as a whole frame
// and a remainder so that no error builds up along the sound. Between two
// source frames the output is the straight line joining them, rounded to the
// nearest value with halves away from zero. At 44,100, 22,050 and 11,025 Hz
// every source frame lands on an output frame unchanged.
namespace {

constexpr int64_t D = HOST_AUDIO_RATE;
inline int16_t round_div(int64_t v) { return (int16_t)(v >= 0 ? (v + D / 2) / D : -((-v + D / 2) / D)); }

// A rate that divides 44,100 (22,050 Hz, 11,025 Hz, ...): `step` output frames
// to each source frame, output frame j of them at remainder j * rate, so the
// same values as the general loop below with its stepping worked out ahead.
// As D = step * rate, (a * D + diff * j * rate) / D is (a * step + diff * j) / step:
// the same rounding of the same value, in small integers (kStep: step known
// ahead, 0 when it is not).
template <uint32_t kBits, uint32_t kChannels, uint32_t kStep>
void convert_whole_ratio(const uint8_t* data, uint32_t frames, uint32_t step, int16_t* dst) {
    constexpr uint32_t kAlign = kBits / 8 * kChannels;
    if (kStep) step = kStep;
    const int32_t half = (int32_t)step / 2;
    auto sample = [&](uint32_t i, uint32_t c) -> int32_t {
        const uint8_t* p = data + (size_t)i * kAlign + c * (kBits / 8);
        if (kBits == 8) return ((int32_t)p[0] - 128) * 256;
        return (int16_t)(uint16_t)(p[0] | p[1] << 8);
    };
    for (uint32_t at = 0; at < frames; ++at) {
        int32_t a[kChannels], diff[kChannels];
        for (uint32_t c = 0; c < kChannels; ++c) {
            a[c] = sample(at, c);
            diff[c] = (at + 1 < frames ? sample(at + 1, c) : 0) - a[c];   // silence after the end
            *dst++ = (int16_t)a[c];                                       // remainder 0: the source frame itself
        }
        for (uint32_t j = 1; j < step; ++j)
            for (uint32_t c = 0; c < kChannels; ++c) {
                const int32_t v = a[c] * (int32_t)step + diff[c] * (int32_t)j;   // halves away from zero
                *dst++ = (int16_t)(v >= 0 ? (v + half) / (int32_t)step : -((-v + half) / (int32_t)step));
            }
    }
}

template <uint32_t kBits, uint32_t kChannels>
void convert_whole_ratio(const uint8_t* data, uint32_t frames, uint32_t step, int16_t* dst) {
    if (step == 2)
        convert_whole_ratio<kBits, kChannels, 2>(data, frames, step, dst);
    else
        convert_whole_ratio<kBits, kChannels, 0>(data, frames, step, dst);
}

}   // namespace

void audio_convert(const HostWaveFormat& f, const uint8_t* data, uint32_t bytes, AudioSamples* out) {
    const uint32_t frames = bytes / f.block_align;
    const uint64_t count = output_frames_for(frames, f.samples_per_sec);
    const bool stereo = f.channels == 2;
    out->resize((size_t)count * f.channels);
    if (HOST_AUDIO_RATE % f.samples_per_sec == 0) {
        const uint32_t step = HOST_AUDIO_RATE / f.samples_per_sec;
        if (f.bits_per_sample == 16)
            stereo ? convert_whole_ratio<16, 2>(data, frames, step, out->data())
                   : convert_whole_ratio<16, 1>(data, frames, step, out->data());
        else
            stereo ? convert_whole_ratio<8, 2>(data, frames, step, out->data())
                   : convert_whole_ratio<8, 1>(data, frames, step, out->data());
        return;
    }
    uint32_t at = 0, rest = 0;
    int64_t a[2] = {source_sample(f, data, frames, 0, 0), source_sample(f, data, frames, 0, 1)};
    int64_t b[2] = {source_sample(f, data, frames, 1, 0), source_sample(f, data, frames, 1, 1)};
    int16_t* dst = out->data();
    for (uint64_t k = 0; k < count; ++k) {
        *dst++ = round_div(a[0] * D + (b[0] - a[0]) * rest);
        if (stereo) *dst++ = round_div(a[1] * D + (b[1] - a[1]) * rest);
        rest += f.samples_per_sec;
        if (rest < D) continue;
        while (rest >= D) {
            rest -= (uint32_t)D;
            ++at;
        }
        for (uint32_t c = 0; c < 2; ++c) {
            a[c] = source_sample(f, data, frames, at, c);
            b[c] = source_sample(f, data, frames, at + 1, c);
        }
    }
}

namespace {

// The product is taken in 64 bits, and the result falls on a whole source frame. With 1,000 source
// frames of 16-bit mono held as 2,000 output frames, position 1,001 gives frame 500, byte 1,000.
uint32_t to_source_bytes(const HostSoundBufferRec* b, uint32_t position) {
    if (b->frames == 0) return 0;
    return (uint32_t)((uint64_t)position * source_frames(b) / b->frames) * b->format.block_align;
}

// The reverse of to_source_bytes, rounding the offset down to a whole source frame first. In the
// same buffer, byte 1,001 is in frame 500 and gives output frame 1,000.
uint32_t to_output_frames(const HostSoundBufferRec* b, uint32_t offset) {
    uint32_t src = source_frames(b);
    if (src == 0) return 0;
    return (uint32_t)((uint64_t)(offset / b->format.block_align) * b->frames / src);
}

void stop_and_rewind(HostSoundBufferRec* b) {
    b->playing = false;
    b->position = 0;
}

}   // namespace

void audio_mix(int16_t* out, uint32_t frames) {
    int32_t sum[MIX_CHUNK * HOST_AUDIO_CHANNELS];
    while (frames > 0) {
        uint32_t chunk = std::min(frames, MIX_CHUNK);
        std::fill(sum, sum + chunk * HOST_AUDIO_CHANNELS, 0);
        for (HostSoundBufferRec* b : g_buffers) {
            uint32_t done = 0;
            while (b->playing && done < chunk) {
                if (b->position >= b->frames) {
                    // The end: a looping buffer wraps, any other stops and rewinds.
                    if (b->looping && b->frames > 0) {
                        b->position = 0;
                    } else {
                        stop_and_rewind(b);
                        break;
                    }
                }
                uint32_t n = std::min(chunk - done, b->frames - b->position);
                int32_t* dst = sum + done * HOST_AUDIO_CHANNELS;
                if (b->samples.empty()) {
                    // Not written yet: silence.
                } else if (b->format.channels == 2) {
                    const int16_t* src = b->samples.data() + (size_t)b->position * 2;
                    for (uint32_t i = 0; i < n * 2; ++i) dst[i] += src[i];
                } else {
                    // A mono sound is kept mono and goes to both sides here.
                    const int16_t* src = b->samples.data() + b->position;
                    for (uint32_t i = 0; i < n; ++i) {
                        dst[2 * i] += src[i];
                        dst[2 * i + 1] += src[i];
                    }
                }
                b->position += n;
                done += n;
                if (b->position >= b->frames && !b->looping) stop_and_rewind(b);
            }
        }
        for (uint32_t i = 0; i < chunk * HOST_AUDIO_CHANNELS; ++i) {
            out[i] = (int16_t)std::clamp(sum[i], -32768, 32767);
        }
        out += chunk * HOST_AUDIO_CHANNELS;
        frames -= chunk;
    }
}

bool audio_any_playing() {
    return std::any_of(g_buffers.begin(), g_buffers.end(), [](const HostSoundBufferRec* b) { return b->playing; });
}

// Positions are left alone, but playing is cleared, so the mixer passes these buffers over.
void audio_lose_all_buffers() {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    audio_backend_catch_up();
    for (HostSoundBufferRec* b : g_buffers) {
        b->lost = true;
        b->playing = false;
    }
}

int32_t host_sound_create(HostSound* out) {
    if (!out) return HOST_SOUND_ERR_INVALID_PARAM;
    *out = nullptr;
    bool first;
    {
        std::lock_guard<std::mutex> lock(g_audio_mutex);
        first = g_devices.empty();
    }
    // Opened outside the lock: the output's own thread takes it to mix.
    if (first && !audio_backend_open()) return HOST_SOUND_ERR_NO_DRIVER;
    // Starts with one reference, owned by the caller, and no cooperative level.
    HostSoundRec* sound = new (std::nothrow) HostSoundRec{1, 0};
    if (!sound) {
        // The output is closed again only if this call opened it; otherwise other devices still
        // use it.
        if (first) audio_backend_close();
        return HOST_SOUND_ERR_OUT_OF_MEMORY;
    }
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    g_devices.push_back(sound);
    *out = sound;
    return HOST_SOUND_OK;
}

int32_t host_sound_set_cooperative_level(HostSound sound, HostWindow, uint32_t level) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!device_alive(sound) || level < 1 || level > 4) return HOST_SOUND_ERR_INVALID_PARAM;
    if (audio_backend_refuse_cooperative_level()) return HOST_SOUND_ERR_INVALID_PARAM;
    sound->level = level;
    return HOST_SOUND_OK;
}

int32_t host_sound_query_interface(HostSound sound, HostSoundInterface iid, HostSound* out) {
    if (!out) return HOST_SOUND_ERR_INVALID_PARAM;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!device_alive(sound)) return HOST_SOUND_ERR_INVALID_PARAM;
    // Both accepted identifiers give the same record with one more reference, which needs a
    // release of its own.
    if (iid != HOST_SOUND_IID_SOUND && iid != HOST_SOUND_IID_SOUND8) return HOST_SOUND_ERR_NO_INTERFACE;
    ++sound->refs;
    *out = sound;
    return HOST_SOUND_OK;
}

uint32_t host_sound_release(HostSound sound) {
    bool last;
    {
        std::lock_guard<std::mutex> lock(g_audio_mutex);
        if (!device_alive(sound)) return 0;
        // Returns the references still held; the device goes when the count reaches zero.
        if (--sound->refs > 0) return sound->refs;
        audio_backend_catch_up();
        // Buffers outlive their device only as silent shells until released.
        for (HostSoundBufferRec* b : g_buffers) {
            if (b->device == sound) {
                // A null device makes play fail, while the buffer stays in the list so that its
                // owner can still release it.
                b->device = nullptr;
                b->playing = false;
            }
        }
        g_devices.erase(std::find(g_devices.begin(), g_devices.end(), sound));
        delete sound;
        last = g_devices.empty();
    }
    // Closed with the lock released, as for opening, because the output's thread takes the same
    // lock.
    if (last) audio_backend_close();
    return 0;
}

int32_t host_sound_create_buffer(HostSound sound, const HostSoundBufferDesc* desc, HostSoundBuffer* out) {
    if (!out) return HOST_SOUND_ERR_INVALID_PARAM;
    *out = nullptr;
    if (!desc || desc->size != sizeof(HostSoundBufferDesc) || !desc->format) return HOST_SOUND_ERR_INVALID_PARAM;
    if (desc->buffer_bytes < HOST_SOUND_BUFFER_MIN_BYTES || desc->buffer_bytes > HOST_SOUND_BUFFER_MAX_BYTES) {
        return HOST_SOUND_ERR_INVALID_PARAM;
    }
    const HostWaveFormat* f = desc->format;
    if (!format_supported(f)) return HOST_SOUND_ERR_BAD_FORMAT;
    // The converted sound is held whole; refuse one that would be unreasonably large.
    if (output_frames_for(desc->buffer_bytes / f->block_align, f->samples_per_sec) * f->channels * sizeof(int16_t) >
        MAX_CONVERTED_BYTES) {
        return HOST_SOUND_ERR_OUT_OF_MEMORY;
    }
    {
        std::lock_guard<std::mutex> lock(g_audio_mutex);
        if (!device_alive(sound) || sound->level == 0) return HOST_SOUND_ERR_INVALID_PARAM;
        if (audio_backend_refuse_buffer()) return HOST_SOUND_ERR_OUT_OF_MEMORY;
    }
    HostSoundBufferRec* b = new (std::nothrow) HostSoundBufferRec{};
    if (!b) return HOST_SOUND_ERR_OUT_OF_MEMORY;
    try {
        // Until the first unlock the buffer holds silence: no converted samples.
        b->data.assign(desc->buffer_bytes, 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return HOST_SOUND_ERR_OUT_OF_MEMORY;
    }
    b->device = sound;
    b->refs = 1;
    b->format = *f;
    b->bytes = desc->buffer_bytes;
    b->frames = (uint32_t)output_frames_for(desc->buffer_bytes / f->block_align, f->samples_per_sec);
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    try {
        g_buffers.push_back(b);
    } catch (const std::bad_alloc&) {
        delete b;
        return HOST_SOUND_ERR_OUT_OF_MEMORY;
    }
    *out = b;
    return HOST_SOUND_OK;
}

// Hands out pointers into data; the mutex is held only during the call, not until unlock. A range
// past the end wraps to the start: in a 1,000-byte buffer, 200 bytes from offset 900 become 100
// bytes at 900 and 100 at 0.
int32_t host_sound_buffer_lock(HostSoundBuffer buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* length1,
                               void** part2, uint32_t* length2, uint32_t) {
    if (part1) *part1 = nullptr;
    if (length1) *length1 = 0;
    if (part2) *part2 = nullptr;
    if (length2) *length2 = 0;
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!buffer_alive(buffer) || !part1 || !length1) return HOST_SOUND_ERR_INVALID_PARAM;
    if (buffer->lost) return HOST_SOUND_ERR_BUFFER_LOST;
    if (bytes == 0 || bytes > buffer->bytes || offset >= buffer->bytes) return HOST_SOUND_ERR_INVALID_PARAM;
    uint32_t first = std::min(bytes, buffer->bytes - offset);
    // The second pair of pointers is required only when the range wraps.
    if (first < bytes && (!part2 || !length2)) return HOST_SOUND_ERR_INVALID_PARAM;
    *part1 = buffer->data.data() + offset;
    *length1 = first;
    if (first < bytes) {
        *part2 = buffer->data.data();
        *length2 = bytes - first;
    }
    return HOST_SOUND_OK;
}

int32_t host_sound_buffer_unlock(HostSoundBuffer buffer, void* part1, uint32_t length1, void* part2, uint32_t length2) {
    HostWaveFormat format;
    const uint8_t* data;
    uint32_t bytes;
    {
        std::lock_guard<std::mutex> lock(g_audio_mutex);
        if (!buffer_alive(buffer)) return HOST_SOUND_ERR_INVALID_PARAM;
        const uint8_t* begin = buffer->data.data();
        const uint8_t* end = begin + buffer->bytes;
        auto inside = [&](void* p, uint32_t n) {
            const uint8_t* q = static_cast<const uint8_t*>(p);
            return n == 0 || (q >= begin && q <= end && n <= (uint32_t)(end - q));
        };
        if (!inside(part1, length1) || !inside(part2, length2)) return HOST_SOUND_ERR_INVALID_PARAM;
        format = buffer->format;
        data = begin;
        bytes = buffer->bytes;
    }
    // Only the game's thread writes the data, so it converts without the lock;
    // the mixer sees the new sound once it is swapped in.
    AudioSamples samples;
    try {
        audio_convert(format, data, bytes, &samples);
    } catch (const std::bad_alloc&) {
        return HOST_SOUND_ERR_OUT_OF_MEMORY;
    }
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    audio_backend_catch_up();
    buffer->samples.swap(samples);
    buffer->frames = (uint32_t)(buffer->samples.size() / format.channels);
    if (buffer->position > buffer->frames) buffer->position = 0;
    return HOST_SOUND_OK;
}

// Starts from the current position without rewinding, so it resumes a stopped sound. On a buffer
// already playing it changes just the looping flag.
int32_t host_sound_buffer_play(HostSoundBuffer buffer, uint32_t, uint32_t, uint32_t flags) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!buffer_alive(buffer) || !buffer->device) return HOST_SOUND_ERR_INVALID_PARAM;
    if (buffer->lost) return HOST_SOUND_ERR_BUFFER_LOST;
    audio_backend_catch_up();
    buffer->playing = true;
    buffer->looping = (flags & HOST_SOUND_PLAY_LOOPING) != 0;
    return HOST_SOUND_OK;
}

int32_t host_sound_buffer_stop(HostSoundBuffer buffer) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!buffer_alive(buffer)) return HOST_SOUND_ERR_INVALID_PARAM;
    audio_backend_catch_up();
    // The position is kept, so a later play goes on from here; a restart needs the position set to
    // 0 first.
    buffer->playing = false;
    return HOST_SOUND_OK;
}

int32_t host_sound_buffer_set_current_position(HostSoundBuffer buffer, uint32_t position) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!buffer_alive(buffer) || position >= buffer->bytes) return HOST_SOUND_ERR_INVALID_PARAM;
    audio_backend_catch_up();
    // Allowed during playback: the mixer continues from the new place.
    buffer->position = to_output_frames(buffer, position);
    return HOST_SOUND_OK;
}

int32_t host_sound_buffer_get_current_position(HostSoundBuffer buffer, uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!buffer_alive(buffer)) return HOST_SOUND_ERR_INVALID_PARAM;
    audio_backend_catch_up();
    // Both cursors report the next frame to be mixed, in source bytes, and either pointer may be
    // null.
    uint32_t at = to_source_bytes(buffer, buffer->position);
    if (play) *play = at;
    if (write) *write = at;
    return HOST_SOUND_OK;
}

int32_t host_sound_buffer_status(HostSoundBuffer buffer, uint32_t* status) {
    if (!status) return HOST_SOUND_ERR_INVALID_PARAM;
    *status = 0;
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    if (!buffer_alive(buffer)) return HOST_SOUND_ERR_INVALID_PARAM;
    audio_backend_catch_up();
    if (buffer->playing) *status |= HOST_SOUND_STATUS_PLAYING;
    // Looping is reported only during playback, although the flag itself outlasts a stop.
    if (buffer->playing && buffer->looping) *status |= HOST_SOUND_STATUS_LOOPING;
    if (buffer->lost) *status |= HOST_SOUND_STATUS_LOST;
    return HOST_SOUND_OK;
}

uint32_t host_sound_buffer_release(HostSoundBuffer buffer) {
    HostSoundBufferRec* dead = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_audio_mutex);
        if (!buffer_alive(buffer)) return 0;
        if (--buffer->refs > 0) return buffer->refs;
        audio_backend_catch_up();
        // Taken off the list under the lock, so the mixer can no longer reach it, then deleted
        // outside so that freeing its data does not delay mixing.
        g_buffers.erase(std::find(g_buffers.begin(), g_buffers.end(), buffer));
        dead = buffer;
    }
    delete dead;
    return 0;
}
