// The play and pause scenes, and the starts of a game and of a stage.
#include "frontend/play.h"

#include "frontend/flow.h"
#include "frontend/menu.h"
#include "frontend/ranking.h"
#include "platform/draw2d.h"
#include "platform/keys.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"
#include "world/spawn.h"

void play_update() {
    clear_scroll_requests();
    if (g_logic_phase == 0) {
        poll_keys();
        // A recording is kept whichever way the stage ends; outside record
        // mode this writes nothing.
        if (g_player_hp <= 0) {
            write_replay_file();
            game_over_begin();
            return;
        }
        if (g_stage_cleared == 1) {
            write_replay_file();
            stage_clear_begin();
            return;
        }
        update_objects();
        switch_scene_on_pause_key(SCENE_PAUSE);
    }
    g_logic_phase = 1 - g_logic_phase;
}

void play_draw() { draw_objects(); }

void pause_update() {
    poll_keys();
    clear_scroll_requests();
    menu_update(&g_menu_pause);
    // Quitting has released the world: a Ctrl press in the same frame must not
    // resume play in it.
    if (g_scene != SCENE_TITLE) switch_scene_on_pause_key(SCENE_PLAY);
}

void pause_draw() {
    draw_objects();
    draw_sprite_centered(1025, 1994, 1264, 2045, 100, 1, 0xFFFFFFFFu, nullptr);
    menu_draw(&g_menu_pause);
}

void start_new_game() {
    g_fade_alpha = 0;
    reset_new_game();
    set_scene(SCENE_FADE_TO_STAGE);
}

void start_stage(int32_t mode) {
    g_play_mode = mode;
    reset_stage_state();
    if (load_map()) {
        spawn_view();
        wipe_load_opening();
        set_scene(SCENE_STAGE_INTRO);
    } else {
        g_stage = 1;
        g_score = 0;
        set_scene(SCENE_TITLE);
    }
}

void reset_new_game() {
    g_score = 0;
    g_hi_score = g_ranking[0].entry.score;
    g_player_hp_max = PLAYER_HP_MAX;
    g_player_hp = PLAYER_HP_MAX;
    g_special_stock = SPECIAL_STOCK_START;
}
