// A sound entry of "data.dat": the RIFF chunk walk, the buffer made from it,
// and a little of its mix.
#include <mutex>

#include "host/audio.h"
#include "host/audio_device.h"
#include "host/headless.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        headless_reset();
        return host_sound_create(&g_dsound8) == HOST_SOUND_OK &&
               host_sound_set_cooperative_level(g_dsound8, nullptr, HOST_SOUND_PRIORITY) == HOST_SOUND_OK &&
               host_sound_query_interface(g_dsound8, HOST_SOUND_IID_SOUND, &g_dsound) == HOST_SOUND_OK;
    }();
    if (!ready) __builtin_trap();
    HostSoundBuffer buffer = nullptr;
    if (sound_create_buffer(data, static_cast<uint32_t>(size), &buffer)) {
        host_sound_buffer_play(buffer, 0, 0, 0);
        int16_t out[2 * 300];
        std::lock_guard<std::mutex> lock(g_audio_mutex);
        audio_mix(out, 300);
    }
    // A lock that failed still leaves the new buffer for the caller to release.
    if (buffer) host_sound_buffer_release(buffer);
    return 0;
}
