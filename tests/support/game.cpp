/*
 * Runs WinMain with a frame limit and a plain-function hook that forwards each frame to the
 * caller's std::function, kept in g_each_frame until the run ends.
 */
#include "tests/support/game.h"

#include "host/headless.h"
#include "platform/app.h"

namespace {
std::function<void(uint32_t)> g_each_frame;
void hook(uint32_t frame) {
    if (g_each_frame) g_each_frame(frame);
}
}   // namespace

int run_game(uint32_t frames, std::function<void(uint32_t)> each_frame) {
    g_each_frame = std::move(each_frame);
    headless_set_frame_limit(frames);
    headless_set_frame_hook(hook);
    int code = WinMain(nullptr, nullptr, "", 1);
    headless_set_frame_hook(nullptr);
    g_each_frame = {};
    return code;
}
