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
// Player stand-in: a still body in its normal state, enough for the stage's
// edge spawning and for kinds that look for the player.
PLACEHOLDER void player_normal(ActorBody*) {}
PLACEHOLDER void player_hit(ActorBody*) {}
PLACEHOLDER int player_init(GameObject* record, int32_t x, int32_t y) {
    record->update_priority = 1;
    record->draw_layer = 12;
    record->update = nullptr;
    record->draw = nullptr;
    ActorBody* body = object_body<ActorBody>(record);
    *body = ActorBody{};
    body->alive = 1;
    body->x = x;
    body->y = y;
    body->fall_index = FALL_INDEX_FALL;
    body->self = body;
    body->vmax = 8.0;
    body->vmin = -8.0;
    body->w = 32;
    body->h = 64;
    body->facing = FACING_RIGHT;
    body->state_fn = player_normal;
    return 1;
}
PLACEHOLDER int companion_init(GameObject*, int32_t, int32_t) { return 0; }
PLACEHOLDER void spawn_companion(int32_t x, int32_t y, int32_t kind, int32_t cell) {
    spawn_object(x, y, kind, cell, companion_init);
}
PLACEHOLDER int32_t g_player_hp = 100;
PLACEHOLDER int32_t g_invincible_timer = 0;
PLACEHOLDER int32_t g_double_jump_ready = 1;
