// The menu widget, the title screen and the quit confirmation.
#include "frontend/menu.h"

#include "frontend/flow.h"
#include "frontend/options.h"
#include "frontend/ranking.h"
#include "platform/app.h"
#include "platform/draw2d.h"
#include "platform/floor3d.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "world/scene.h"

MenuItem g_main_items[MENU_MAIN_ITEMS];
MenuItem g_quit_items[2];
MenuItem g_continue_items[2];
MenuItem g_pause_items[2];
// A menu points at one of the item arrays above and owns nothing. Both menu_init_items and
// menu_init_menus must have run before a menu is updated or drawn, but either may come first.
Menu g_menu_main;
Menu g_menu_quit;
Menu g_menu_continue;
Menu g_menu_pause;

// The step is an index into the table in title_logo_update; the wait counts updates within a
// resting step.
int32_t g_logo_width, g_logo_height, g_logo_step, g_logo_wait;
RECT g_logo_src, g_logo_dest;

namespace {

// Width and height both have 30 pixels to grow, so at one pixel an update they reach their limits
// together.
constexpr int32_t ITEM_MIN_WIDTH = 100, ITEM_MAX_WIDTH = 130;
constexpr int32_t ITEM_MIN_HEIGHT = 25, ITEM_MAX_HEIGHT = 55;
constexpr uint32_t ITEM_MIN_ALPHA = 100, ITEM_MAX_ALPHA = 255;
constexpr int32_t LOGO_WIDTH = 631, LOGO_HEIGHT = 68;
// Each limit is 80 above the resting size, so width and height arrive together and the width alone
// can end a step.
constexpr int32_t LOGO_MAX_WIDTH = 711, LOGO_MAX_HEIGHT = 148;

void set_item(MenuItem* item, int32_t y, RECT src, void (*action)()) {
    item->y = y;
    item->width = ITEM_MIN_WIDTH;
    item->height = ITEM_MIN_HEIGHT;
    item->dir = -1;
    item->src = src;
    item->alpha = ITEM_MIN_ALPHA;
    item->action = action;
}

RECT item_src(int32_t left, int32_t top) { return RECT{left, top, left + 100, top + 25}; }

// Centred across the 640-pixel screen, but y is the top edge, so an item grows downwards. At its
// full height of 55 it reaches 14 pixels into the next one, 41 below.
void draw_item(const MenuItem* item) {
    RECT dest;
    dest.left = (640 - item->width) >> 1;
    dest.top = item->y;
    dest.right = dest.left + item->width;
    dest.bottom = item->y + item->height;
    // The alpha goes into the top byte over white, so it must stay within 255; menu_update holds
    // it there.
    draw_sprite(&dest, &item->src, (item->alpha << 24) | 0x00FFFFFFu, nullptr);
}

void start_in_mode(int32_t mode) {
    // The mode is kept through the character select, and the stage flow reads it later to tell a
    // live game from a recorded one.
    g_play_mode = mode;
    set_scene(SCENE_CHARACTER_SELECT);
    // The eye starts far out; the character select moves it in.
    set_floor_view(0.0f, 0.0f, -100.0f, 0.0f, 0.0f);
}

}   // namespace

void menu_init_items() {
    void (*const main_actions[MENU_MAIN_ITEMS])() = {
        menu_action_start_game,
        menu_action_key_config,
        menu_action_stage_select,
        menu_action_start_playback,
        menu_action_quit,
        menu_action_options,
        ranking_begin,
    };
    const RECT main_srcs[MENU_MAIN_ITEMS] = {
        item_src(512, 0),  item_src(512, 26), item_src(512, 52), item_src(613, 0),
        item_src(613, 26), item_src(613, 52), item_src(714, 0),
    };
    // Actions and pictures are matched by position, so an item added to one table needs its
    // partner at the same place in the other. The rows run from y = 152 to 398.
    for (int32_t i = 0; i < MENU_MAIN_ITEMS; ++i)
        set_item(&g_main_items[i], 152 + 41 * i, main_srcs[i], main_actions[i]);

    set_item(&g_quit_items[0], 200, item_src(815, 0), menu_action_return_to_title);
    set_item(&g_quit_items[1], 241, item_src(815, 26), menu_action_exit);
    // The same two pictures as in the quit menu, in the opposite order.
    set_item(&g_continue_items[0], 200, item_src(815, 26), menu_action_continue);
    set_item(&g_continue_items[1], 241, item_src(815, 0), finish_game);
    set_item(&g_pause_items[0], 200, item_src(714, 26), menu_action_resume);
    set_item(&g_pause_items[1], 241, item_src(714, 52), menu_action_quit_to_title);
}

