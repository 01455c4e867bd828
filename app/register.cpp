// The registration unit: the scene and spawn tables, the program-start
// initialisation, and the game the shell runs.
#include "app/register.h"

#include "frontend/flow.h"
#include "frontend/menu.h"
#include "frontend/play.h"
#include "frontend/screens.h"
#include "kinds/ball_snake.h"
#include "kinds/bobber.h"
#include "kinds/bosses/boss.h"
#include "kinds/bosses/brute.h"
#include "kinds/bosses/gunner.h"
#include "kinds/bosses/partner.h"
#include "kinds/bosses/rings.h"
#include "kinds/bosses/tentacles.h"
#include "kinds/bosses/warper.h"
#include "kinds/flyer.h"
#include "kinds/hoppers.h"
#include "kinds/items.h"
#include "kinds/orb_arms.h"
#include "kinds/orb_cluster.h"
#include "kinds/orb_wheel.h"
#include "kinds/pillar.h"
#include "kinds/platforms.h"
#include "kinds/rail_snakes.h"
#include "kinds/swing_arm.h"
#include "kinds/walkers.h"
#include "kinds/wheel.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"
#include "world/spawn.h"

// Connects the scenes, object kinds and collision probes to the tables of function pointers they
// are called through, and puts the game's global state at its starting values. The shell gets all
// this as one structure, whose first entry, init_game, resets the state and fills the tables
// before it hands the window to app_startup. The scene tables are filled by position and the
// others by named or numbered slot, so a new scene and a new kind are added in different ways. The
// extern gives this const object external linkage, so that the shell can refer to it.
extern const AppGame g_app_game = {init_game, create_object_pool, destroy_object_pool, ranking_save};

// The position in each list is the scene's number, so both lists must follow the order of the
// scene constants. The compiler rejects a list that is too long, but one that is too short leaves
// null pointers at its end without an error.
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
    // Must stay in step with the list above: title_update and title_draw both sit at index 1,
    // play_update and play_draw at index 4. An entry added to only one list would pair every later
    // scene's update with another scene's drawing.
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

