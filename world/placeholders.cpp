// Stand-ins for parts of the game not built yet. Each is a weak definition, so
// the real one replaces it as soon as its file exists; delete an entry here
// when you build it.
#include "frontend/flow.h"
#include "frontend/menu.h"
#include "frontend/ranking.h"
#include "frontend/screens.h"
#include "platform/draw2d.h"
#include "platform/floor3d.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/effects.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"
#include "world/spawn.h"

#define PLACEHOLDER __attribute__((weak))

// Sound.
PLACEHOLDER int sound_init(HostWindow) { return 1; }
PLACEHOLDER void sound_release() {}
PLACEHOLDER int32_t g_sound_requests[SOUND_COUNT] = {};
PLACEHOLDER int32_t g_sound_params[SOUND_COUNT] = {};
PLACEHOLDER void request_sound(int32_t number, int32_t mode) {
    g_sound_requests[number] = 1;
    g_sound_params[number] = mode;
}
PLACEHOLDER void sound_clear_requests() {
    for (int32_t s = 0; s < SOUND_COUNT; ++s) g_sound_requests[s] = g_sound_params[s] = 0;
}
PLACEHOLDER void sound_play_requests() {}
PLACEHOLDER void stop_sound_effects() {}
PLACEHOLDER void start_music() {}
PLACEHOLDER void stop_music() {}

// Map, spawning, camera, player, input, HUD.
// The partner figure's closing states.
PLACEHOLDER void warper_partner_fall(ActorBody*) {}
PLACEHOLDER void warper_partner_draw_plain(ActorBody*) {}
