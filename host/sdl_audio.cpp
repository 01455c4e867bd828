// The SDL sound output: one audio device at the mix format, fed by SDL's audio
// thread from the shared mixer.
#include <SDL.h>

#include "host/audio.h"
#include "host/audio_device.h"

namespace {

SDL_AudioDeviceID g_output = 0;

void SDLCALL fill(void*, Uint8* stream, int len) {
    std::lock_guard<std::mutex> lock(g_audio_mutex);
    audio_mix(reinterpret_cast<int16_t*>(stream), (uint32_t)len / (HOST_AUDIO_CHANNELS * sizeof(int16_t)));
}

}   // namespace

bool audio_backend_open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = HOST_AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = HOST_AUDIO_CHANNELS;
    want.samples = 1024;
    want.callback = fill;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    g_output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_output == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(g_output, 0);
    return true;
}

void audio_backend_close() {
    if (g_output != 0) SDL_CloseAudioDevice(g_output);
    g_output = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void audio_backend_catch_up() {}
bool audio_backend_refuse_cooperative_level() { return false; }
bool audio_backend_refuse_buffer() { return false; }
