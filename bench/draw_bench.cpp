// The drawing benchmark. One realistic frame: background panel 0, the fogged
// 3D floor, a full view of 32-pixel tiles, 150 sprites of mixed sizes (some
// tinted, translucent, scaled or mirrored) and the HUD's digits. The 2D quads
// of that frame, and those of the busiest views of the recorded plays (views/,
// written by orvel-frames-bench --dump), are also drawn through SDL's software
// renderer, and each time is printed beside SDL's with their ratio (and the
// instructions, where the kernel lets them be counted).
//
//   orvel-draw-bench [--atlas-dir DIR] [--write-frame PATH] [--draw-frames N FILTER] [--draw-quads N WHO [VIEW]]
//                    [--simd avx2|sse2] [--smoke] [benchmark flags]
// --draw-frames draws N whole frames with filter 0 (point) or 1 (bilinear) and
// stops: a fixed amount of work for instruction-counting profilers.
// --draw-quads likewise draws a view's 2D quads N times on the device with
// WHO 0 (point) or 1 (bilinear), or with SDL's software renderer for WHO 2;
// VIEW is the view's number in the summary (0, the synthetic frame, when not
// given). --smoke times the 2D quads alone, briefly and by processor time (fair
// on a busy machine), and fails when the device takes more than a quarter of
// SDL's time on any view. --simd draws with no wider loops than those named,
// as on a processor without AVX-512 (avx2) or without AVX2 (sse2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/collector.h"
#include "bench/instructions.h"
#include "bench/simd_level.h"
#include "bench/view_quads.h"
#include "host/bench/sdl_quads.h"
#include "host/headless_render.h"
#include "host/image.h"
#include "platform/archive.h"
#include "platform/draw2d.h"
#include "platform/floor3d.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/sprite.h"

