// The sound device: static buffers of PCM sound, each started once or looping,
// stopped and rewound, mixed into one 44,100 Hz 16-bit stereo output. The SDL
// back end plays the mix through the speakers; the headless one mixes into
// memory at the game's virtual time (host/headless_audio.h).
//
// Calls return HOST_SOUND_OK (0) on success and a negative result on failure,
// in the manner of the COM interfaces the game was written against.
#pragma once

#include <cstdint>
#include "host/host.h"

enum : int32_t {
    HOST_SOUND_OK = 0,
    HOST_SOUND_ERR_NO_INTERFACE = (int32_t)0x80004002,
    HOST_SOUND_ERR_OUT_OF_MEMORY = (int32_t)0x8007000E,
    HOST_SOUND_ERR_INVALID_PARAM = (int32_t)0x80070057,
    HOST_SOUND_ERR_BAD_FORMAT = (int32_t)0x88780064,
    HOST_SOUND_ERR_NO_DRIVER = (int32_t)0x88780078,
    HOST_SOUND_ERR_BUFFER_LOST = (int32_t)0x88780096,
};

// Cooperative levels.
enum : uint32_t { HOST_SOUND_NORMAL = 1, HOST_SOUND_PRIORITY = 2 };

// Interfaces a device can be asked for; both name the same device.
enum HostSoundInterface : uint32_t { HOST_SOUND_IID_SOUND, HOST_SOUND_IID_SOUND8 };

// Buffer description flags. Only the static kind is made; the others are
// accepted because the game asks for them.
enum : uint32_t {
    HOST_SOUND_BUFFER_STATIC = 0x00002,
    HOST_SOUND_BUFFER_GLOBAL_FOCUS = 0x08000,
    HOST_SOUND_BUFFER_GET_CURRENT_POSITION2 = 0x10000,
    HOST_SOUND_BUFFER_LOC_DEFER = 0x40000,
};

// Play flags, and the status bits of host_sound_buffer_status.
enum : uint32_t { HOST_SOUND_PLAY_LOOPING = 0x1 };
enum : uint32_t { HOST_SOUND_STATUS_PLAYING = 0x1, HOST_SOUND_STATUS_LOST = 0x2, HOST_SOUND_STATUS_LOOPING = 0x4 };

constexpr uint16_t HOST_WAVE_FORMAT_PCM = 1;
constexpr uint32_t HOST_SOUND_BUFFER_MIN_BYTES = 4;
constexpr uint32_t HOST_SOUND_BUFFER_MAX_BYTES = 0x0FFFFFFF;

// The output every buffer is converted to.
constexpr uint32_t HOST_AUDIO_RATE = 44100;
constexpr uint32_t HOST_AUDIO_CHANNELS = 2;

// Laid out byte for byte like the format record at the start of a wave's "fmt " chunk.
#pragma pack(push, 2)
struct HostWaveFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};
#pragma pack(pop)
static_assert(sizeof(HostWaveFormat) == 18);

struct HostSoundBufferDesc {
    uint32_t size;   // sizeof(HostSoundBufferDesc)
    uint32_t flags;
    uint32_t buffer_bytes;
    uint32_t reserved;
    const HostWaveFormat* format;
    uint8_t algorithm_3d[16];   // unused; zero
};

using HostSound = struct HostSoundRec*;
using HostSoundBuffer = struct HostSoundBufferRec*;

// The default output device. Fails with HOST_SOUND_ERR_NO_DRIVER when there is none.
int32_t host_sound_create(HostSound* out);
int32_t host_sound_set_cooperative_level(HostSound sound, HostWindow window, uint32_t level);
// Another reference to the same device.
int32_t host_sound_query_interface(HostSound sound, HostSoundInterface iid, HostSound* out);
// Drops one reference; returns the references left. The last one closes the output.
uint32_t host_sound_release(HostSound sound);

int32_t host_sound_create_buffer(HostSound sound, const HostSoundBufferDesc* desc, HostSoundBuffer* out);
// A static buffer is locked whole or in part; a range running past the end
// wraps into the second part.
int32_t host_sound_buffer_lock(HostSoundBuffer buffer, uint32_t offset, uint32_t bytes, void** part1, uint32_t* length1,
                               void** part2, uint32_t* length2, uint32_t flags);
// Writes back what was locked; the buffer's sound is converted here.
int32_t host_sound_buffer_unlock(HostSoundBuffer buffer, void* part1, uint32_t length1, void* part2, uint32_t length2);
// Starts the buffer at its current position. A buffer played once stops at its
// end and rewinds; playing one that is already playing only updates the flags.
int32_t host_sound_buffer_play(HostSoundBuffer buffer, uint32_t reserved, uint32_t priority, uint32_t flags);
int32_t host_sound_buffer_stop(HostSoundBuffer buffer);
// Positions are byte offsets into the buffer's own data.
int32_t host_sound_buffer_set_current_position(HostSoundBuffer buffer, uint32_t position);
int32_t host_sound_buffer_get_current_position(HostSoundBuffer buffer, uint32_t* play, uint32_t* write);
int32_t host_sound_buffer_status(HostSoundBuffer buffer, uint32_t* status);
uint32_t host_sound_buffer_release(HostSoundBuffer buffer);
