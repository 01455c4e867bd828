// The application shell: entry, message loop, frame clock, start-up and
// shut-down, the heap wrappers and the three map buffers.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/host.h"

// Size in bytes of each of the two layers, tile and spawn.
constexpr int32_t MAP_LAYER_SIZE = 58500;
constexpr int32_t INPUT_RECORD_SIZE = 15000;
// 1000 / 60, cut after six decimals.
constexpr double FRAME_TIME_MS = 16.666666;

// The game the shell runs, from the layers above it: the initialisation once
// the window exists, the object pool taken at start-up and given back at
// shut-down, and the score table written at shut-down. The registration unit
// (app/register.cpp) provides it.
struct AppGame {
    void (*init_game)(HostWindow window);
    int (*create_object_pool)();
    void (*destroy_object_pool)();
    void (*ranking_save)();
};
extern const AppGame g_app_game;

extern void* g_hinstance;
extern HostWindow g_hwnd;
extern char g_window_class[100];
extern char g_window_title[100];
// These three are allocated and freed together, and are null after free_map_buffers.
extern uint8_t* g_tile_layer;
extern uint8_t* g_spawn_layer;
extern uint8_t* g_input_record;

int WinMain(void* instance, void* previous_instance, const char* command_line, int show_command);
void register_window_class(void* instance);
int create_main_window(void* instance, int show_command);
intptr_t main_window_proc(HostWindow window, uint32_t message, intptr_t wparam, intptr_t lparam);
void app_startup(HostWindow window);
void app_shutdown();
void run_frame();
void update_frame();
HostWindow main_window_handle();
void center_on_desktop(int* x, int* y, int width, int height);
// Can return null, so callers must test the result; release the block with mem_free.
void* mem_alloc(size_t size);
void mem_free(void* block);
// Returns 0 on failure, possibly with some buffers allocated; the caller must then call
// free_map_buffers.
int alloc_map_buffers();
void free_map_buffers();
