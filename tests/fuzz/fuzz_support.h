// Shared by the fuzz targets: the readers that take their input from a file in
// the working directory run in a scratch directory of their own, entered for
// each input and left after it, so that corpus paths given to the fuzzer keep
// their meaning.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzScratchDir {
public:
    FuzzScratchDir() {
        static const int dir = make();
        back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (back_ < 0 || ::fchdir(dir) != 0) std::abort();
    }
    ~FuzzScratchDir() {
        if (::fchdir(back_) != 0) std::abort();
        ::close(back_);
    }
    FuzzScratchDir(const FuzzScratchDir&) = delete;
    FuzzScratchDir& operator=(const FuzzScratchDir&) = delete;

private:
    static int make() {
        static std::string path;
        // In memory where possible: every input is written to a file, and the
        // score table is flushed to disk.
        path = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/orvel-fuzz-XXXXXX" : "/tmp/orvel-fuzz-XXXXXX";
        if (!::mkdtemp(path.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        });
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) std::abort();
        return fd;
    }
    int back_;
};

inline void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}
