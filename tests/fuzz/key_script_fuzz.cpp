// orvel-headless's key script: "FRAME down|up KEY" lines, '#' comments. A
// script is taken only when each line's frame is plain decimal digits.
#include <sstream>
#include <string>

#include "host/headless.h"

namespace {

bool frames_are_digits(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string frame;
        if (!(words >> frame)) continue;
        for (char c : frame)
            if (c < '0' || c > '9') return false;
    }
    return true;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headless_reset();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool taken = headless_load_key_script(text, &error);
    if (taken != error.empty()) __builtin_trap();
    if (taken && !frames_are_digits(text)) __builtin_trap();
    return 0;
}
