// Stage flow: the fade into a stage, the intro and outro wipes, stage clear,
// game over, the continue screen and the end of a game.
#include "frontend/flow.h"

#include "frontend/ending.h"
#include "frontend/menu.h"
#include "frontend/name_entry.h"
#include "frontend/play.h"
#include "frontend/ranking.h"
#include "platform/draw2d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/pool.h"
#include "world/scene.h"

RECT g_wipe_strips[WIPE_STRIP_COUNT];
// Shared by both fades: fade_to_stage_update counts it up to 255, fade_to_continue_update counts
// it down to 0.
int32_t g_fade_alpha;
int32_t g_clear_banner_x;
int32_t g_clear_countdown;
int32_t g_entry_score;
// A value below RANKING_ROWS is a place in the table; finish_game then asks for a name.
int32_t g_entry_rank;

namespace {

// (left, right) of each strip; neighbouring strips are 10 pixels apart.
constexpr int32_t OPENING[WIPE_STRIP_COUNT][2] = {
    {-100, 640},  {-119, -110}, {-137, -129}, {-154, -147}, {-170, -164},
    {-185, -180}, {-199, -195}, {-212, -209}, {-224, -222}, {-233, -232},
};
// The strips widen from 1 to 9 pixels, and the last is 640 wide, enough to cover the screen by
// itself. OPENING runs the other way, from a strip that covers the screen down to one pixel.
constexpr int32_t CLOSING[WIPE_STRIP_COUNT][2] = {
    {-101, -100}, {-113, -111}, {-126, -123}, {-140, -136}, {-155, -150},
    {-171, -165}, {-188, -181}, {-206, -198}, {-225, -216}, {-875, -235},
};
constexpr int32_t WIPE_STEP = 7;
constexpr int32_t FADE_STEP = 5;
constexpr int32_t LAST_STRIP = WIPE_STRIP_COUNT - 1;

void wipe_load(const int32_t pattern[WIPE_STRIP_COUNT][2]) {
    for (int32_t i = 0; i < WIPE_STRIP_COUNT; ++i) g_wipe_strips[i] = RECT{0, 0, 0, 0};
    for (int32_t i = 0; i < WIPE_STRIP_COUNT; ++i) g_wipe_strips[i] = RECT{pattern[i][0], 0, pattern[i][1], 480};
}

// The test comes before the move, so the end acts in the update after the last move.
int opening_wipe_running() { return g_wipe_strips[LAST_STRIP].left <= 640; }
// The last strip goes from -875 in steps of 7: after 124 moves it is at -7 and still runs, and the
// 125th puts it at 0, exactly over the screen.
int closing_wipe_running() { return g_wipe_strips[LAST_STRIP].left < -6; }

void draw_wipe() { fill_rects(WIPE_STRIP_COUNT, 0xFF000000u, g_wipe_strips); }

}   // namespace

void wipe_load_opening() { wipe_load(OPENING); }
void wipe_load_closing() { wipe_load(CLOSING); }

void wipe_advance() {
    for (RECT& strip : g_wipe_strips) {
        strip.left += WIPE_STEP;
        strip.right += WIPE_STEP;
    }
}

void fade_to_stage_update() {
    poll_keys();
    g_fade_alpha += FADE_STEP;
    // From 0 the alpha is 255 after 51 updates; the 52nd makes 260, which is cut back to 255
    // before the stage starts.
    if (g_fade_alpha >= 256) {
        g_fade_alpha = 255;
        start_stage(g_play_mode);
    }
}

void fade_to_stage_draw() {
    draw_background_2();
    draw_fade_overlay(g_fade_alpha);
}

void stage_intro_update() {
    poll_keys();
    clear_scroll_requests();
    if (opening_wipe_running()) {
        wipe_advance();
        return;
    }
    // Reached in the update after the strips' last move, so the music waits until the whole stage
    // is in view.
    set_scene(SCENE_PLAY);
    start_music();
}

void stage_intro_draw() {
    draw_objects();
    draw_sprite_centered(0, 1991, 244, 2046, 100, 1, 0xFFFFFFFFu, nullptr);
    draw_wipe();
}

void game_over_begin() {
    stop_sound_effects();
    stop_music();
    request_sound(SOUND_GAME_OVER, SOUND_MODE_RESTART);
    // Must be loaded before game_over_update runs: an opening wipe leaves the last strip at 642,
    // which closing_wipe_running would take for a finished wipe.
    wipe_load_closing();
    set_scene(SCENE_GAME_OVER);
}

