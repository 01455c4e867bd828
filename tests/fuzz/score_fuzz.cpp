// "score.dat": loaded over the defaults, a result sorted in, and saved again.
#include <cstdio>

#include "frontend/flow.h"
#include "frontend/ranking.h"
#include "host/headless.h"
#include "tests/fuzz/fuzz_support.h"
#include "world/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScratchDir scratch;
    headless_reset();
    fuzz_write_file("score.dat", data, size);
    ranking_init();
    g_character = 1;
    g_entry_score = 777;
    const int32_t row = ranking_insert_score();
    if (row < 0 || row > RANKING_ROWS) __builtin_trap();
    ranking_save();
    // The save always leaves a whole table.
    FILE* f = std::fopen("score.dat", "rb");
    if (!f || std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) != 528) __builtin_trap();
    std::fclose(f);
    return 0;
}
