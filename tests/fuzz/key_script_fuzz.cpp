// orvel-headless's key script: "FRAME down|up KEY" lines.
#include <string>

#include "host/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headless_reset();
    std::string error;
    const bool taken = headless_load_key_script(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (taken != error.empty()) __builtin_trap();
    return 0;
}
