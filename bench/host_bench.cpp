// The host benchmark: start-up to the first title frame against a bare decode
// of the atlas, the sound conversion against SDL's, the frame clock's
// processor use against a spinning clock, and the headless game's resident
// memory against its goal. Every figure is printed beside its peer.
//
//   orvel-host-bench [--game-dir DIR] [benchmark flags]
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/collector.h"
#include "frontend/play.h"
#include "host/audio.h"
#include "host/audio_device.h"
#include "host/headless.h"
#include "host/headless_audio.h"
#include "host/image.h"
#include "host/wall_clock.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/sound.h"
#include "world/hud.h"
#include "world/player.h"
#include "world/scene.h"

namespace {

struct Wave {
    HostWaveFormat format{};
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
};
std::vector<Wave> g_waves;
std::vector<uint8_t> g_atlas;

// The fmt and data chunks of a RIFF wave, as the game finds them.
bool read_wave(const uint8_t* p, uint32_t size, Wave* w) {
    if (size < 12 || std::memcmp(p, "RIFF", 4) || std::memcmp(p + 8, "WAVE", 4)) return false;
    bool have_fmt = false;
    for (uint32_t at = 12; at + 8 <= size;) {
        uint32_t n;
        std::memcpy(&n, p + at + 4, 4);
        if (n > size - at - 8) return false;
        if (!std::memcmp(p + at, "fmt ", 4) && n >= 16) {
            std::memcpy(&w->format, p + at + 8, 16);
            have_fmt = true;
        } else if (!std::memcmp(p + at, "data", 4)) {
            w->data = p + at + 8;
            w->bytes = n;
            return have_fmt;
        }
        at += 8 + n + (n & 1);
    }
    return false;
}

void sdl_convert(const Wave& w, AudioSamples* out) {
    SDL_AudioCVT cvt;
    SDL_BuildAudioCVT(&cvt, w.format.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB, (Uint8)w.format.channels,
                      (int)w.format.samples_per_sec, AUDIO_S16SYS, HOST_AUDIO_CHANNELS, HOST_AUDIO_RATE);
    const uint32_t whole = w.bytes / w.format.block_align * w.format.block_align;
    std::vector<uint8_t> work((size_t)whole * (size_t)cvt.len_mult);
    std::memcpy(work.data(), w.data, whole);
    cvt.buf = work.data();
    cvt.len = (int)whole;
    if (cvt.needed) SDL_ConvertAudio(&cvt);
    out->resize((cvt.needed ? (size_t)cvt.len_cvt : whole) / 2);
    std::memcpy(out->data(), work.data(), out->size() * 2);
}

uint64_t g_output_samples = 0;

void BM_ConvertSounds(benchmark::State& state) {
    AudioSamples out;
    uint64_t samples = 0;
    for (auto _ : state) {
        samples = 0;
        for (const Wave& w : g_waves) {
            if (state.range(0))
                sdl_convert(w, &out);
            else
                audio_convert(w.format, w.data, w.bytes, &out);
            samples += out.size() / (state.range(0) ? HOST_AUDIO_CHANNELS : w.format.channels);
            benchmark::DoNotOptimize(out.data());
        }
    }
    g_output_samples = samples;
    state.counters["frames"] = static_cast<double>(samples);
}

void BM_AtlasDecode(benchmark::State& state) {
    for (auto _ : state) {
        HostImage image;
        if (!image_decode_png(g_atlas.data(), g_atlas.size(), &image)) state.SkipWithError("atlas does not decode");
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

// The whole game from its entry to the first title frame presented (and its
// shut-down, a small part).
void BM_StartupToTitle(benchmark::State& state) {
    for (auto _ : state) {
        headless_reset();
        headless_audio_reset();
        headless_set_frame_limit(1);
        WinMain(nullptr, nullptr, "", 1);
        if (!headless_message_boxes().empty()) state.SkipWithError("start-up showed a message box");
    }
}

// Processor time over real time while the frame loop waits out 30 idle frames.
double wait_cores(uint32_t (*clock)()) {
    const auto cpu = [] {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec * 1e-9;
    };
    const auto real0 = std::chrono::steady_clock::now();
    const double cpu0 = cpu();
    for (int frame = 0; frame < 30; ++frame) {
        const uint32_t t0 = clock();
        while (static_cast<double>(static_cast<uint32_t>(clock() - t0)) < 16.666666) {}
    }
    return (cpu() - cpu0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - real0).count();
}

uint32_t spinning_clock() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Peak resident memory of the headless game through 600 frames of a recorded
// play, in a child so that the benchmark's own memory is not counted.
double headless_game_peak_mb() {
    pid_t pid = fork();
    if (pid == 0) {
        headless_reset();
        headless_audio_reset();
        headless_set_frame_limit(600);
        headless_set_frame_hook([](uint32_t frame) {
            if (frame == 0 && g_scene == SCENE_TITLE) {
                g_character = 0;
                g_stage = 1;
                g_play_mode = PLAY_MODE_PLAYBACK;
                start_new_game();
            }
        });
        WinMain(nullptr, nullptr, "", 1);
        _exit(0);
    }
    int status = 0;
    rusage use{};
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return -1;
    return use.ru_maxrss / 1024.0;
}

BENCHMARK(BM_AtlasDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv) {
    std::string dir = ORVEL_GAME_DIR;
    std::vector<char*> rest = {argv[0]};
    static char repetitions[] = "--benchmark_repetitions=3";
    rest.push_back(repetitions);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--game-dir") && i + 1 < argc)
            dir = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    int rest_argc = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_argc, rest.data());

    // The game writes its score table where it runs: run it in a scratch copy.
    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / ("orvel-host-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    for (const char* name : {"data.dat", "map.dat"}) fs::copy_file(fs::path(dir) / name, scratch / name);
    if (chdir(scratch.c_str()) != 0) {
        std::fprintf(stderr, "orvel-host-bench: cannot enter %s\n", scratch.c_str());
        return 1;
    }
    // First, while this process holds little: the child starts with whatever
    // is resident here, and that is not the game's.
    const double peak_mb = headless_game_peak_mb();
    if (!load_archive()) {
        std::fprintf(stderr, "orvel-host-bench: cannot read %s/data.dat\n", dir.c_str());
        return 1;
    }
    uint32_t size = 0;
    const uint8_t* atlas = archive_entry(ARCHIVE_ATLAS, &size);
    g_atlas.assign(atlas, atlas + size);
    for (int s = 0; s < SOUND_COUNT; ++s) {
        const uint8_t* p = archive_entry(ARCHIVE_FIRST_SOUND + s, &size);
        Wave w;
        if (p && read_wave(p, size, &w)) g_waves.push_back(w);
    }

    FastestRunCollector reporter;
    reporter.cpu_time = true;   // none of these waits
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double decode = reporter.ns["BM_AtlasDecode"], startup = reporter.ns["BM_StartupToTitle"];
    const double ours = reporter.ns["BM_ConvertSounds/0"], sdl = reporter.ns["BM_ConvertSounds/1"];
    std::printf("\n");
    if (decode > 0 && startup > 0)
        std::printf(
            "start-up to the title: %.1f ms, bare atlas decode %.1f ms, ratio %.2f (goal at most 1.5, under 150 ms)\n",
            startup / 1e6, decode / 1e6, startup / decode);
    if (ours > 0 && sdl > 0 && g_output_samples > 0)
        std::printf("sound conversion of %zu sounds: ours %.2f ms (%.1f ns a frame), SDL's %.2f ms (%.1f ns a frame)\n",
                    g_waves.size(), ours / 1e6, ours / g_output_samples, sdl / 1e6, sdl / g_output_samples);
    std::printf("frame wait: %.3f of a core with the sleeping clock, %.3f with a spinning one (goal at most 0.15)\n",
                wait_cores(wall_clock_ms), wait_cores(spinning_clock));
    std::printf("headless game, 600 frames of play: peak resident %.1f MB (goal at most 48 MB)\n", peak_mb);
    free_archive();
    chdir("/");
    fs::remove_all(scratch);
    return 0;
}
