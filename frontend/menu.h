// The menu widget and the title screen.
#pragma once
#include <cstdint>
#include "platform/types.h"

struct MenuItem {
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t dir;
    RECT src;
    uint32_t alpha;
    void (*action)();
};

struct Menu {
    int32_t selected;
    int32_t count;
    MenuItem* items;
};

extern Menu g_menu_pause;
extern int32_t g_logo_width, g_logo_height, g_logo_step, g_logo_wait;
extern RECT g_logo_src, g_logo_dest;

void menu_update(Menu* menu);
void menu_draw(Menu* menu);
void menu_init_items();
void menu_init_menus();
void title_update();
void title_draw();
void quit_confirm_update();
void quit_confirm_draw();