namespace {

// A fixed seed makes each run draw the same sprites, which keeps timings and pictures comparable.
uint32_t g_seed = 1;
uint32_t next_random() {
    g_seed = g_seed * 1103515245u + 12345u;
    // The low bits of this kind of generator repeat after very short periods, so they are dropped
    // before callers take a remainder.
    return g_seed >> 8;
}

// Every cell of the view, or (for the picture) a ground, a ledge and a column.
bool g_full_tiles = true;

// The 16 by 21 cells are shifted by 7 and 13 pixels, so tiles on all four edges hang partly
// outside the 640 by 480 view. They reach x 665 and y 499, leaving no gap.
void draw_tiles_view() {
    for (int32_t i = 0; i < 16; ++i)
        for (int32_t j = 0; j < 21; ++j) {
            // For the sparse picture: rows 13 to 15 are the ground, row 9 from column 4 to 9 the
            // ledge, and column 16 from row 6 down the column.
            if (!g_full_tiles && !(i >= 13 || (i == 9 && j >= 4 && j < 10) || (j == 16 && i >= 6))) continue;
            // Picks one of ten neighbouring 32-pixel tiles in the atlas, so adjacent cells differ.
            // Row 1, column 2 gives 13 % 10 = 3, whose source starts at x 608.
            const int32_t k = (i * 7 + j * 3) % 10;
            const RECT src = {512 + 32 * k, 197, 544 + 32 * k, 229};
            const RECT dest = {j * 32 - 7, i * 32 - 13, j * 32 + 25, i * 32 + 19};
            draw_sprite(&dest, &src, 0xFFFFFFFFu, nullptr);
        }
}

// Arguments for one draw_sprite call, worked out beforehand so that the timed frame spends nothing
// on choosing them.
struct BenchSprite {
    RECT dest, src;
    uint32_t colour;
};
std::vector<BenchSprite> g_sprites;

// Appends to g_sprites, so it is meant to run once; a second call would double the sprite count.
// The order of the next_random calls fixes the layout, and adding or moving one changes every
// sprite after it.
void make_sprites() {
    g_seed = 1;
    const int32_t sizes[] = {16, 24, 32, 32, 48, 64, 96};
    for (int i = 0; i < 150; ++i) {
        const int32_t w = sizes[next_random() % 7], h = sizes[next_random() % 7];
        // Subtracting the size keeps the source rectangle inside the first 1400 by 1680 pixels of
        // the atlas.
        const int32_t sx = static_cast<int32_t>(next_random() % (1400 - w));
        const int32_t sy = static_cast<int32_t>(next_random() % (1680 - h));
        const int32_t scale = i % 6 == 0 ? 2 : 1;
        // Positions run from -20 to 579 and -20 to 419, so some sprites cross the screen edges and
        // exercise clipping.
        const int32_t x = static_cast<int32_t>(next_random() % 600) - 20,
                      y = static_cast<int32_t>(next_random() % 440) - 20;
        BenchSprite s{{x, y, x + w * scale, y + h * scale}, {sx, sy, sx + w, sy + h}, 0xFFFFFFFFu};
        if (i % 5 == 0) s.colour = 0xFFFF0000u;
        // Comes after the red tint and replaces it when both match, as for i = 35. Sprite 0 meets
        // every condition: doubled, translucent and mirrored.
        if (i % 7 == 0) s.colour = 0x80FFFFFFu;
        // Mirroring is expressed by a destination whose left is greater than its right.
        if (i % 9 == 0) std::swap(s.dest.left, s.dest.right);
        g_sprites.push_back(s);
    }
}

// In each call the last argument is the place value of the leading digit and must agree with the
// digit count before it: 3 digits go with 100, 8 with 10000000.
void draw_hud() {
    draw_number_small(10, 10, 1234567, 8, 10000000);
    draw_number_small(10, 24, 99999999, 8, 10000000);
    draw_number_small(560, 10, 87, 3, 100);
    draw_number_small(560, 24, 3, 2, 10);
    draw_number_small(600, 24, 10, 2, 10);
    draw_number_small(300, 10, 1500, 4, 1000);
    draw_number_large(200, 400, 8675309, 8, 10000000);
    draw_number_huge_centered(330, 12345, 8, 10000000);
}

// Drawn back to front, so the order decides what covers what. Needs make_sprites and
// set_floor_view to have run.
void draw_scene() {
    draw_background_0();
    draw_3d_pass(draw_floor_quad);
    draw_tiles_view();
    for (const BenchSprite& s : g_sprites) draw_sprite(&s.dest, &s.src, s.colour, nullptr);
    draw_hud();
}

// The picture for looking at: each kind of drawing once, side by side.
void draw_showcase() {
    g_full_tiles = false;
    draw_background_0();
    draw_3d_pass(draw_floor_quad);
    draw_tiles_view();
    // Put back at once, because the benchmark frames drawn later expect the full view of tiles.
    g_full_tiles = true;
    // The figure is 22 by 43 pixels, and the row of five below is drawn at that same size.
    const RECT figure = {4, 393, 26, 436};
    const uint32_t colours[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF0000u, 0x80FFFFFFu, 0x40FFFFFFu};
    for (int i = 0; i < 5; ++i) {
        const int32_t x = 40 + i * 40;
        RECT dest = {x, 330, x + 22, 373};
        if (i == 1) std::swap(dest.left, dest.right);   // mirrored
        draw_sprite(&dest, &figure, colours[i], nullptr);
    }
    draw_sprite_scaled(250, 287, 2, 0xFFFFFFFFu, &figure, nullptr);
    // Three times the figure's size, 66 by 129, with left and right exchanged to mirror it; its
    // bottom edge at 373 lines up with the row of five.
    const RECT mirrored3 = {366, 244, 300, 373};
    draw_sprite(&mirrored3, &figure, 0xFFFFFFFFu, nullptr);
    draw_character_icon(400, 340, 0);
    draw_character_icon(430, 337, 1);
    const RECT strips[2] = {{470, 300, 520, 360}, {530, 300, 560, 360}};
    fill_rects(2, 0x80FFFFFFu, strips);
    draw_number_small(10, 10, 1234567, 8, 10000000);
    draw_number_small(560, 10, 87, 3, 100);
    draw_number_small(560, 24, 3, 2, 10);
    draw_number_large(20, 60, 8675309, 8, 10000000);
    draw_number_huge_centered(120, 1234509, 8, 10000000);
}

// Clears colour and depth, then runs the scene with the atlas bound. It leaves stage 0 without a
// texture, so code that draws outside this function must bind the atlas again.
void draw_whole_frame(void (*scene)() = draw_scene) {
    render_clear(g_device, 0, nullptr, RENDER_CLEAR_TARGET | RENDER_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    render_set_texture(g_device, 0, g_atlas);
    render_begin_scene(g_device);
    scene();
    render_set_texture(g_device, 0, nullptr);
    render_end_scene(g_device);
}

// A set of 2D quads as the device receives them, for point [0] and bilinear
// [1] filtering (the sprite code shifts by half a pixel for bilinear), and the
// point-filtered ones for SDL's software renderer, which samples the nearest texel.
struct QuadView {
    std::string name;
    std::vector<HeadlessDraw> quads[2];
    std::vector<SdlQuad> sdl;
};
// [0] is the synthetic frame; the recorded plays' views follow.
std::vector<QuadView> g_views;
SdlQuadRenderer* g_sdl = nullptr;

void use_filter(int bilinear) {
    // set_texture_filter takes no argument, so the option has to be in place before the call.
    g_opt_bilinear = bilinear;
    set_texture_filter();
}

void make_sdl_quads(QuadView* view) {
    for (const HeadlessDraw& d : view->quads[0]) {
        SdlQuad q;
        for (int k = 0; k < 4; ++k) {
            q.x[k] = d.screen[k].x;
            q.y[k] = d.screen[k].y;
            q.u[k] = d.screen[k].u;
            q.v[k] = d.screen[k].v;
        }
        q.colour = d.screen[0].diffuse;
        view->sdl.push_back(q);
    }
}

void capture_quads() {
    QuadView view;
    view.name = "synthetic frame";
    for (int f = 0; f < 2; ++f) {
        use_filter(f);
        headless_render_log_draws(true);
        headless_render_clear_draws();
        draw_whole_frame();
        for (HeadlessDraw& d : headless_render_draws())
            if (d.fvf == RENDER_FVF_SCREEN && d.screen.size() == 4) view.quads[f].push_back(d);
        headless_render_log_draws(false);
    }
    make_sdl_quads(&view);
    g_views.push_back(std::move(view));
}

// The recorded plays' views, in the order of their file names.
bool load_views(const std::string& dir) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.path().extension() == ".quads") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        ViewQuads read;
        std::string why;
        if (!read_view(path, &read, &why)) {
            std::fprintf(stderr, "orvel-draw-bench: %s\n", why.c_str());
            return false;
        }
        QuadView view;
        view.name = read.name.empty() ? std::filesystem::path(path).stem().string() : read.name;
        for (int f = 0; f < 2; ++f) view.quads[f] = view_draws(read, f != 0);
        make_sdl_quads(&view);
        g_views.push_back(std::move(view));
    }
    return true;
}

