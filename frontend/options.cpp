// The options screen: edits copies of the eight option words, writes them back
// on confirmation and applies the display changes at once.
#include "frontend/options.h"

#include "platform/colours.h"
#include "platform/draw2d.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "world/scene.h"

// Left and right edit the value copies in g_option_items, while each item's pointer leads to the
// live option word. Confirming writes all the copies back, returns to the title and then compares
// the display words with a snapshot taken when the screen was opened. options_init_items has to
// run before the screen is used, because confirming follows those pointers.
OptionItem g_option_items[OPTION_ROWS];
int32_t g_options_row;

namespace {

// The index into choice is the option's value, so choice[0] is the image lit when the word is 0.
struct OptionRowImages {
    RECT label;
    RECT choice[2];
};

constexpr RECT OFF{1067, 224, 1119, 252};
constexpr RECT ON{1027, 224, 1065, 252};

// The order must match the words array in options_init_items, since a row's images and its option
// are joined by index alone.
constexpr OptionRowImages ROW_IMAGES[OPTION_ROWS] = {
    {{1150, 194, 1287, 222}, {OFF, ON}},                                          // sound
    {{1027, 194, 1148, 222}, {OFF, ON}},                                          // music
    {{1027, 15, 1206, 42}, {{1125, 44, 1276, 72}, {1027, 44, 1123, 72}}},         // windowed
    {{1027, 74, 1191, 102}, {{1027, 104, 1217, 132}, {1027, 134, 1217, 162}}},    // colour depth
    {{1027, 164, 1227, 192}, {OFF, ON}},                                          // vertical sync
    {{1121, 224, 1187, 252}, {{1027, 254, 1148, 282}, {1189, 224, 1307, 252}}},   // filtering
    {{1309, 224, 1401, 252}, {OFF, ON}},                                          // fog
    {{1229, 164, 1378, 192}, {OFF, ON}},                                          // score items
};

}   // namespace

void options_init_items() {
    int32_t* const words[OPTION_ROWS] = {
        &g_opt_sound, &g_opt_music,    &g_opt_windowed, &g_opt_color32,
        &g_opt_vsync, &g_opt_bilinear, &g_opt_fog,      &g_opt_score_items,
    };
    for (int32_t i = 0; i < OPTION_ROWS; ++i) {
        g_option_items[i].option = words[i];
        g_option_items[i].value = *words[i];
    }
}

void menu_action_options() {
    set_scene(SCENE_OPTIONS);
    // options_apply reads these slots by the same fixed indices, so both functions have to change
    // together.
    g_display_options_before[0] = g_opt_windowed;
    g_display_options_before[1] = g_opt_color32;
    g_display_options_before[2] = g_opt_vsync;
    g_display_options_before[3] = g_opt_bilinear;
}

void options_apply() {
    // A change of filtering alone avoids rebuilding the graphics; the other three display options
    // need the rebuild.
    if (g_opt_bilinear != g_display_options_before[3]) set_texture_filter();
    if (g_opt_windowed != g_display_options_before[0] || g_opt_color32 != g_display_options_before[1] ||
        g_opt_vsync != g_display_options_before[2])
        recreate_graphics();
}

void options_update() {
    poll_keys();
    if (key_pressed(KEY_UP)) {
        g_options_row = g_options_row <= 0 ? OPTION_ROWS - 1 : g_options_row - 1;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    } else if (key_pressed(KEY_DOWN)) {
        g_options_row = g_options_row >= OPTION_ROWS - 1 ? 0 : g_options_row + 1;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    }
    if (key_pressed(KEY_RIGHT) || key_pressed(KEY_LEFT)) {
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
        // Left and right do the same thing, as there are two choices. The flip relies on the value
        // being 0 or 1.
        g_option_items[g_options_row].value = 1 - g_option_items[g_options_row].value;
    }
    if (key_pressed(KEY_ENTER) || key_pressed(KEY_Z)) {
        g_options_row = 0;
        // The words must be written before options_apply, which compares them with the snapshot;
        // otherwise it would find no change.
        for (OptionItem& item : g_option_items) *item.option = item.value;
        set_scene(SCENE_TITLE);
        options_apply();
    }
}

void options_draw_rows(int32_t selected, const OptionItem* items) {
    for (int32_t i = 0; i < OPTION_ROWS; ++i) {
        int32_t y = 150 + 40 * i;
        const OptionRowImages& row = ROW_IMAGES[i];
        draw_sprite_scaled(4, y, 1, i == selected ? OPAQUE : DIMMED, &row.label, nullptr);
        // A value of 0 lights the left image and 1 the right one, with the other dimmed.
        draw_sprite_scaled(250, y, 1, items[i].value == 0 ? OPAQUE : DIMMED, &row.choice[0], nullptr);
        draw_sprite_scaled(450, y, 1, items[i].value == 1 ? OPAQUE : DIMMED, &row.choice[1], nullptr);
    }
}

void options_draw() {
    draw_background_2();
    draw_sprite_centered(1150, 404, 1298, 432, 60, 1, 0xFFFFFFFFu, nullptr);
    options_draw_rows(g_options_row, g_option_items);
    draw_end_hook();
}
