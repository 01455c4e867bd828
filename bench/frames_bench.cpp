// Every frame of the twenty recorded plays, drawn by the game on the headless
// back end and timed from the start of the frame to its present (processor
// time of the game's thread, the least of a few runs of each play), with the
// slowest frames printed with their stage and frame number.
//
//   orvel-frames-bench [--game-dir DIR] [--runs N] [--top N] [--simd avx2|sse2] [--slot C-S]...
//   orvel-frames-bench --dump C-S FRAME PATH   (the 2D quads of one frame, for orvel-draw-bench)
//   orvel-frames-bench --frame C-S FRAME       (under valgrind --tool=callgrind --collect-atstart=no:
//                                               that frame's drawing alone is counted)
// --simd draws with no wider loops than those named, as on a processor without
// AVX-512 (avx2) or without AVX2 (sse2).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/instructions.h"
#include "bench/recorded_plays.h"
#include "bench/simd_level.h"
#include "bench/view_quads.h"
#include "host/headless_render.h"

namespace {

// Processor time of the calling thread alone, so time it spends asleep or waiting for a processor
// does not count.
double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Points at the counter that main creates for the timing mode. frame_begins and frame_shown use it
// unchecked, so it must be set before a replay is given those two callbacks.
InstructionCounter* g_counter = nullptr;
double g_frame_start = 0.0;
uint64_t g_frame_instructions = 0;
std::vector<double> g_seconds;          // per frame, the least over the runs
std::vector<uint64_t> g_instructions;   // per frame, the least over the runs

// The counter is read before the clock here and after it in frame_shown, so the timed span lies
// inside the counted one and the cost of reading the counter stays out of the time.
void frame_begins(uint32_t) {
    g_frame_instructions = g_counter->read();
    g_frame_start = thread_seconds();
}

// Keeps the least time and the least instruction count separately, so the two figures of one frame
// can come from different runs. Runs of 0.9, 0.7 and 0.8 ms leave 0.7, which drops what other work
// on the machine added.
void frame_shown(uint32_t frame) {
    const double t = thread_seconds() - g_frame_start;
    const uint64_t n = g_counter->read() - g_frame_instructions;
    if (g_seconds.size() <= frame) {
        // New entries start so high that the first sample replaces them. If the first frame shown
        // were 5, six entries would be made and 0 to 4 would keep 1e9, which main reads as no
        // sample.
        g_seconds.resize(frame + 1, 1e9);
        g_instructions.resize(frame + 1, UINT64_MAX);
    }
    g_seconds[frame] = std::min(g_seconds[frame], t);
    g_instructions[frame] = std::min(g_instructions[frame], n);
}

uint32_t g_dump_frame = 0;
// Clearing before logging starts leaves just the wanted frame's draws in the list. dump_shown
// stops the logging but keeps the list, which main reads once the replay has returned.
void dump_begins(uint32_t frame) {
    if (frame == g_dump_frame) {
        headless_render_clear_draws();
        headless_render_log_draws(true);
    }
}
void dump_shown(uint32_t frame) {
    if (frame == g_dump_frame) headless_render_log_draws(false);
}

uint32_t g_counted_frame = 0;
// The macro flips collection rather than setting it, so this relies on callgrind starting with
// collection off: the flip here turns it on and the one in counted_shown turns it off again.
// Without the valgrind header both expand to nothing.
void counted_begins(uint32_t frame) {
    if (frame == g_counted_frame) CALLGRIND_TOGGLE_COLLECT;
}
void counted_shown(uint32_t frame) {
    if (frame == g_counted_frame) CALLGRIND_TOGGLE_COLLECT;
}

// One sampled frame with its play, so that frames of different plays can be ranked in one list.
struct SlowFrame {
    int slot;
    uint32_t frame;
    double seconds;
    uint64_t instructions;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: orvel-frames-bench [--game-dir DIR] [--runs N] [--top N] [--simd avx2|sse2] [--slot C-S]...\n"
                 "       orvel-frames-bench [--game-dir DIR] --dump C-S FRAME PATH\n"
                 "       orvel-frames-bench [--game-dir DIR] --frame C-S FRAME\n");
    std::exit(2);
}

}   // namespace