void draw_quads_on_device(const QuadView& view, int filter) {
    render_clear(g_device, 0, nullptr, RENDER_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    render_set_render_state(g_device, RENDER_RS_ZWRITEENABLE, 0);
    render_set_fvf(g_device, RENDER_FVF_SCREEN);
    render_set_texture(g_device, 0, g_atlas);
    for (const HeadlessDraw& d : view.quads[filter])
        render_draw_primitive_up(g_device, RENDER_PT_TRIANGLEFAN, 2, d.screen.data(), sizeof(HeadlessScreenVertex));
}

InstructionCounter* g_counter = nullptr;

// Runs `body` for the benchmark's iterations, counting its instructions (the
// "instructions" counter, per iteration) where they can be counted.
template <typename Body>
void counted(benchmark::State& state, Body&& body) {
    const uint64_t before = g_counter->read();
    for (auto _ : state) body();
    if (g_counter->available() && state.iterations() > 0)
        state.counters["instructions"] =
            static_cast<double>(g_counter->read() - before) / static_cast<double>(state.iterations());
}

void BM_WholeFrame(benchmark::State& state) {
    use_filter(static_cast<int>(state.range(0)));
    counted(state, [] {
        draw_whole_frame();
        benchmark::DoNotOptimize(render_back_buffer(g_device)[0]);
    });
}

void BM_FloorPass(benchmark::State& state) {
    use_filter(static_cast<int>(state.range(0)));
    // Bound once outside the loop, since draw_whole_frame leaves no texture set.
    render_set_texture(g_device, 0, g_atlas);
    for (auto _ : state) {
        render_begin_scene(g_device);
        draw_3d_pass(draw_floor_quad);
        render_end_scene(g_device);
        benchmark::DoNotOptimize(render_back_buffer(g_device)[0]);
    }
    // Counts pixels whose depth differs from the far value 0xFFFF. This function makes no clear of
    // its own, so depths written earlier can count too.
    int covered = 0;
    for (int i = 0; i < 640 * 480; ++i) covered += render_depth_buffer(g_device)[i] != 0xFFFF;
    state.counters["pixels"] = covered;
}

// Arguments: the view, then 0 point or 1 bilinear filtering.
void BM_Quads2dDevice(benchmark::State& state) {
    const QuadView& view = g_views[static_cast<size_t>(state.range(0))];
    const int filter = static_cast<int>(state.range(1));
    use_filter(filter);
    counted(state, [&] {
        draw_quads_on_device(view, filter);
        benchmark::DoNotOptimize(render_back_buffer(g_device)[0]);
    });
    state.counters["quads"] = static_cast<double>(view.quads[filter].size());
    state.SetLabel(view.name);
}

void BM_Quads2dSdl(benchmark::State& state) {
    if (!g_sdl) {
        state.SkipWithError("SDL software renderer not available");
        return;
    }
    const QuadView& view = g_views[static_cast<size_t>(state.range(0))];
    counted(state, [&] {
        sdl_quads_draw(g_sdl, view.sdl.data(), view.sdl.size());
        benchmark::DoNotOptimize(sdl_quads_pixels(g_sdl)[0]);
    });
    state.SetLabel(view.name);
}

void register_quad_benchmarks() {
    for (int64_t v = 0; v < static_cast<int64_t>(g_views.size()); ++v) {
        benchmark::RegisterBenchmark("BM_Quads2dDevice", BM_Quads2dDevice)
            ->Args({v, 0})
            ->Args({v, 1})
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Quads2dSdl", BM_Quads2dSdl)->Arg(v)->Unit(benchmark::kMicrosecond);
    }
}

// Argument: 0 point filtering, 1 bilinear filtering (the options' default).
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}   // namespace

