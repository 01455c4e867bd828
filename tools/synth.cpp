// Writes the game's 29 sounds as sound_00.wav .. sound_28.wav.
//
//   orvel-synth OUTDIR [--list]
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/synth.h"

int main(int argc, char** argv) {
    static const char usage[] = "usage: orvel-synth OUTDIR [--list]\n";
    if (asks_for_help(argc, argv)) exit_with_usage(usage, true);
    if (argc < 2) exit_with_usage(usage, false);
    // The option is recognised only right after OUTDIR; any other word there is ignored and the
    // files are written without a listing.
    bool list = argc > 2 && !std::strcmp(argv[2], "--list");
    for (int n = 0; n < SYNTH_SOUND_COUNT; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/sound_%02d.wav", n);
        std::string path = std::string(argv[1]) + name;
        // The first failed write ends the run with status 1; files already written for lower
        // numbers stay in place.
        if (!save_file(path, encode_wave(to_pcm16(make_sound(n)), SYNTH_RATE))) {
            std::fprintf(stderr, "orvel-synth: cannot write %s\n", path.c_str());
            return 1;
        }
        if (list) std::printf("%2d %s\n", n, sound_description(n));
    }
    return 0;
}
