// The search player's forward model: a stage's recorded play run by the game
// on the headless back end, with the rasteriser on (as the game plays) and off
// (as the search plays it), on a stage without a boss and on a boss stage.
// Prints game updates per second of processor time for each.
//
//   orvel-search-model-bench [benchmark flags]   (needs build/game/ data.dat and map.dat)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <string>

#include "host/headless.h"
#include "host/headless_render.h"
#include "platform/app.h"
#include "tools/search_stage_watch.h"

namespace {

StageWatch* g_watch = nullptr;
double g_play_start = 0.0, g_play_end = 0.0;

// Processor time of this thread: fairer than the clock on a shared machine.
double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Only the play scene is timed: start-up (unpacking the archive) is no part of the model.
void hook(uint32_t frame) {
    const bool started = g_watch->run().started;
    g_watch->on_frame(frame);
    if (!started && g_watch->run().started) g_play_start = thread_seconds();
    if (g_watch->run().ended) {
        g_play_end = thread_seconds();
        headless_set_frame_limit(frame + 1);
    }
}

// Arguments: character, stage, rasteriser on (1) or off (0).
void BM_StagePlay(benchmark::State& state) {
    const int character = static_cast<int>(state.range(0)), stage = static_cast<int>(state.range(1));
    const bool raster = state.range(2) != 0;
    if (chdir(ORVEL_GAME_DIR) != 0) {
        state.SkipWithError("no game directory");
        return;
    }
    uint64_t updates = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        headless_reset();
        headless_render_set_raster(raster);
        StageWatch watch(character, stage, false);
        g_watch = &watch;
        headless_set_frame_hook(hook);
        headless_set_frame_limit(40000);
        WinMain(nullptr, nullptr, "", 1);
        headless_set_frame_hook(nullptr);
        updates += watch.run().updates;
        g_watch = nullptr;
        seconds += g_play_end - g_play_start;
        state.SetIterationTime(g_play_end - g_play_start);
    }
    state.counters["updates_per_s"] = seconds > 0 ? double(updates) / seconds : 0.0;
    state.SetLabel(std::to_string(character) + "-" + std::to_string(stage) +
                   (raster ? ", rasteriser on" : ", rasteriser off (search)"));
}
// Stage 0-1, and 0-8 with its boss fight.
BENCHMARK(BM_StagePlay)
    ->Args({0, 1, 1})
    ->Args({0, 1, 0})
    ->Args({0, 8, 1})
    ->Args({0, 8, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

}   // namespace

BENCHMARK_MAIN();
