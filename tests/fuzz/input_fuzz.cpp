// A stage's recorded input as the tools read it (.input text): what parses
// must write back to text that parses to the same bytes.
#include <string>

#include "tools/content_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes input;
    std::string error;
    if (!parse_input(std::string(reinterpret_cast<const char*>(data), size), &input, &error)) return 0;
    Bytes again;
    if (!parse_input(write_input(input), &again, &error) || again != input) __builtin_trap();
    return 0;
}