void menu_init_menus() {
    g_menu_main = Menu{0, MENU_MAIN_ITEMS, g_main_items};
    g_menu_quit = Menu{0, 2, g_quit_items};
    g_menu_continue = Menu{0, 2, g_continue_items};
    g_menu_pause = Menu{0, 2, g_pause_items};
}

void menu_update(Menu* menu) {
    // Down is tested first and wins when both keys are pressed. The choice wraps round at either
    // end.
    if (key_pressed(KEY_DOWN)) {
        menu->selected += 1;
        if (menu->selected > menu->count - 1) menu->selected = 0;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    } else if (key_pressed(KEY_UP)) {
        menu->selected -= 1;
        if (menu->selected < 0) menu->selected = menu->count - 1;
        request_sound(SOUND_CURSOR, SOUND_MODE_RESTART);
    }

    // Every item moves in each update, so the one just left shrinks while the new one grows.
    for (int32_t i = 0; i < menu->count; ++i) {
        MenuItem* item = &menu->items[i];
        if (i == menu->selected) {
            item->dir = 1;
            item->alpha = item->alpha + 5 > ITEM_MAX_ALPHA ? ITEM_MAX_ALPHA : item->alpha + 5;
        } else {
            item->dir = -1;
            // Tested before subtracting, so the alpha stops at 100: 103 becomes 100, not 98.
            item->alpha = item->alpha < ITEM_MIN_ALPHA + 5 ? ITEM_MIN_ALPHA : item->alpha - 5;
        }
        item->width += item->dir;
        item->height += item->dir;
        if (item->width < ITEM_MIN_WIDTH) item->width = ITEM_MIN_WIDTH;
        if (item->width > ITEM_MAX_WIDTH) item->width = ITEM_MAX_WIDTH;
        if (item->height < ITEM_MIN_HEIGHT) item->height = ITEM_MIN_HEIGHT;
        if (item->height > ITEM_MAX_HEIGHT) item->height = ITEM_MAX_HEIGHT;
    }

    // A choice fires only once the selected item has grown to its full size.
    if (key_pressed(KEY_ENTER) || key_pressed(KEY_Z)) {
        MenuItem* item = &menu->items[menu->selected];
        // From its smallest size an item needs 30 updates as the selected one before it can fire.
        if (item->width == ITEM_MAX_WIDTH) {
            // Shrunk before the action runs, so the menu opens with a small item next time and
            // cannot fire again at once.
            item->width = ITEM_MIN_WIDTH;
            item->height = ITEM_MIN_HEIGHT;
            item->action();
            // Done after the action and for whichever menu fired, so that menu starts at its first
            // item and the title logo at rest when they are next shown.
            menu->selected = 0;
            g_logo_wait = 0;
            g_logo_step = 0;
            g_logo_width = LOGO_WIDTH;
            g_logo_height = LOGO_HEIGHT;
        }
    }
}

void menu_draw(Menu* menu) {
    // The selected item last, so it lies over its neighbours.
    for (int32_t i = 0; i < menu->count; ++i)
        if (i != menu->selected) draw_item(&menu->items[i]);
    draw_item(&menu->items[menu->selected]);
}

