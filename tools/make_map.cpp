// Converts the stage sources into "map.dat", refusing any stage that would
// break the game.
//
//   orvel-make-map [--drafts] OUT STAGEDIR
//
// STAGEDIR holds char0_stage01.tmx .. char1_stage10.tmx, each with its
// recorded input in a .input file of the same name. --drafts reports the
// problems but writes map.dat all the same, for trying out stages that are
// not finished; the game's own build never passes it.
//
//   orvel-make-map --report STAGEDIR
//
// prints for each stage its size, the enemies and hazards placed, its lips
// and the terrain rules' results (see stage_report), and writes nothing.
//
//   orvel-make-map --input-from-replay REPLAY.dat OUT.input
//
// turns a recording made by the game in record mode ("replay<S>_<C+1>.dat",
// a 32-bit length and the input bytes) into a stage's .input file.
#include <cstdio>
#include <cstring>

#include "tools/content_map.h"

namespace {
constexpr char kUsage[] =
    "usage: orvel-make-map [--drafts] OUT STAGEDIR\n"
    "       orvel-make-map --report STAGEDIR\n"
    "       orvel-make-map --input-from-replay REPLAY.dat OUT.input\n";

int input_from_replay(const char* replay, const char* out) {
    Bytes file;
    std::string why;
    if (!load_file(replay, &file, &why, TMX_MAX_BYTES)) {
        std::fprintf(stderr, "orvel-make-map: %s\n", why.c_str());
        return 1;
    }
    if (file.size() < 4) {
        std::fprintf(stderr, "orvel-make-map: %s: too short for a recording\n", replay);
        return 1;
    }
    uint32_t n = get_u32(file, 0);
    if (n > uint32_t(MAP_MAX_INPUT) || size_t(n) + 4 > file.size()) {
        std::fprintf(stderr, "orvel-make-map: %s: length %u does not fit the file\n", replay, n);
        return 1;
    }
    std::string text = write_input(Bytes(file.begin() + 4, file.begin() + 4 + long(n)));
    if (!save_file(out, Bytes(text.begin(), text.end()))) {
        std::fprintf(stderr, "orvel-make-map: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
}   // namespace

int main(int argc, char** argv) {
    if (asks_for_help(argc, argv)) exit_with_usage(kUsage, true);
    if (argc == 4 && !std::strcmp(argv[1], "--input-from-replay")) return input_from_replay(argv[2], argv[3]);
    bool drafts = argc > 1 && !std::strcmp(argv[1], "--drafts");
    const bool report = argc == 3 && !std::strcmp(argv[1], "--report");
    if (drafts) argc--, argv++;
    if (argc != 3) exit_with_usage(kUsage, false);
    std::string dir = argv[2];
    std::vector<Stage> slots;
    int problems = 0;
    for (int slot = 0; slot < MAP_SLOTS; slot++) {
        Stage s;
        std::string stem = stage_stem(slot), text, input, error;
        s.name = stem + ".tmx";
        s.number = slot % 10 + 1;
        if (!load_text_file(dir + "/" + stem + ".tmx", &text, &error, TMX_MAX_BYTES)) {
            std::fprintf(stderr, "orvel-make-map: %s\n", error.c_str());
            problems++;
            continue;
        }
        if (!parse_tmx(text, &s, &error)) {
            std::fprintf(stderr, "orvel-make-map: %s\n", error.c_str());
            problems++;
            continue;
        }
        if (!load_text_file(dir + "/" + stem + ".input", &input, &error, TMX_MAX_BYTES)) {
            std::fprintf(stderr, "orvel-make-map: %s\n", error.c_str());
            problems++;
            continue;
        }
        if (!parse_input(input, &s.input, &error)) {
            std::fprintf(stderr, "orvel-make-map: %s.input: %s\n", stem.c_str(), error.c_str());
            problems++;
            continue;
        }
        if (report)
            std::fputs(stage_report(s).c_str(), stdout);
        else
            for (const std::string& p : validate_stage(s)) {
                std::fprintf(stderr, "orvel-make-map: %s\n", p.c_str());
                problems++;
            }
        slots.push_back(std::move(s));
    }
    if (report) return problems ? 1 : 0;
    if (slots.size() == size_t(MAP_SLOTS))
        for (const std::string& p : validate_stage_set(slots)) {
            std::fprintf(stderr, "orvel-make-map: %s\n", p.c_str());
            problems++;
        }
    if (problems && !drafts) {
        std::fprintf(stderr, "orvel-make-map: %d problem(s); map.dat not written\n", problems);
        return 1;
    }
    if (problems && slots.size() != size_t(MAP_SLOTS)) {
        std::fprintf(stderr, "orvel-make-map: %d problem(s), and a stage is missing; map.dat not written\n", problems);
        return 1;
    }
    if (problems) std::fprintf(stderr, "orvel-make-map: %d problem(s); map.dat written as drafts\n", problems);
    if (!save_file(argv[1], build_map_file(slots))) {
        std::fprintf(stderr, "orvel-make-map: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
