// The mortar shell the ring boss's dropper lobs, and the backdrop fade that
// darkens the terrain behind the objects during the big boss attacks.
#pragma once
#include <cstdint>
#include "world/pool.h"

struct MortarShellBody;
using MortarShellFn = void (*)(MortarShellBody* body);

struct MortarShellBody {
    int32_t alive;
    int32_t layer;   // the record's draw layer after each update
    int32_t x, y;
    int32_t wait;
    int32_t w, h;
    MortarShellFn state_fn;
    MortarShellFn draw_fn;
};

struct BackdropFadeBody;
using BackdropFadeFn = void (*)(BackdropFadeBody* body);

// alpha must stay the first word: the stage object reads it there.
struct BackdropFadeBody {
    int32_t alpha;
    int32_t alive;
    BackdropFadeFn state_fn;
    BackdropFadeFn paint_fn;
};

constexpr int32_t MORTAR_SHELL_WAIT = 25;
constexpr int32_t MORTAR_SHELL_BOTTOM = 544;

void spawn_mortar_shell(int32_t x, int32_t y, int32_t kind, int32_t cell);
int mortar_shell_init(GameObject* record, int32_t x, int32_t y);
void mortar_shell_update(GameObject* record);
void mortar_shell_draw(GameObject* record);
void mortar_shell_rise(MortarShellBody* body);
void mortar_shell_wait(MortarShellBody* body);
void mortar_shell_fall(MortarShellBody* body);
void mortar_shell_draw_body(MortarShellBody* body);
void mortar_shell_draw_hidden(MortarShellBody* body);

void spawn_backdrop_fade(int32_t x, int32_t y, int32_t kind, int32_t cell);
int backdrop_fade_init(GameObject* record, int32_t x, int32_t y);
void backdrop_fade_update(GameObject* record);
void backdrop_fade_draw(GameObject* record);
void backdrop_fade_in(BackdropFadeBody* body);
void backdrop_fade_out(BackdropFadeBody* body);
void backdrop_fade_paint(BackdropFadeBody* body);
void start_backdrop_fade_out();
