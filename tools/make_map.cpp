// Converts the stage sources into "map.dat", refusing any stage that would
// break the game.
//
//   orvel-make-map OUT STAGEDIR
//
// STAGEDIR holds char0_stage01.tmx .. char1_stage10.tmx, each with its
// recorded input in a .input file of the same name.
#include <cstdio>

#include "tools/content_map.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvel-make-map OUT STAGEDIR\n");
        return 2;
    }
    std::string dir = argv[2];
    std::vector<Stage> slots;
    int problems = 0;
    for (int slot = 0; slot < MAP_SLOTS; slot++) {
        Stage s;
        std::string stem = stage_stem(slot), text, input, error;
        s.name = stem + ".tmx";
        if (!load_text_file(dir + "/" + stem + ".tmx", &text)) {
            std::fprintf(stderr, "orvel-make-map: %s: cannot read\n", s.name.c_str());
            problems++;
            continue;
        }
        if (!parse_tmx(text, &s, &error)) {
            std::fprintf(stderr, "orvel-make-map: %s\n", error.c_str());
            problems++;
            continue;
        }
        if (!load_text_file(dir + "/" + stem + ".input", &input) || !parse_input(input, &s.input, &error)) {
            std::fprintf(stderr, "orvel-make-map: %s.input: %s\n", stem.c_str(), error.empty() ? "cannot read" : error.c_str());
            problems++;
            continue;
        }
        for (const std::string& p : validate_stage(s)) {
            std::fprintf(stderr, "orvel-make-map: %s\n", p.c_str());
            problems++;
        }
        slots.push_back(std::move(s));
    }
    if (problems) {
        std::fprintf(stderr, "orvel-make-map: %d problem(s); map.dat not written\n", problems);
        return 1;
    }
    if (!save_file(argv[1], build_map_file(slots))) {
        std::fprintf(stderr, "orvel-make-map: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
