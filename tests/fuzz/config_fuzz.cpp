// "config.dat": the options read over their defaults.
#include "host/headless.h"
#include "platform/keys.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScratchDir scratch;
    headless_reset();
    fuzz_write_file("config.dat", data, size);
    load_options();
    // Only a file of exactly five words is read; the unread options stay on.
    if (g_opt_sound != 1 || g_opt_music != 1 || g_opt_score_items != 1) __builtin_trap();
    if (size != 20 && (g_opt_windowed != 1 || g_opt_fog != 1)) __builtin_trap();
    return 0;
}
