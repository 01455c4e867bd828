// "map.dat" as a stage start reads it. The first byte picks the record
// (character and stage), the rest is the file. A record that loads is then
// walked the way the game walks it: both layers at every cell the view can
// reach.
#include "host/headless.h"
#include "platform/app.h"
#include "tests/fuzz/fuzz_support.h"
#include "world/input.h"
#include "world/map.h"
#include "world/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FuzzScratchDir scratch;
    static bool ready = [] {
        headless_reset();
        return alloc_map_buffers() != 0;
    }();
    if (!ready) __builtin_trap();
    g_character = data[0] & 1;
    g_stage = 1 + (data[0] >> 1) % 10;
    g_play_mode = (data[0] >> 5) % 3;
    fuzz_write_file("map.dat", data + 1, size - 1);
    if (load_map()) {
        uint32_t sum = 0;
        for (int32_t y = -64; y < 480 + 64; y += 32)
            for (int32_t x = -64; x < 640 + 64; x += 32)
                sum += get_layer_byte(x, y, g_tile_layer) + get_layer_byte(x, y, g_spawn_layer);
        volatile uint32_t keep = sum;
        (void)keep;
    }
    return 0;
}
