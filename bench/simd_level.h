// --simd LEVEL of the drawing benchmarks: no wider loops than those named, as
// on a processor without AVX-512 ("avx2") or without AVX2 ("sse2").
#pragma once

#include <cstring>

#include "host/render_internal.h"

// False (nothing changed) for a level it does not know.
inline bool limit_simd(const char* level) {
    if (std::strcmp(level, "avx2") != 0 && std::strcmp(level, "sse2") != 0) return false;
    g_render_512_simd = false;
    if (!std::strcmp(level, "sse2")) g_render_wide_simd = false;
    return true;
}