// Each line names its slot, so unlike in the scene lists the order here is free. A new kind needs
// its own line, since nothing here fills a slot that is left out.
void register_spawn_table() {
    g_spawn_table[KIND_NONE] = spawn_none;
    g_spawn_table[KIND_PLAYER] = spawn_player;
    g_spawn_table[KIND_SCAN_RIGHT] = spawn_scan_right;
    g_spawn_table[KIND_SCAN_LEFT] = spawn_scan_left;
    g_spawn_table[KIND_SCAN_DOWN] = spawn_scan_down;
    g_spawn_table[KIND_SCAN_UP] = spawn_scan_up;
    g_spawn_table[KIND_PATH_PLATFORM_LEFT] = spawn_path_platform_left;
    g_spawn_table[KIND_PATH_PLATFORM_UP] = spawn_path_platform_up;
    g_spawn_table[KIND_PLATFORM_SINKING] = spawn_platform_sinking;
    g_spawn_table[KIND_WALKER_FLOOR] = spawn_walker_floor;
    g_spawn_table[KIND_ORB_ARMS_UP] = spawn_orb_arms_up;
    g_spawn_table[KIND_ORB_ARMS_DOWN] = spawn_orb_arms_down;
    g_spawn_table[KIND_PLATFORM_WHEEL] = spawn_platform_wheel;
    g_spawn_table[KIND_HOPPER_A] = spawn_hopper_a;
    g_spawn_table[KIND_HOPPER_B] = spawn_hopper_b;
    g_spawn_table[KIND_ORB_WHEEL] = spawn_orb_wheel;
    g_spawn_table[KIND_HEAL_ITEM] = spawn_heal_item;
    g_spawn_table[KIND_SCORE_GEM] = spawn_score_gem;
    g_spawn_table[KIND_RAIL_SNAKE_RIGHT] = spawn_rail_snake_right;
    g_spawn_table[KIND_RAIL_SNAKE_LEFT] = spawn_rail_snake_left;
    g_spawn_table[KIND_RAIL_SNAKE_DOWN] = spawn_rail_snake_down;
    g_spawn_table[KIND_RAIL_SNAKE_UP] = spawn_rail_snake_up;
    g_spawn_table[KIND_WALKER_CEILING] = spawn_walker_ceiling;
    g_spawn_table[KIND_FLIPPER_CEILING] = spawn_flipper_ceiling;
    g_spawn_table[KIND_FLIPPER_FLOOR] = spawn_flipper_floor;
    g_spawn_table[KIND_BOSS_RINGS] = spawn_boss_rings;
    g_spawn_table[KIND_GOAL] = spawn_goal;
    g_spawn_table[KIND_TUMBLING_PILLAR] = spawn_tumbling_pillar;
    g_spawn_table[KIND_BOSS_TENTACLES] = spawn_boss_tentacles;
    g_spawn_table[KIND_HOMING_FLYER] = spawn_homing_flyer;
    g_spawn_table[KIND_ORB_CLUSTER] = spawn_orb_cluster;
    g_spawn_table[KIND_PLATFORM_ELEVATOR] = spawn_platform_elevator;
    g_spawn_table[KIND_BALL_SNAKE] = spawn_ball_snake;
    g_spawn_table[KIND_SWING_ARM] = spawn_swing_arm;
    g_spawn_table[KIND_RISER] = spawn_riser;
    g_spawn_table[KIND_BOSS_WARPER] = spawn_boss_warper;
    g_spawn_table[KIND_BOBBER] = spawn_bobber;
    g_spawn_table[KIND_BOSS_BRUTE] = spawn_boss_brute;
    g_spawn_table[KIND_BOSS_GUNNER] = spawn_boss_gunner;
    // Single pointers rather than table slots. The state function and the drawing that goes with
    // it are set together and should be changed as a pair.
    g_partner_closing_state = warper_partner_fall;
    g_partner_closing_draw = warper_partner_draw_plain;

    // The index carries the meaning: for walls 0 is no probe, 1 the right wall and 2 the left,
    // while for floors 0 is the floor and 1 the ceiling. The floor table has no slot for "none",
    // so the two can't share an index.
    g_wall_probes[0] = probe_none;
    g_wall_probes[1] = probe_right_wall;
    g_wall_probes[2] = probe_left_wall;
    g_floor_probes[0] = probe_floor;
    g_floor_probes[1] = probe_ceiling;
}

// The order matters. Run after app_startup, the reset would put g_archive and the layer pointers
// back to null and lose whatever start-up had stored in them.
void init_game(HostWindow window) {
    init_game_state();
    app_startup(window);
}

// Assigns each value outright instead of counting on zeroed globals, so a process that builds
// several games can begin each from the same values.
void init_game_state() {
    set_scene(SCENE_IDLE);
    g_logo_width = g_logo_height = g_logo_step = g_logo_wait = 0;
    g_logo_src = RECT{0, 0, 0, 0};
    g_logo_dest = RECT{0, 0, 0, 0};
    // These two replace the zeros given to the same variables in the chained assignment above, so
    // they have to come after it.
    g_logo_width = 631;
    g_logo_height = 68;
    g_grid_row = g_grid_column = g_grid_code = g_options_row = g_key_config_row = 0;
    // Stages count from 1, so this one is not cleared along with the zeros around it.
    g_stage = 1;
    g_map_height = g_map_width = g_scroll_y = g_scroll_x = 0;
    g_entry_score = g_score = g_hi_score = 0;
    g_hud_tick = 0;   // a fresh program's value; nothing else resets it
    reset_boss_cycles();
    g_play_mode = PLAY_MODE_LIVE;
    g_input_cursor = 0;
    // The pointers are only set to null, not freed. Before a repeated call, whatever they own must
    // already have been released.
    g_spawn_layer = nullptr;
    g_tile_layer = nullptr;
    g_input_record = nullptr;
    g_random_table = nullptr;
    g_archive = nullptr;
    g_clear_banner_x = 768;
    g_clear_countdown = 200;
    // Loaded ahead of the item, key and menu set-up below, so that any of those steps that
    // consults an option finds the loaded value.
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
    register_spawn_table();
    // Runs well after g_hi_score was zeroed above, so a score set from here on is not wiped by
    // this function.
    ranking_init();
    name_entry_reset();
    ending_init();
}
