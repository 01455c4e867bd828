// Sound effects and music: 29 buffers from the archive, requests played at the
// end of each update.
#pragma once
#include <cstdint>
#include "host/host.h"

enum : int32_t {
    SOUND_GEM = 0, SOUND_HEAL, SOUND_BULLET_BURST, SOUND_RUMBLE, SOUND_ATTACK, SOUND_ORB_ARRIVE,
    SOUND_LATCH, SOUND_BLOCK_BREAK, SOUND_IMPACT, SOUND_ORB_HIT, SOUND_EXPLOSION, SOUND_HURT_CHAR0,
    SOUND_FANFARE, SOUND_GAME_OVER, SOUND_BOSS_CRY, SOUND_PILLAR_LAND, SOUND_CURSOR, SOUND_PAUSE,
    SOUND_HURT_CHAR1, SOUND_BOSS_HIT, SOUND_RISE, SOUND_DROP_AWAY, SOUND_WARP, SOUND_BOSS_DEATH,
    SOUND_BOSS_ACTION, SOUND_WARPER_HIT, SOUND_SPECIAL_CHAR0, SOUND_SPECIAL_CHAR1, SOUND_MUSIC,
    SOUND_COUNT
};
enum : int32_t { SOUND_MODE_RESTART = 0, SOUND_MODE_CONTINUE = 255 };

extern int32_t g_sound_requests[SOUND_COUNT];   // 1: start at the end of this update
extern int32_t g_sound_params[SOUND_COUNT];     // the mode of this update's request

int sound_init(HostWindow window);
void sound_release();
void request_sound(int32_t number, int32_t mode);
void sound_clear_requests();
void sound_play_requests();
void stop_sound_effects();
void start_music();
void stop_music();
