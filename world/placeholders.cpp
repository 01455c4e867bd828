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
PLACEHOLDER void request_sound(int32_t, int32_t) {}
PLACEHOLDER void sound_clear_requests() {}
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

// Menus and title.
PLACEHOLDER Menu g_menu_pause = {};
PLACEHOLDER int32_t g_logo_width = 0;
PLACEHOLDER int32_t g_logo_height = 0;
PLACEHOLDER int32_t g_logo_step = 0;
PLACEHOLDER int32_t g_logo_wait = 0;
PLACEHOLDER RECT g_logo_src = {};
PLACEHOLDER RECT g_logo_dest = {};
PLACEHOLDER void menu_update(Menu*) {}
PLACEHOLDER void menu_draw(Menu*) {}
PLACEHOLDER void menu_init_items() {}
PLACEHOLDER void menu_init_menus() {}
PLACEHOLDER void title_update() {}
PLACEHOLDER void title_draw() {}
PLACEHOLDER void quit_confirm_update() {}
PLACEHOLDER void quit_confirm_draw() {}

// Stage flow: the fade goes straight into the stage and the intro straight into play.
PLACEHOLDER int32_t g_fade_alpha = 0;
PLACEHOLDER int32_t g_entry_score = 0;
PLACEHOLDER int32_t g_clear_banner_x = 0;
PLACEHOLDER int32_t g_clear_countdown = 0;
PLACEHOLDER void wipe_load_opening() {}
PLACEHOLDER void game_over_begin() { set_scene(SCENE_GAME_OVER); }
PLACEHOLDER void stage_clear_begin() {
    release_non_persistent_objects();
    set_scene(SCENE_STAGE_CLEAR);
}
PLACEHOLDER void fade_to_stage_update() { start_stage(g_play_mode); }
PLACEHOLDER void fade_to_stage_draw() {}
PLACEHOLDER void stage_intro_update() { set_scene(SCENE_PLAY); }
PLACEHOLDER void stage_intro_draw() { draw_objects(); }
PLACEHOLDER void stage_outro_update() {}
PLACEHOLDER void stage_outro_draw() {}
PLACEHOLDER void game_over_update() {}
PLACEHOLDER void game_over_draw() {}
PLACEHOLDER void fade_to_continue_update() {}
PLACEHOLDER void fade_to_continue_draw() {}
PLACEHOLDER void continue_update() {}
PLACEHOLDER void continue_draw() {}
PLACEHOLDER void stage_clear_update() {}
PLACEHOLDER void stage_clear_draw() {}

// Other screens.
PLACEHOLDER int32_t g_grid_row = 0;
PLACEHOLDER int32_t g_grid_column = 0;
PLACEHOLDER int32_t g_grid_code = 0;
PLACEHOLDER int32_t g_options_row = 0;
PLACEHOLDER int32_t g_key_config_row = 0;
PLACEHOLDER void stage_select_update() {}
PLACEHOLDER void stage_select_draw() {}
PLACEHOLDER void character_select_update() {}
PLACEHOLDER void character_select_draw() {}
PLACEHOLDER void turntable_init() {}
PLACEHOLDER void ending_update() {}
PLACEHOLDER void ending_draw() {}
PLACEHOLDER void ending_init() {}
PLACEHOLDER void ranking_update() {}
PLACEHOLDER int ranking_slide_in(RankingRow*) { return 0; }
PLACEHOLDER void ranking_draw() {}
PLACEHOLDER void name_entry_update() {}
PLACEHOLDER void name_entry_draw() {}
PLACEHOLDER void name_entry_reset() {}
PLACEHOLDER void options_update() {}
PLACEHOLDER void options_draw() {}
PLACEHOLDER void options_init_items() {}
PLACEHOLDER void key_config_update() {}
PLACEHOLDER void key_config_draw() {}
PLACEHOLDER void key_config_init_rows() {}
