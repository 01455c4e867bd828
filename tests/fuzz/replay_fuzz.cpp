// A recorded play as the game replays it: a replay file ("replay<S>_<C>.dat":
// a 32-bit count and the input bytes, the input tail of a map record) put
// behind a small stage, loaded, and read byte by byte in playback until the
// stage ends.
#include <cstring>
#include <vector>

#include "host/headless.h"
#include "platform/app.h"
#include "tests/fuzz/fuzz_support.h"
#include "world/actor.h"
#include "world/input.h"
#include "world/map.h"
#include "world/scene.h"

namespace {

// A 4 by 3 stage for character 0, stage 1, the camera at (1, 1).
std::vector<uint8_t> stage_head() {
    std::vector<uint8_t> out(80, 0);
    const int32_t words[] = {0, 4, 3, 1, 1};
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    out.resize(out.size() + 2 * 12, 0);
    return out;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScratchDir scratch;
    static bool ready = [] {
        headless_reset();
        return alloc_map_buffers() != 0;
    }();
    if (!ready) __builtin_trap();
    std::vector<uint8_t> file = stage_head();
    file.insert(file.end(), data, data + size);
    fuzz_write_file("map.dat", file.data(), file.size());
    g_character = 0;
    g_stage = 1;
    g_play_mode = PLAY_MODE_PLAYBACK;
    if (!load_map()) return 0;
    g_input_cursor = 0;
    g_stage_cleared = 0;
    ActorBody body;
    std::memset(&body, 0, sizeof body);
    uint32_t sum = 0;
    for (int i = 0; i <= INPUT_RECORD_SIZE && !g_stage_cleared; ++i) {
        read_playback_input(&body);
        if (g_input_cursor < 0 || g_input_cursor >= INPUT_RECORD_SIZE) __builtin_trap();
        sum += body.input;
    }
    // Every recording ends its stage by its last byte.
    if (!g_stage_cleared) __builtin_trap();
    volatile uint32_t keep = sum;
    (void)keep;
    return 0;
}
