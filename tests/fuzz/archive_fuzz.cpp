// "data.dat" as the game reads it: the whole file, its offset table, every
// entry and the random numbers drawn from entry 0.
#include "host/headless.h"
#include "platform/archive.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScratchDir scratch;
    headless_reset();
    fuzz_write_file("data.dat", data, size);
    if (load_archive()) {
        // The random table's size field is never read; its values are drawn below.
        for (int32_t i = ARCHIVE_RANDOM_TABLE + 1; i < ARCHIVE_ENTRY_COUNT; ++i) {
            uint32_t n = 0;
            const uint8_t* entry = archive_entry(i, &n);
            // Every entry the archive accepted must lie inside the file.
            if (n > 0 && (entry < g_archive || n > g_archive_size || entry > g_archive + g_archive_size - n))
                __builtin_trap();
            volatile uint8_t touch = n > 0 ? entry[n - 1] : 0;
            (void)touch;
        }
        g_random_cursor = 0;
        for (int k = 0; k < 900; ++k) random_below(1 + k % 160);
    }
    free_archive();
    return 0;
}
