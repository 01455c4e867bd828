// Stage select: edits the start stage directly; confirming returns to the title.
#include "frontend/stage_select.h"

#include "platform/draw2d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "world/scene.h"

// Each update polls the keys, then steps g_stage by one or returns to the title. The stage is
// changed in place, so confirming has nothing to store and drawing shows the current choice.
void stage_select_handle_keys() {
    if (key_pressed(KEY_UP) || key_pressed(KEY_LEFT)) {
        g_stage -= 1;
        // Stages count from 1, so stepping back from 1 gives STAGE_COUNT, not 0.
        if (g_stage < 1) g_stage = STAGE_COUNT;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    } else if (key_pressed(KEY_DOWN) || key_pressed(KEY_RIGHT)) {
        g_stage += 1;
        if (g_stage > STAGE_COUNT) g_stage = 1;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    } else if (key_pressed(KEY_ENTER) || key_pressed(KEY_Z)) {
        set_scene(SCENE_TITLE);
    }
}

void stage_select_update() {
    poll_keys();
    stage_select_handle_keys();
}

void stage_select_draw_choice() {
    const RECT label{1279, 730, 1374, 751};
    draw_sprite_scaled(200, 200, 1, 0xFFFFFFFFu, &label, nullptr);
    draw_number_large(400, 200, g_stage, 2, 10);
}

void stage_select_draw() {
    draw_background_2();
    stage_select_draw_choice();
    draw_end_hook();
}
