// Between the shared sound device (host/audio.cpp) and its two back ends.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "host/audio.h"
#include "host/unset_allocator.h"

// Guards the state of every buffer. The back end holds it while it mixes.
extern std::mutex g_audio_mutex;

// Mixes `frames` interleaved stereo frames of every playing buffer into out,
// in the order the buffers were made, with clipping, and moves their play
// cursors on. The caller holds g_audio_mutex.
void audio_mix(int16_t* out, uint32_t frames);

// Converted samples: a resize leaves them unset, for the conversion writes each.
using AudioSamples = std::vector<int16_t, UnsetAllocator<int16_t>>;

// A sound's whole frames, converted to the output's 44,100 Hz 16-bit samples;
// a mono sound stays mono (the mixer sends it to both sides). Every sample of
// *out is written.
void audio_convert(const HostWaveFormat& format, const uint8_t* data, uint32_t bytes, AudioSamples* out);

// Whether any buffer is playing. The caller holds g_audio_mutex.
bool audio_any_playing();

// Marks every buffer lost and stops it, as when another program takes the
// device away.
void audio_lose_all_buffers();

// Provided by each back end.
bool audio_backend_open();    // when the first device is made; false: no output device
void audio_backend_close();   // when the last device is released
// Before any change of a buffer's state, with g_audio_mutex held: the headless
// back end mixes up to the present virtual time here.
void audio_backend_catch_up();
bool audio_backend_refuse_cooperative_level();
bool audio_backend_refuse_buffer();   // asked once per buffer creation
