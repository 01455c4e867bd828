// Keyboard slots polled once per update, and the option words with "config.dat".
#pragma once
#include <cstdint>

struct KeySlot {
    int16_t current;
    int16_t previous;
    int32_t virtual_key;
    int32_t letter_index;
};

enum : int32_t {
    KEY_ENTER = 0,
    KEY_RIGHT,
    KEY_LEFT,
    KEY_DOWN,
    KEY_UP,
    KEY_CONTROL,
    KEY_ESCAPE,
    KEY_Z,
    KEY_ATTACK,
    KEY_JUMP,
    KEY_SPECIAL,
    KEY_COUNT
};

extern KeySlot g_keys[KEY_COUNT];

extern int32_t g_opt_sound;
extern int32_t g_opt_music;
extern int32_t g_opt_windowed;
extern int32_t g_opt_color32;
extern int32_t g_opt_vsync;
extern int32_t g_opt_bilinear;
extern int32_t g_opt_fog;
extern int32_t g_opt_score_items;
// Copies of windowed, color32, vsync and bilinear taken by the options screen.
extern int32_t g_display_options_before[4];

void init_keys();
void poll_keys();
int key_pressed(int32_t slot);
int16_t key_edge(int16_t a, int16_t b);
void load_options();
