// Sound effects and music: 29 buffers from the archive, requests played at the
// end of each update.
#pragma once
#include <cstdint>
#include "host/audio.h"
#include "host/host.h"

enum : int32_t {
    SOUND_GEM = 0,
    SOUND_HEAL,
    SOUND_BULLET_BURST,
    SOUND_RUMBLE,
    SOUND_ATTACK,
    SOUND_ORB_ARRIVE,
    SOUND_LATCH,
    SOUND_BLOCK_BREAK,
    SOUND_IMPACT,
    SOUND_ORB_HIT,
    SOUND_EXPLOSION,
    SOUND_HURT_CHAR0,
    SOUND_FANFARE,
    SOUND_GAME_OVER,
    SOUND_BOSS_CRY,
    SOUND_PILLAR_LAND,
    SOUND_CURSOR,
    SOUND_PAUSE,
    SOUND_HURT_CHAR1,
    SOUND_BOSS_HIT,
    SOUND_RISE,
    SOUND_DROP_AWAY,
    SOUND_WARP,
    SOUND_BOSS_DEATH,
    SOUND_BOSS_ACTION,
    SOUND_WARPER_HIT,
    SOUND_SPECIAL_CHAR0,
    SOUND_SPECIAL_CHAR1,
    SOUND_MUSIC,
    SOUND_COUNT
};
enum : int32_t { SOUND_MODE_RESTART = 0, SOUND_MODE_CONTINUE = 255 };

// Buffer description flags for every sound.
constexpr uint32_t SOUND_BUFFER_FLAGS = HOST_SOUND_BUFFER_STATIC | HOST_SOUND_BUFFER_GLOBAL_FOCUS |
                                        HOST_SOUND_BUFFER_GET_CURRENT_POSITION2 | HOST_SOUND_BUFFER_LOC_DEFER;

extern HostSound g_dsound8;                            // null when absent: the test for whether sound is available
extern HostSound g_dsound;                             // the same device; it makes the buffers
extern HostSoundBuffer g_sound_buffers[SOUND_COUNT];   // slot s from archive entry s + 2
extern int32_t g_sound_requests[SOUND_COUNT];          // 1: start at the end of this update
extern int32_t g_sound_params[SOUND_COUNT];            // the mode of this update's request

int sound_init(HostWindow window);
int sound_load_buffers();
// wave: a RIFF/WAVE file of `size` bytes; nothing past them is read.
int sound_create_buffer(const uint8_t* wave, uint32_t size, HostSoundBuffer* out);
void sound_release();
// Nulls every sound pointer without releasing; before start-up.
void sound_clear_pointers();
void request_sound(int32_t number, int32_t mode);
void sound_clear_requests();
void sound_play_requests();
void sound_play(int32_t number, int32_t mode);
void stop_sound_effects();
void start_music();
void stop_music();
