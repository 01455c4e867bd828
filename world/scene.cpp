// The scene machine, the game state of a run, a game and a stage, and the
// per-stage reset. The tables are filled by register_scenes, with the layers
// above that own most of the scenes (app/register.cpp).
#include "world/scene.h"

#include "platform/archive.h"
#include "platform/floor3d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "world/camera.h"
#include "world/input.h"
#include "world/player.h"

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

// Serves both directions: play passes SCENE_PAUSE and pause passes SCENE_PLAY. It relies on the
// caller having run poll_keys in the same update.
void switch_scene_on_pause_key(int32_t scene) {
    if (key_pressed(KEY_CONTROL)) {
        stop_sound_effects();
        request_sound(SOUND_PAUSE, SOUND_MODE_RESTART);
        set_scene(scene);
    }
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

// Raises a flag instead of switching scene, so the current update pass can finish; play_update
// acts on it at its next logic call.
void set_stage_cleared() { g_stage_cleared = 1; }
