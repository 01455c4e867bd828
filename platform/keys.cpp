// Eleven key slots polled once per update, and the option words.
#include "platform/keys.h"

#include <cstring>

#include "host/host.h"

KeySlot g_keys[KEY_COUNT];

int32_t g_opt_sound;
int32_t g_opt_music;
int32_t g_opt_windowed;
int32_t g_opt_color32;
int32_t g_opt_vsync;
int32_t g_opt_bilinear;
int32_t g_opt_fog;
int32_t g_opt_score_items;
int32_t g_display_options_before[4];

namespace {

const int32_t SLOT_KEYS[KEY_COUNT] = {
    HOST_VK_RETURN, HOST_VK_RIGHT, HOST_VK_LEFT, HOST_VK_DOWN, HOST_VK_UP, HOST_VK_CONTROL,
    HOST_VK_ESCAPE, 'Z',           'Z',          'X',          'C',
};

}   // namespace

void init_keys() {
    std::memset(g_keys, 0, sizeof g_keys);
    for (int32_t i = 0; i < KEY_COUNT; ++i) {
        g_keys[i].virtual_key = SLOT_KEYS[i];
        g_keys[i].current = 0;
        g_keys[i].letter_index = 0;
        g_keys[i].previous = 0x80;
    }
    g_keys[KEY_ATTACK].letter_index = 25;
    g_keys[KEY_JUMP].letter_index = 23;
    g_keys[KEY_SPECIAL].letter_index = 2;
}

void poll_keys() {
    for (int32_t i = 0; i < KEY_COUNT; ++i) {
        g_keys[i].previous = g_keys[i].current;
        g_keys[i].current = (host_key_state(g_keys[i].virtual_key) & 0x8000) ? 0x80 : 0;
    }
}

int16_t key_edge(int16_t a, int16_t b) { return static_cast<int16_t>((a ^ b) & a); }

int key_pressed(int32_t slot) {
    if (slot < 0 || slot >= KEY_COUNT) return 0;
    return (key_edge(g_keys[slot].current, g_keys[slot].previous) & 0x80) ? 1 : 0;
}

void load_options() {
    int32_t* words[] = {&g_opt_sound, &g_opt_music,    &g_opt_windowed, &g_opt_color32,
                        &g_opt_vsync, &g_opt_bilinear, &g_opt_fog,      &g_opt_score_items};
    for (int32_t* w : words) *w = 0;
    for (int32_t& w : g_display_options_before) w = 0;
    for (int32_t* w : words) *w = 1;
    for (int32_t& w : g_display_options_before) w = 1;

    HostFile file = host_file_open("config.dat", HOST_FILE_READ);
    if (!file) return;
    if (host_file_size(file) == 20) {
        int32_t* fields[] = {&g_opt_windowed, &g_opt_color32, &g_opt_vsync, &g_opt_bilinear, &g_opt_fog};
        for (int32_t* f : fields) {
            int32_t v;
            // A word that cannot be read keeps its default. Every option is on
            // or off, so anything but 0 reads as on: the options screen can
            // only flip a value that is 0 or 1.
            if (host_file_read(file, &v, 4) == 4) *f = v != 0 ? 1 : 0;
        }
    }
    host_file_close(file);
}
