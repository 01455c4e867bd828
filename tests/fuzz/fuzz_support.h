// Shared by the fuzz targets: the readers that take their input from a file in
// the working directory get a scratch directory of their own.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

inline void fuzz_enter_scratch_dir() {
    static std::string dir;
    if (!dir.empty()) return;
    // In memory where possible: every run writes its file, and the score table is flushed to disk.
    char pattern[] = "/dev/shm/orvel-fuzz-XXXXXX";
    if (access("/dev/shm", W_OK) != 0) std::memcpy(pattern, "/tmp/orvel-fuzz-XXXXXX", sizeof "/tmp/orvel-fuzz-XXXXXX");
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    dir = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
}

inline void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}
