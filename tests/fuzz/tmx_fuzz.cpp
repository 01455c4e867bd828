// A Tiled stage source as the map tool reads it, and the checks after it.
#include <string>

#include "tools/content_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stage stage;
    stage.name = "fuzz.tmx";
    std::string error;
    if (parse_tmx_buffer(data, size, &stage, &error)) {
        const size_t cells = static_cast<size_t>(stage.width) * static_cast<size_t>(stage.height);
        if (stage.tiles.size() != cells || stage.spawns.size() != cells) __builtin_trap();
        stage.number = 1;   // every rule, the first stage's too
        validate_stage(stage);
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