int main(int argc, char** argv) {
    std::string dir = ORVEL_GAME_DIR;
    std::string frame_path;
    int draw_frames = -1, draw_filter = 1, draw_quads = -1, quads_by = 1;
    size_t quads_view = 0;
    bool smoke = false;
    std::vector<char*> rest = {argv[0]};
    // Several runs of each by default: the summary takes the fastest, the one
    // least disturbed by other work on the machine.
    static char repetitions[] = "--benchmark_repetitions=5";
    bool repetitions_given = false;
    static char smoke_filter[] = "--benchmark_filter=Quads2d";
    static char smoke_time[] = "--benchmark_min_time=0.05";
    static char smoke_repetitions[] = "--benchmark_repetitions=3";
    for (int i = 1; i < argc; ++i) {
        if (!std::strncmp(argv[i], "--benchmark_repetitions", 23)) repetitions_given = true;
        if (!std::strcmp(argv[i], "--smoke")) smoke = true;
    }
    if (smoke)
        rest.insert(rest.end(), {smoke_filter, smoke_time, smoke_repetitions});
    else if (!repetitions_given)
        rest.push_back(repetitions);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--atlas-dir") && i + 1 < argc)
            dir = argv[++i];
        else if (!std::strcmp(argv[i], "--write-frame") && i + 1 < argc)
            frame_path = argv[++i];
        else if (!std::strcmp(argv[i], "--draw-frames") && i + 2 < argc) {
            draw_frames = std::atoi(argv[++i]);
            draw_filter = std::atoi(argv[++i]) != 0;
        } else if (!std::strcmp(argv[i], "--draw-quads") && i + 2 < argc) {
            draw_quads = std::atoi(argv[++i]);
            quads_by = std::atoi(argv[++i]);
            if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9')
                quads_view = static_cast<size_t>(std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--simd") && i + 1 < argc) {
            if (!limit_simd(argv[++i])) {
                std::fprintf(stderr, "orvel-draw-bench: --simd takes avx2 or sse2\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--smoke"))
            rest.push_back(argv[i]);
    }
    int rest_argc = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_argc, rest.data());

    if (chdir(dir.c_str()) != 0 || !load_archive()) {
        std::fprintf(stderr, "orvel-draw-bench: cannot read %s/data.dat\n", dir.c_str());
        return 1;
    }
    g_opt_windowed = 1;
    g_opt_color32 = 1;
    g_opt_bilinear = 1;
    g_opt_fog = 1;
    if (!create_graphics(nullptr)) {
        std::fprintf(stderr, "orvel-draw-bench: no device\n");
        return 1;
    }
    set_floor_view(0.0f, 1.5f, -10.0f, 12.0f, 1024.0f);
    make_sprites();
    capture_quads();
    if (!load_views(ORVEL_VIEW_DIR)) return 1;
    if (!frame_path.empty()) {
        for (int f = 0; f < 2; ++f) {
            use_filter(f);
            draw_whole_frame(draw_showcase);
            image_write_png_file(frame_path + (f ? ".bilinear.png" : ".point.png"), render_back_buffer(g_device), 640,
                                 480, false);
        }
        use_filter(1);
        draw_whole_frame();
        image_write_png_file(frame_path + ".bench.png", render_back_buffer(g_device), 640, 480, false);
    }
    if (draw_frames >= 0) {
        use_filter(draw_filter);
        for (int i = 0; i < draw_frames; ++i) draw_whole_frame();
        release_graphics();
        free_archive();
        return 0;
    }
    g_sdl = sdl_quads_create(render_texture_pixels(g_atlas), static_cast<int>(render_texture_width(g_atlas)),
                             static_cast<int>(render_texture_height(g_atlas)));
    if (draw_quads >= 0) {
        if (quads_view >= g_views.size()) {
            std::fprintf(stderr, "orvel-draw-bench: there are %zu views\n", g_views.size());
            return 2;
        }
        const QuadView& view = g_views[quads_view];
        if (quads_by != 2) use_filter(quads_by != 0);
        for (int i = 0; i < draw_quads; ++i) {
            if (quads_by != 2)
                draw_quads_on_device(view, quads_by != 0);
            else if (g_sdl)
                sdl_quads_draw(g_sdl, view.sdl.data(), view.sdl.size());
        }
        sdl_quads_destroy(g_sdl);
        release_graphics();
        free_archive();
        return 0;
    }
    if (!frame_path.empty() && g_sdl) {
        sdl_quads_draw(g_sdl, g_views[0].sdl.data(), g_views[0].sdl.size());
        std::string sdl_path = frame_path + ".sdl.png";
        image_write_png_file(sdl_path, sdl_quads_pixels(g_sdl), 640, 480, false);
    }

    InstructionCounter counter;
    g_counter = &counter;
    register_quad_benchmarks();
    FastestRunCollector reporter;
    reporter.cpu_time = smoke;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nfog on; %s\n",
                counter.available() ? "instructions per draw of all the quads" : "instructions cannot be counted here");
    const char* names[2] = {"point", "bilinear"};
    for (int f = 0; f < 2; ++f) {
        const double frame = reporter.ns["BM_WholeFrame/" + std::to_string(f)];
        if (frame > 0)
            std::printf(
                "%-8s whole synthetic frame on the device: %.3f ms (%.1f%% of the 16.7 ms frame; goal at most "
                "1.0 ms)\n",
                names[f], frame / 1e6, frame / 16.7e6 * 100.0);
    }
    int code = 0;
    double worst = 0.0;
    for (size_t v = 0; v < g_views.size(); ++v) {
        const std::string sdl_name = "BM_Quads2dSdl/" + std::to_string(v);
        const double sdl = reporter.ns[sdl_name];
        const double sdl_instructions = reporter.instructions[sdl_name];
        std::printf("%s, %zu quads:\n", g_views[v].name.c_str(), g_views[v].quads[0].size());
        for (int f = 0; f < 2; ++f) {
            const std::string name = "BM_Quads2dDevice/" + std::to_string(v) + "/" + std::to_string(f);
            const double ours = reporter.ns[name];
            if (!(ours > 0 && sdl > 0)) {
                code = smoke ? 1 : code;
                continue;
            }
            std::printf("  %-8s 2D quads: device %.3f ms, SDL software %.3f ms, ratio %.3f (goal at most 0.15)",
                        names[f], ours / 1e6, sdl / 1e6, ours / sdl);
            const double n = reporter.instructions[name];
            if (n > 0 && sdl_instructions > 0)
                std::printf("; %.2f M instructions against %.2f M, ratio %.3f", n / 1e6, sdl_instructions / 1e6,
                            n / sdl_instructions);
            std::printf("\n");
            worst = std::max(worst, ours / sdl);
        }
    }
    if (smoke) {
        constexpr double limit = 0.25;
        const bool slow = code != 0 || !(worst > 0 && worst <= limit);
        std::printf(
            "smoke: the 2D quads take at most %.3f of SDL's software renderer's processor time on any view "
            "(at most %.2f): %s\n",
            worst, limit, slow ? "too slow" : "fine");
        if (slow) code = 1;
    }
    sdl_quads_destroy(g_sdl);
    release_graphics();
    free_archive();
    return code;
}
