// The menu widget, the title screen with its pulsing logo, the quit
// confirmation, and the menu actions that only switch scenes or start a game.
#pragma once
#include <cstdint>
#include "platform/types.h"

struct MenuItem {
    int32_t y;
    int32_t width;    // 100..130 as drawn
    int32_t height;   // 25..55 as drawn
    int32_t dir;      // +1 while selected (growing), -1 otherwise
    RECT src;         // always 100 by 25 in the atlas
    uint32_t alpha;   // 100..255
    void (*action)();
};

struct Menu {
    int32_t selected;
    int32_t count;
    MenuItem* items;
};

constexpr int32_t MENU_MAIN_ITEMS = 7;

extern MenuItem g_main_items[MENU_MAIN_ITEMS];
extern MenuItem g_quit_items[2];
extern MenuItem g_continue_items[2];
extern MenuItem g_pause_items[2];
extern Menu g_menu_main;
extern Menu g_menu_quit;
extern Menu g_menu_continue;
extern Menu g_menu_pause;

extern int32_t g_logo_width, g_logo_height, g_logo_step, g_logo_wait;
extern RECT g_logo_src, g_logo_dest;

void menu_init_items();
void menu_init_menus();
void menu_update(Menu* menu);
void menu_draw(Menu* menu);

void title_update();
void title_draw();
void title_logo_update();
void title_logo_draw();
void title_draw_caption();
int title_logo_wait();
int title_logo_grow();
int title_logo_shrink();
void quit_confirm_update();
void quit_confirm_draw();

void menu_action_start_game();
void menu_action_start_playback();
void menu_action_stage_select();
void menu_action_key_config();
void menu_action_quit();
void menu_action_return_to_title();
void menu_action_exit();
void menu_action_resume();
