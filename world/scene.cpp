// The scene machine, the play and pause scenes, and the game-state resets.
#include "world/scene.h"

#include "frontend/flow.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "kinds/bosses/boss.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/draw2d.h"
#include "platform/floor3d.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/spawn.h"

// Index into both scene tables; set_scene stores it without a range check, so callers must pass a
// SCENE_ value.
int32_t g_scene = SCENE_IDLE;
SceneFn g_scene_update[SCENE_COUNT];
SceneFn g_scene_draw[SCENE_COUNT];
// Alternates between 0 and 1 in play_update; game logic runs only on the calls that find 0.
int32_t g_logic_phase = 0;
int32_t g_stage_cleared = 0;
int32_t g_play_mode = PLAY_MODE_LIVE;
int32_t g_stage = 1;
int32_t g_character = 0;

void set_scene(int32_t scene) { g_scene = scene; }

void idle_scene() {}

// Position in each list is the SCENE_ value: play_update is entry 4 because SCENE_PLAY is 4. A new
// scene must go at the same place in the enum and in both lists; one left out shifts the later
// entries and leaves a null pointer at the end.
void register_scenes() {
    const SceneFn updates[SCENE_COUNT] = {
        idle_scene,
        title_update,
        fade_to_stage_update,
        stage_intro_update,
        play_update,
        pause_update,
        character_select_update,
        stage_outro_update,
        ending_update,
        quit_confirm_update,
        name_entry_update,
        ranking_update,
        game_over_update,
        fade_to_continue_update,
        continue_update,
        key_config_update,
        stage_select_update,
        options_update,
        stage_clear_update,
    };
    const SceneFn draws[SCENE_COUNT] = {
        idle_scene,
        title_draw,
        fade_to_stage_draw,
        stage_intro_draw,
        play_draw,
        pause_draw,
        character_select_draw,
        stage_outro_draw,
        ending_draw,
        quit_confirm_draw,
        name_entry_draw,
        ranking_draw,
        game_over_draw,
        fade_to_continue_draw,
        continue_draw,
        key_config_draw,
        stage_select_draw,
        options_draw,
        stage_clear_draw,
    };
    for (int32_t i = 0; i < SCENE_COUNT; ++i) {
        g_scene_update[i] = updates[i];
        g_scene_draw[i] = draws[i];
    }
}

// Serves both directions: play passes SCENE_PAUSE and pause passes SCENE_PLAY. It relies on the
// caller having run poll_keys in the same update.
void switch_scene_on_pause_key(int32_t scene) {
    if (key_pressed(KEY_CONTROL)) {
        stop_sound_effects();
        request_sound(SOUND_PAUSE, SOUND_MODE_RESTART);
        set_scene(scene);
    }
}

// Runs the stage at half the call rate: the first call does logic and sets the phase to 1, the
// second only flips it back to 0. Scroll requests are cleared on both, so those of a logic call do
// not last into the next call.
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
        // Tested after the player's death, so when both happen in one tick the result is game
        // over.
        if (g_stage_cleared == 1) {
            write_replay_file();
            stage_clear_begin();
            return;
        }
        update_objects();
        // Checked after the objects have moved, so a pause always follows a complete tick. The
        // phase still flips below, which means the first call after resuming does no logic.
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

// Draws the world without updating it, then the pause image and menu on top, so the order of the
// three calls matters.
void pause_draw() {
    draw_objects();
    draw_sprite_centered(1025, 1994, 1264, 2045, 100, 1, 0xFFFFFFFFu, nullptr);
    menu_draw(&g_menu_pause);
}

// The state reset nulls pointers such as g_archive, so it must come before start-up; run
// afterwards, it would drop whatever start-up had stored in them.
void init_game(HostWindow window) {
    init_game_state();
    app_startup(window);
}

void init_game_state() {
    set_scene(SCENE_IDLE);
    g_logo_width = g_logo_height = g_logo_step = g_logo_wait = 0;
    g_logo_src = RECT{0, 0, 0, 0};
    g_logo_dest = RECT{0, 0, 0, 0};
    g_logo_width = 631;
    g_logo_height = 68;
    g_grid_row = g_grid_column = g_grid_code = g_options_row = g_key_config_row = 0;
    g_stage = 1;
    g_map_height = g_map_width = g_scroll_y = g_scroll_x = 0;
    g_entry_score = g_score = g_hi_score = 0;
    g_hud_tick = 0;   // a fresh program's value; nothing else resets it
    reset_boss_cycles();
    g_play_mode = PLAY_MODE_LIVE;
    g_input_cursor = 0;
    g_spawn_layer = nullptr;
    g_tile_layer = nullptr;
    g_input_record = nullptr;
    g_random_table = nullptr;
    g_archive = nullptr;
    g_clear_banner_x = 768;
    g_clear_countdown = 200;
    load_options();
    options_init_items();
    clear_platform_pointers();
    register_scenes();
    reset_stage_state();
    init_keys();
    menu_init_items();
    turntable_init();
    menu_init_menus();
    key_config_init_rows();
    // Spawning calls straight through this table, so it must be filled before start_stage can
    // reach spawn_view.
    register_spawn_table();
    ranking_init();
    name_entry_reset();
    ending_init();
}

// Returns the per-stage state to its start; g_player_hp and g_score are left alone. Phase 0 makes
// the first play_update a logic call. The input and random cursors rewind together, since recorded
// input can only repeat a run if the random values start from the same place.
void reset_stage_state() {
    g_logic_phase = 0;
    g_stage_cleared = 0;
    g_input_cursor = 0;
    g_invincible_timer = 0;
    g_double_jump_ready = 1;
    g_random_cursor = 0;
    clear_scroll_requests();
    set_floor_view(0.0f, 0.0f, -10.0f, 0.0f, 1024.0f);
}

// Only starts the fade; the map is loaded later, when start_stage runs.
void start_new_game() {
    g_fade_alpha = 0;
    reset_new_game();
    set_scene(SCENE_FADE_TO_STAGE);
}

// Order matters: the reset comes first, then load_map, and only then spawn_view, which reads the
// spawn layer, the map width and the scroll position. If the map fails to load, the stage and
// score go back to 1 and 0 and the title is shown.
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

// Raises a flag instead of switching scene, so the current update pass can finish; play_update
// acts on it at its next logic call.
void set_stage_cleared() { g_stage_cleared = 1; }
