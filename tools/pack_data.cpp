// Packs "data.dat": the random table, the atlas image and the 29 sounds.
//
//   orvel-pack-data OUT --sounds DIR --atlas PNG
//
// DIR holds sound_00.wav .. sound_28.wav (from orvel-synth), PNG the painted
// 2048 by 2048 atlas (from orvel-paint-atlas).
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/content_archive.h"
#include "tools/content_image.h"

namespace {

constexpr char kUsage[] = "usage: orvel-pack-data OUT --sounds DIR --atlas PNG\n";

[[noreturn]] void usage() { exit_with_usage(kUsage, false); }

}   // namespace

int main(int argc, char** argv) {
    if (asks_for_help(argc, argv)) exit_with_usage(kUsage, true);
    if (argc < 2) usage();
    std::string out = argv[1], sounds, atlas;
    // An option takes the next argument as its value. One that stands last without a value falls
    // through to usage(), as does an unknown word.
    for (int i = 2; i < argc; i++) {
        if (!std::strcmp(argv[i], "--sounds") && i + 1 < argc)
            sounds = argv[++i];
        else if (!std::strcmp(argv[i], "--atlas") && i + 1 < argc)
            atlas = argv[++i];
        else
            usage();
    }
    if (sounds.empty() || atlas.empty()) usage();

    // The order of the pushes fixes each entry's index: 0 the random table, 1 the atlas, 2 to 30
    // the sounds, so sound s is entry s + 2.
    std::vector<Bytes> entries;
    entries.push_back(random_table_bytes(make_random_values(RANDOM_TABLE_SEED, RANDOM_TABLE_VALUES)));
    Bytes png;
    Image check;
    std::string why;
    if (!load_file(atlas, &png, &why)) {
        std::fprintf(stderr, "orvel-pack-data: %s\n", why.c_str());
        return 1;
    }
    // The image is decoded only to check that it can be read and has the right size; the archive
    // gets the PNG file's own bytes.
    if (!decode_png(png, &check)) {
        std::fprintf(stderr, "orvel-pack-data: cannot read the atlas %s\n", atlas.c_str());
        return 1;
    }
    if (check.width != 2048 || check.height != 2048) {
        std::fprintf(stderr, "orvel-pack-data: %s is %dx%d, not 2048x2048\n", atlas.c_str(), check.width, check.height);
        return 1;
    }
    entries.push_back(png);
    for (int s = 0; s < 29; s++) {
        char name[32];
        // The slash is part of the name because it is appended straight to the directory; sound 5
        // becomes "/sound_05.wav".
        std::snprintf(name, sizeof name, "/sound_%02d.wav", s);
        Bytes wav;
        // One sound that cannot be loaded ends the run. The archive is saved only after the loop,
        // so no incomplete one is written.
        if (!load_file(sounds + name, &wav, &why)) {
            std::fprintf(stderr, "orvel-pack-data: %s\n", why.c_str());
            return 1;
        }
        entries.push_back(wav);
    }
    if (!save_file(out, build_archive(entries))) {
        std::fprintf(stderr, "orvel-pack-data: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
