// Key configuration: the attack, jump and special keys step through the
// letters, Enter and Space. Bindings last for the run only.
#include "frontend/key_config.h"

#include "platform/draw2d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/scene.h"

// Three rows edit three neighbouring g_keys slots, starting at KEY_ATTACK, and g_key_config_row
// says which one is selected. key_config_update moves the selection first and then lets Left and
// Right change the selected slot in place, so there is no separate step to apply or cancel a
// change. The draw code looks up the picture of each key cap from the slot's virtual-key code.
// key_config_init_rows has to run before drawing, as it sets the label places and pictures.
KeyConfigRow g_key_config_rows[KEY_CONFIG_ROWS];
int32_t g_key_config_row;

namespace {

// Virtual-key codes by letter index: A..Z, Enter, Space.
constexpr int32_t key_list_code(int32_t index) { return index < 26 ? 65 + index : index == 26 ? 13 : 32; }

}   // namespace

void key_config_init_rows() {
    const RECT labels[KEY_CONFIG_ROWS] = {
        {1150, 284, 1298, 312},
        {1150, 314, 1351, 342},
        {1150, 344, 1284, 372},
    };
    for (int32_t i = 0; i < KEY_CONFIG_ROWS; ++i) {
        g_key_config_rows[i].x = 50;
        g_key_config_rows[i].y = 200 + 50 * i;
        g_key_config_rows[i].label = labels[i];
    }
}

// The code and its list index are written together so that they stay in step. Right from Z, index
// 25, gives Enter, and right from Space, index 27, wraps to A. With both arrows pressed the two
// moves cancel out.
void key_config_cycle_key(int32_t* code, int32_t* index) {
    int32_t i = *index;
    if (key_pressed(KEY_RIGHT)) {
        i = i >= KEY_LIST_SIZE - 1 ? 0 : i + 1;
        *code = key_list_code(i);
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    }
    if (key_pressed(KEY_LEFT)) {
        i = i <= 0 ? KEY_LIST_SIZE - 1 : i - 1;
        *code = key_list_code(i);
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    }
    *index = i;
}

void key_config_update() {
    poll_keys();
    if (key_pressed(KEY_DOWN)) {
        g_key_config_row = g_key_config_row >= KEY_CONFIG_ROWS - 1 ? 0 : g_key_config_row + 1;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    } else if (key_pressed(KEY_UP)) {
        g_key_config_row = g_key_config_row <= 0 ? KEY_CONFIG_ROWS - 1 : g_key_config_row - 1;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    }
    // The row number is added to KEY_ATTACK, so the slots have to follow the order of the labels.
    KeySlot& slot = g_keys[KEY_ATTACK + g_key_config_row];
    key_config_cycle_key(&slot.virtual_key, &slot.letter_index);
    if (key_pressed(KEY_ENTER) || key_pressed(KEY_Z)) {
        g_key_config_row = 0;
        set_scene(SCENE_TITLE);
    }
}

// The letter caps lie in atlas rows of 9, 9 and 8, at steps of 33 pixels. K, code 75, gives k = 1
// in the second row and so a left edge of 1122.
void key_config_cap_rect(int32_t code, RECT* out) {
    if (code == 13) {
        *out = RECT{1186, 464, 1282, 498};
    } else if (code == 32) {
        *out = RECT{1089, 464, 1185, 498};
    } else if (code >= 65 && code <= 73) {
        int32_t k = code - 65;
        *out = RECT{1089 + 33 * k, 499, 1121 + 33 * k, 533};
    } else if (code >= 74 && code <= 82) {
        int32_t k = code - 74;
        *out = RECT{1089 + 33 * k, 534, 1121 + 33 * k, 568};
    } else if (code >= 83 && code <= 90) {
        int32_t k = code - 83;
        *out = RECT{1089 + 33 * k, 569, 1121 + 33 * k, 603};
    } else {
        *out = RECT{0, 0, 0, 0};   // never bound; draws nothing
    }
}

// The right and bottom edges in src count as part of the picture, hence the 1 added to each size:
// a cap from 1089 to 1121 is drawn 33 wide.
void place_rect_inclusive(int32_t x, int32_t y, RECT* out, const RECT* src) {
    out->left = x;
    out->top = y;
    out->right = x + (src->right - src->left) + 1;
    out->bottom = y + (src->bottom - src->top) + 1;
}

void key_config_draw_rows(int32_t selected) {
    for (int32_t i = 0; i < KEY_CONFIG_ROWS; ++i) {
        const KeyConfigRow& row = g_key_config_rows[i];
        RECT dest;
        place_rect_inclusive(row.x, row.y, &dest, &row.label);
        draw_sprite(&dest, &row.label, i == selected ? 0xFFFFFFFFu : 0x64FFFFFFu, nullptr);
    }
    for (int32_t i = 0; i < KEY_CONFIG_ROWS; ++i) {
        RECT cap, dest;
        key_config_cap_rect(g_keys[KEY_ATTACK + i].virtual_key, &cap);
        // Uses the same 200 + 50 * i as key_config_init_rows, so a change to one needs the other
        // to keep caps beside labels.
        place_rect_inclusive(350, 200 + 50 * i, &dest, &cap);
        draw_sprite(&dest, &cap, 0xFFFFFFFFu, nullptr);
    }
}

void key_config_draw() {
    draw_background_2();
    draw_sprite_centered(1150, 254, 1353, 282, 100, 1, 0xFFFFFFFFu, nullptr);
    key_config_draw_rows(g_key_config_row);
    draw_end_hook();
}