int main(int argc, char** argv) {
    std::string dir = ORVEL_GAME_DIR;
    int runs = 3, top = 12;
    std::vector<int> slots;
    int dump_slot = -1, counted_slot = -1;
    std::string dump_path;
    // A flag matches only when its operands follow it, so one cut short at the end of the line
    // falls through to usage() like an unknown word.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--game-dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            // Text that is not a number reads as 0 and is raised to 1, so there is at least one
            // run to take the least of.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--top" && i + 1 < argc) {
            top = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--simd" && i + 1 < argc) {
            if (!limit_simd(argv[++i])) usage();
        } else if (a == "--slot" && i + 1 < argc) {
            const int slot = slot_from_name(argv[++i]);
            if (slot < 0) usage();
            slots.push_back(slot);
        } else if (a == "--dump" && i + 3 < argc) {
            dump_slot = slot_from_name(argv[++i]);
            g_dump_frame = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            // Made absolute now, because the change to the scratch directory below would give a
            // relative path another meaning.
            dump_path = std::filesystem::absolute(argv[++i]).string();
            if (dump_slot < 0) usage();
        } else if (a == "--frame" && i + 2 < argc) {
            counted_slot = slot_from_name(argv[++i]);
            g_counted_frame = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            if (counted_slot < 0) usage();
        } else {
            usage();
        }
    }
    if (slots.empty())
        for (int s = 0; s < RECORDED_PLAY_SLOTS; ++s) slots.push_back(s);

    // The game writes its score table where it runs: run it in a scratch copy.
    namespace fs = std::filesystem;
    // The process number keeps benchmarks running at the same time out of each other's
    // directories.
    const fs::path scratch = fs::temp_directory_path() / ("orvel-frames-bench-" + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(scratch, error);
    for (const char* name : {"data.dat", "map.dat"}) fs::copy_file(fs::path(dir) / name, scratch / name, error);
    if (error || chdir(scratch.c_str()) != 0) {
        std::fprintf(stderr, "orvel-frames-bench: cannot copy the game from %s to %s\n", dir.c_str(), scratch.c_str());
        return 1;
    }
    int code = 0;
    // The modes exclude each other: --frame wins over --dump, and --runs, --top and --slot matter
    // only when neither is given.
    if (counted_slot >= 0) {
        replay_recorded_play(counted_slot, counted_begins, counted_shown);
    } else if (dump_slot >= 0) {
        replay_recorded_play(dump_slot, dump_begins, dump_shown);
        ViewQuads view;
        std::string why;
        const std::string name = slot_name(dump_slot) + " frame " + std::to_string(g_dump_frame);
        // A frame that drew no quads counts as a failure, so no empty view is written.
        if (!view_from_draws(name, headless_render_draws(), &view, &why) || view.corners.empty()) {
            std::fprintf(stderr, "orvel-frames-bench: %s: %s\n", name.c_str(),
                         view.corners.empty() ? "no quads drawn" : why.c_str());
            code = 1;
        } else if (!write_view(dump_path, view)) {
            std::fprintf(stderr, "orvel-frames-bench: cannot write %s\n", dump_path.c_str());
            code = 1;
        } else {
            // Each quad has four corners, so 240 corners are reported as 60 quads.
            std::printf("%s: %zu quads written to %s\n", name.c_str(), view.corners.size() / 4, dump_path.c_str());
        }
        headless_render_clear_draws();
    } else {
        InstructionCounter counter;
        // The counter outlives every replay in this branch, and the callbacks read differences, so
        // it never needs a reset between frames or runs.
        g_counter = &counter;
        std::vector<SlowFrame> all;
        std::printf("%-5s %7s %14s %12s\n", "play", "frames", "slowest frame", "ms");
        for (int slot : slots) {
            // Frame numbers start again at 0 in each play, so minima left from the previous slot
            // would mix with this one's.
            g_seconds.clear();
            g_instructions.clear();
            uint32_t ended = 0;
            for (int r = 0; r < runs; ++r) ended = replay_recorded_play(slot, frame_begins, frame_shown);
            // A play that never started makes the exit code 1, but the remaining slots are still
            // measured.
            if (ended == 0) {
                std::printf("%-5s: the recorded play did not start\n", slot_name(slot).c_str());
                code = 1;
                continue;
            }
            size_t slowest = 0;
            for (size_t f = 0; f < g_seconds.size(); ++f) {
                // Frames without a sample must not enter the ranking, where 1e9 seconds would put
                // them first.
                if (g_seconds[f] >= 1e9) continue;
                all.push_back({slot, static_cast<uint32_t>(f), g_seconds[f], g_instructions[f]});
                if (g_seconds[f] > g_seconds[slowest]) slowest = f;
            }
            std::printf("%-5s %7u %14zu %12.3f\n", slot_name(slot).c_str(), ended, slowest, g_seconds[slowest] * 1e3);
            std::fflush(stdout);
        }
        // Slowest first across all the plays, so all[0] is the figure for the summary line at the
        // end.
        std::sort(all.begin(), all.end(), [](const SlowFrame& a, const SlowFrame& b) { return a.seconds > b.seconds; });
        std::printf("\nthe %d slowest frames (least of %d runs each):\n", top, runs);
        for (int i = 0; i < top && i < static_cast<int>(all.size()); ++i) {
            const SlowFrame& s = all[static_cast<size_t>(i)];
            if (counter.available())
                std::printf("  %s frame %u: %.3f ms, %.1f M instructions\n", slot_name(s.slot).c_str(), s.frame,
                            s.seconds * 1e3, static_cast<double>(s.instructions) / 1e6);
            else
                std::printf("  %s frame %u: %.3f ms\n", slot_name(s.slot).c_str(), s.frame, s.seconds * 1e3);
        }
        if (!all.empty())
            std::printf("slowest frame of the recorded plays: %.3f ms (goal at most 1.0 ms)%s\n", all[0].seconds * 1e3,
                        counter.available() ? "" : "; instructions cannot be counted here");
    }
    // Leaves the scratch directory before deleting it; a failed removal does not change the exit
    // code.
    chdir("/");
    fs::remove_all(scratch, error);
    return code;
}
