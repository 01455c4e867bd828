// Entry, message loop, frame clock, start-up and shut-down.
#include "platform/app.h"

#include <cstdio>
#include <cstring>

#include "platform/archive.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "world/scene.h"

void* g_hinstance = nullptr;
HostWindow g_hwnd = nullptr;
char g_window_class[100];
char g_window_title[100];
uint8_t* g_tile_layer = nullptr;
uint8_t* g_spawn_layer = nullptr;
uint8_t* g_input_record = nullptr;

namespace {

// The class name resource of the game.
const char* const CLASS_NAME_STRING = "ORVELVONTE";

void show_error(HostWindow window, const char* text) { host_message_box(window, text, "error"); }

}   // namespace

int WinMain(void* instance, void*, const char*, int show_command) {
    std::snprintf(g_window_class, sizeof g_window_class, "%s", CLASS_NAME_STRING);
    std::snprintf(g_window_title, sizeof g_window_title, "%s", "ORVEL VONTE");
    register_window_class(instance);
    if (!create_main_window(instance, show_command)) return 0;
    for (;;) {
        HostMessage message;
        // Waiting messages go first, one per pass; a frame runs only when the queue is empty.
        if (host_peek_message(&message)) {
            if (message.message == HOST_WM_QUIT) return static_cast<int>(message.wparam);
            host_dispatch_message(&message);
        } else {
            run_frame();
        }
    }
}

void register_window_class(void*) { host_register_window_class(g_window_class, main_window_proc); }

int create_main_window(void* instance, int) {
    g_hinstance = instance;
    // Borders and caption are added so that 640 by 480 is left for the picture: with borders of 3
    // and a caption of 19, the window is 646 by 505.
    int w = 640 + 2 * host_frame_border_x();
    int h = 480 + host_caption_height() + 2 * host_frame_border_y();
    int x = 0, y = 0;
    center_on_desktop(&x, &y, w, h);
    g_hwnd = host_create_window(g_window_class, g_window_title, x, y, w, h);
    if (!g_hwnd) return 0;
    g_app_game.init_game(g_hwnd);
    // A failed start-up has already destroyed the window; nothing is shown then.
    if (host_window_exists(g_hwnd)) host_show_window(g_hwnd);
    return 1;
}

// A window wider than the desktop gets a negative x: 646 on 640 gives -3.
void center_on_desktop(int* x, int* y, int width, int height) {
    int right = 0, bottom = 0;
    host_desktop_size(&right, &bottom);
    *x = (right - width) / 2;
    *y = (bottom - height) / 2;
}

intptr_t main_window_proc(HostWindow window, uint32_t message, intptr_t wparam, intptr_t lparam) {
    switch (message) {
    // app_shutdown destroys the window itself; the HOST_WM_DESTROY that follows posts the quit
    // message that ends WinMain's loop.
    case HOST_WM_CLOSE: app_shutdown(); return 0;
    case HOST_WM_DESTROY: host_post_quit_message(0); return 0;
    default: return host_default_window_proc(window, message, wparam, lparam);
    }
}

HostWindow main_window_handle() { return g_hwnd; }

void* mem_alloc(size_t size) { return host_alloc(size); }

void mem_free(void* block) {
    if (block) host_free(block);
}

int alloc_map_buffers() {
    // Cleared first, so a failure partway leaves null for the buffers not reached and
    // free_map_buffers can release the rest. The caller must do that; nothing is freed here.
    g_tile_layer = nullptr;
    g_spawn_layer = nullptr;
    g_input_record = nullptr;
    g_tile_layer = static_cast<uint8_t*>(mem_alloc(MAP_LAYER_SIZE));
    if (!g_tile_layer) return 0;
    g_spawn_layer = static_cast<uint8_t*>(mem_alloc(MAP_LAYER_SIZE));
    if (!g_spawn_layer) return 0;
    g_input_record = static_cast<uint8_t*>(mem_alloc(INPUT_RECORD_SIZE));
    if (!g_input_record) return 0;
    std::memset(g_tile_layer, 0, MAP_LAYER_SIZE);
    std::memset(g_spawn_layer, 0, MAP_LAYER_SIZE);
    std::memset(g_input_record, 0, INPUT_RECORD_SIZE);
    return 1;
}

void free_map_buffers() {
    mem_free(g_tile_layer);
    mem_free(g_spawn_layer);
    mem_free(g_input_record);
    g_tile_layer = nullptr;
    g_spawn_layer = nullptr;
    g_input_record = nullptr;
}

// Each fatal failure gives back what the earlier stages took, then destroys the window, so a new
// stage needs its release added to the later fatal branches.
void app_startup(HostWindow window) {
    if (!alloc_map_buffers()) {
        show_error(window, "memory error1");
        free_map_buffers();
        host_destroy_window(window);
        return;
    }
    if (!g_app_game.create_object_pool()) {
        show_error(window, "memory error2");
        free_map_buffers();
        g_app_game.destroy_object_pool();
        host_destroy_window(window);
        return;
    }
    // load_archive also returns 0 for a missing, oversized or malformed data.dat, and may leave
    // g_archive allocated, hence free_archive in this branch.
    if (!load_archive()) {
        show_error(window, "memory error3");
        free_map_buffers();
        g_app_game.destroy_object_pool();
        free_archive();
        host_destroy_window(window);
        return;
    }
    // The one failure that does not end start-up: the game goes on without sound.
    if (!sound_init(window)) {
        show_error(window, "sound error");
        sound_release();
    }
    if (!create_graphics(window)) {
        show_error(window, "graphics error");
        free_map_buffers();
        g_app_game.destroy_object_pool();
        free_archive();
        sound_release();
        host_destroy_window(window);
        return;
    }
    set_scene(SCENE_TITLE);
    // Raised last, so no failure branch has to undo it; app_shutdown makes the matching call.
    host_time_begin_period(1);
}

void app_shutdown() {
    set_scene(SCENE_IDLE);
    host_time_end_period(1);
    g_app_game.destroy_object_pool();
    free_map_buffers();
    free_archive();
    sound_release();
    release_graphics();
    // Runs after the pool, maps, archive, sound and graphics are released, so it must not depend
    // on them.
    g_app_game.ranking_save();
    host_destroy_window(main_window_handle());
}

void run_frame() {
    // Taken before the work, so drawing and updating count toward the frame time. The unsigned
    // difference survives a clock wrap: from 0xFFFFFFF0 to 0x00000005 is 21 ms. Time lost to a
    // slow frame is not made up, since the next one takes a fresh t0.
    uint32_t t0 = host_time_ms();
    draw_frame();
    update_frame();
    // Spin: the clock has whole milliseconds, so a frame lasts at least 17 ms.
    while (static_cast<double>(static_cast<uint32_t>(host_time_ms() - t0)) < FRAME_TIME_MS) {}
}

void update_frame() {
    sound_clear_requests();
    // g_scene is read before the call, so a scene set during the update first runs in the next
    // frame. It indexes the table unchecked and must be a valid scene.
    g_scene_update[g_scene]();
    sound_play_requests();
}