void game_over_update() {
    poll_keys();
    clear_scroll_requests();
    if (closing_wipe_running()) {
        wipe_advance();
        return;
    }
    // game_over_draw shows the objects until the wipe has covered them, so they are released here
    // and not in game_over_begin.
    release_all_objects();
    if (g_play_mode == PLAY_MODE_PLAYBACK) {
        // No continue for a recorded play; the stage it reached stays chosen.
        set_scene(SCENE_TITLE);
    } else {
        // The next scene counts down from here; from 0 it would end in its first update.
        g_fade_alpha = 255;
        set_scene(SCENE_FADE_TO_CONTINUE);
    }
}

void game_over_draw() {
    draw_objects();
    draw_wipe();
}

void fade_to_continue_update() {
    poll_keys();
    g_fade_alpha -= FADE_STEP;
    if (g_fade_alpha < 0) {
        g_fade_alpha = 0;
        set_scene(SCENE_CONTINUE);
    }
}

void fade_to_continue_draw() {
    draw_background_2();
    draw_fade_overlay(g_fade_alpha);
}

void continue_update() {
    poll_keys();
    menu_update(&g_menu_continue);
}

void continue_draw() {
    draw_background_2();
    draw_sprite_centered(1150, 434, 1284, 462, 60, 1, 0xFFFFFFFFu, nullptr);
    menu_draw(&g_menu_continue);
}

// The score is lost but g_stage is not touched here, while finish_game, the other choice, sets it
// back to 1.
void menu_action_continue() {
    g_score = 0;
    start_new_game();
}

void hand_over_score() {
    // Copied before g_score is cleared, so the finished game's score outlives the reset.
    g_entry_score = g_score;
    g_score = 0;
    g_stage = 1;
}

void finish_game() {
    hand_over_score();
    // The score is handed over before the ranking insertion below, and the rank that this returns
    // picks the next scene.
    release_all_objects();
    g_entry_rank = ranking_insert_score();
    name_entry_reset();
    if (g_entry_rank < RANKING_ROWS)
        set_scene(SCENE_NAME_ENTRY);
    else
        ranking_begin();
}

void stage_clear_begin() {
    stop_sound_effects();
    stop_music();
    request_sound(SOUND_FANFARE, SOUND_MODE_RESTART);
    // The banner starts beyond the right edge of the 640-pixel screen.
    g_clear_banner_x = 768;
    g_clear_countdown = 200;
    // The player stays in the stage while the banner passes over it.
    release_non_persistent_objects();
    set_scene(SCENE_STAGE_CLEAR);
}

int stage_clear_step() {
    // The banner is 1024 wide and moves on until x = -1152, which takes 240 updates from 768. The
    // countdown then runs for 200 more, and the last of them returns 1.
    if (g_clear_banner_x + 1024 > -128) {
        g_clear_banner_x -= 8;
        return 0;
    }
    g_clear_countdown -= 1;
    return g_clear_countdown <= 0 ? 1 : 0;
}

void stage_clear_update() {
    poll_keys();
    clear_scroll_requests();
    if (stage_clear_step()) {
        // Loaded before the scene changes, as stage_outro_update tests the strips first.
        wipe_load_closing();
        set_scene(SCENE_STAGE_OUTRO);
    }
}

void stage_clear_draw_banner() {
    const RECT dest{g_clear_banner_x, 140, g_clear_banner_x + 1024, 340};
    const RECT src{512, 231, 1023, 287};
    draw_sprite(&dest, &src, 0xFFFFFFFFu, nullptr);
}

void stage_clear_draw_score() {
    if (g_clear_countdown >= 200) return;   // only once the banner has gone
    draw_sprite_centered(344, 1750, 868, 1804, 100, 1, 0xFFFFFFFFu, nullptr);
    draw_number_huge_centered(200, g_score, 8, 10000000);
}

void stage_clear_draw() {
    draw_objects();
    stage_clear_draw_banner();
    stage_clear_draw_score();
}

void stage_outro_update() {
    poll_keys();
    clear_scroll_requests();
    if (closing_wipe_running()) {
        wipe_advance();
        return;
    }
    release_all_objects();
    g_stage += 1;
    if (g_stage > STAGE_COUNT) {
        // Past the last stage the number is held at STAGE_COUNT, so the ending does not see a
        // stage that does not exist.
        g_stage = STAGE_COUNT;
        if (g_play_mode == PLAY_MODE_LIVE) {
            ending_init();
            set_scene(SCENE_ENDING);
            return;
        }
        // A recorded play never ends: it starts over with a fresh game.
        reset_new_game();
        g_stage = 1;
    }
    // Reached for the next stage as well as for a recorded play that starts over at stage 1.
    start_stage(g_play_mode);
}

void stage_outro_draw() {
    draw_objects();
    draw_wipe();
}

// The score is dropped without going through hand_over_score, so a game left this way does not
// reach the ranking.
void menu_action_quit_to_title() {
    stop_sound_effects();
    stop_music();
    g_score = 0;
    g_stage = 1;
    release_all_objects();
    set_scene(SCENE_TITLE);
}
