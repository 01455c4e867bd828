// The search player's forward model: a stage's recorded play run by the game
// on the headless back end, with the rasteriser on (as the game plays) and off
// (as the search plays it). Prints game updates per second for both.
//
//   orvel-search-model-bench [benchmark flags]   (needs build/game/ data.dat and map.dat)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "host/headless.h"
#include "host/headless_render.h"
#include "platform/app.h"
#include "tools/search_stage_watch.h"

namespace {

StageWatch* g_watch = nullptr;
std::chrono::steady_clock::time_point g_play_start, g_play_end;

// Only the play scene is timed: start-up (unpacking the archive) is no part of the model.
void hook(uint32_t frame) {
    const bool started = g_watch->run().started;
    g_watch->on_frame(frame);
    if (!started && g_watch->run().started) g_play_start = std::chrono::steady_clock::now();
    if (g_watch->run().ended) {
        g_play_end = std::chrono::steady_clock::now();
        headless_set_frame_limit(frame + 1);
    }
}

void BM_StagePlay(benchmark::State& state) {
    const bool raster = state.range(0) != 0;
    if (chdir(ORVEL_GAME_DIR) != 0) {
        state.SkipWithError("no game directory");
        return;
    }
    uint64_t updates = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        headless_reset();
        headless_render_set_raster(raster);
        StageWatch watch(0, 1, false);
        g_watch = &watch;
        headless_set_frame_hook(hook);
        headless_set_frame_limit(40000);
        WinMain(nullptr, nullptr, "", 1);
        headless_set_frame_hook(nullptr);
        updates += watch.run().updates;
        g_watch = nullptr;
        seconds += std::chrono::duration<double>(g_play_end - g_play_start).count();
        state.SetIterationTime(std::chrono::duration<double>(g_play_end - g_play_start).count());
    }
    state.counters["updates_per_s"] = seconds > 0 ? double(updates) / seconds : 0.0;
    state.SetLabel(raster ? "rasteriser on" : "rasteriser off (search)");
}
BENCHMARK(BM_StagePlay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}   // namespace

BENCHMARK_MAIN();
