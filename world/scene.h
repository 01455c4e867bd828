// The scene machine and the global game state of a program run, a game and a stage.
#pragma once
#include <cstdint>

enum : int32_t {
    SCENE_IDLE = 0,
    SCENE_TITLE,
    SCENE_FADE_TO_STAGE,
    SCENE_STAGE_INTRO,
    SCENE_PLAY,
    SCENE_PAUSE,
    SCENE_CHARACTER_SELECT,
    SCENE_STAGE_OUTRO,
    SCENE_ENDING,
    SCENE_QUIT_CONFIRM,
    SCENE_NAME_ENTRY,
    SCENE_RANKING,
    SCENE_GAME_OVER,
    SCENE_FADE_TO_CONTINUE,
    SCENE_CONTINUE,
    SCENE_KEY_CONFIG,
    SCENE_STAGE_SELECT,
    SCENE_OPTIONS,
    SCENE_STAGE_CLEAR,
    SCENE_COUNT
};

enum : int32_t { PLAY_MODE_LIVE = 0, PLAY_MODE_PLAYBACK = 1, PLAY_MODE_RECORD = 2 };
constexpr int32_t STAGE_COUNT = 10;

using SceneFn = void (*)();

extern int32_t g_scene;
// Filled once by register_scenes (app/register.h).
extern SceneFn g_scene_update[SCENE_COUNT];
extern SceneFn g_scene_draw[SCENE_COUNT];
extern int32_t g_logic_phase;
extern int32_t g_stage_cleared;
extern int32_t g_play_mode;
extern int32_t g_stage;
extern int32_t g_character;

void set_scene(int32_t scene);
void idle_scene();
void switch_scene_on_pause_key(int32_t scene);
void reset_stage_state();
void set_stage_cleared();
