/*
 * Runs the whole game once per replay and lets a StageWatch steer it through two hooks, one before
 * each frame and one at each present. The caller's callbacks are passed on from those hooks until
 * the watch reports the end of play. The hooks are plain functions that share their state through
 * globals, so only one replay can run at a time.
 */
#include "bench/recorded_plays.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/headless.h"
#include "host/headless_audio.h"
#include "host/headless_render.h"
#include "platform/app.h"
#include "tools/content_map.h"
#include "tools/search_stage_watch.h"

namespace {

StageWatch* g_watch = nullptr;
void (*g_before)(uint32_t) = nullptr;
void (*g_after)(uint32_t) = nullptr;

// The watch goes first, so its work falls outside what before_frame starts to measure. On the
// frame where play has ended neither callback runs, which keeps them paired; frames before play
// starts are passed on too.
void on_frame(uint32_t frame) {
    g_watch->on_frame(frame);
    if (g_watch->run().ended) {
        headless_set_frame_limit(frame + 1);
        return;
    }
    if (g_before) g_before(frame);
}

void on_present(uint32_t frame, const uint32_t*) {
    if (g_after && !g_watch->run().ended) g_after(frame);
}

// Where the stage before it ended, as its digest says; a fresh start for a first stage.
StageStart start_of(int slot) {
    // Slot 10 is stage 1 of character 1 and starts fresh, while slot 12 (1-3) reads the digest of
    // slot 11 (1-2). A digest that cannot be read or parsed also gives the default start.
    if (slot % 10 == 0) return {};
    std::ifstream in(std::string(ORVEL_SOURCE_DIR) + "/content/stages/" + stage_stem(slot - 1) + ".digest");
    std::stringstream text;
    text << in.rdbuf();
    StageDigest before;
    if (!in || !parse_digest(text.str(), &before, nullptr)) return {};
    return start_after(before);
}

}   // namespace

std::string slot_name(int slot) { return std::to_string(slot / 10) + "-" + std::to_string(slot % 10 + 1); }

int slot_from_name(const std::string& name) {
    for (int slot = 0; slot < RECORDED_PLAY_SLOTS; ++slot)
        if (slot_name(slot) == name) return slot;
    return -1;
}

uint32_t replay_recorded_play(int slot, void (*before_frame)(uint32_t), void (*after_present)(uint32_t)) {
    headless_reset();   // frames and the clock count from 0 again for each run
    headless_audio_reset();
    StageWatch watch(slot / 10, slot % 10 + 1, false, start_of(slot));
    g_watch = &watch;
    g_before = before_frame;
    g_after = after_present;
    headless_set_frame_hook(on_frame);
    headless_render_set_present_hook(on_present);
    // An upper bound for a play that does not end; on_frame lowers it once play is over.
    headless_set_frame_limit(60000);
    WinMain(nullptr, nullptr, "", 1);
    // The hooks go before watch leaves scope, since both reach it through g_watch.
    headless_set_frame_hook(nullptr);
    headless_render_set_present_hook(nullptr);
    g_watch = nullptr;
    return watch.run().started ? watch.run().digest.frames : 0;
}