int title_logo_wait() {
    g_logo_wait += 1;
    // The 300th call ends the wait and clears the counter for the next one.
    if (g_logo_wait > 299) {
        g_logo_wait = 0;
        return 1;
    }
    return 0;
}

int title_logo_grow() {
    g_logo_width += 4;
    g_logo_height += 4;
    // Twenty calls take the width from 631 to 711; the next makes 715, which is cut back to 711
    // and ends the step.
    if (g_logo_width >= LOGO_MAX_WIDTH + 1) {
        g_logo_width = LOGO_MAX_WIDTH;
        g_logo_height = LOGO_MAX_HEIGHT;
        return 1;
    }
    return 0;
}

int title_logo_shrink() {
    g_logo_width -= 4;
    g_logo_height -= 4;
    // The mirror of title_logo_grow: 631 is still let through, and the call after it, at 627, is
    // set back to 631 and returns 1.
    if (g_logo_width <= LOGO_WIDTH - 1) {
        g_logo_width = LOGO_WIDTH;
        g_logo_height = LOGO_HEIGHT;
        return 1;
    }
    return 0;
}

void title_logo_update() {
    // Two pulses between two rests. The last wait runs into the first of the next round, so the
    // logo rests for 600 updates between pairs of pulses.
    static int (*const steps[6])() = {
        title_logo_wait, title_logo_grow, title_logo_shrink, title_logo_grow, title_logo_shrink, title_logo_wait,
    };
    // The last step leaves the index at 6, so it must be wrapped before the table is read.
    if (g_logo_step > 5) g_logo_step = 0;
    if (steps[g_logo_step]()) g_logo_step += 1;
    // Centred on (320, 60) whatever its size.
    g_logo_dest.left = (640 - g_logo_width) >> 1;
    // At rest the logo is 68 high, so it spans y = 26 to 94.
    g_logo_dest.top = 60 - g_logo_height / 2;
    g_logo_dest.right = g_logo_dest.left + g_logo_width;
    g_logo_dest.bottom = g_logo_dest.top + g_logo_height;
    g_logo_src = RECT{0, 1316, 631, 1384};
}

// Draws from the rectangles that title_logo_update has filled, so that must run before the first
// draw.
void title_logo_draw() { draw_sprite(&g_logo_dest, &g_logo_src, 0xFFFFFFFFu, nullptr); }

void title_draw_caption() {
    const RECT caption{1, 1007, 132, 1020};
    draw_sprite_scaled(2, 465, 1, 0xFFFFFFFFu, &caption, nullptr);
}

void title_update() {
    poll_keys();
    // Before the menu, so that a choice made in this update leaves the logo at the start of its
    // cycle.
    title_logo_update();
    menu_update(&g_menu_main);
}

void title_draw() {
    draw_background_2();
    title_logo_draw();
    menu_draw(&g_menu_main);
    title_draw_caption();
}

void quit_confirm_update() {
    poll_keys();
    menu_update(&g_menu_quit);
}

void quit_confirm_draw() {
    draw_background_2();
    draw_sprite_centered(1150, 374, 1380, 402, 60, 1, 0xFFFFFFFFu, nullptr);
    menu_draw(&g_menu_quit);
}

void menu_action_start_game() { start_in_mode(PLAY_MODE_LIVE); }
void menu_action_start_playback() { start_in_mode(PLAY_MODE_PLAYBACK); }
void menu_action_stage_select() { set_scene(SCENE_STAGE_SELECT); }
void menu_action_key_config() { set_scene(SCENE_KEY_CONFIG); }
void menu_action_quit() { set_scene(SCENE_QUIT_CONFIRM); }
void menu_action_return_to_title() { set_scene(SCENE_TITLE); }
void menu_action_exit() { app_shutdown(); }

// Goes straight back to play without a wipe and, unlike stage_intro_update, without a call to
// start_music.
void menu_action_resume() {
    request_sound(SOUND_PAUSE, SOUND_MODE_RESTART);
    set_scene(SCENE_PLAY);
}
