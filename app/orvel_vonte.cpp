// The game on the SDL back end. The command line is ignored.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "host/render.h"
#include "platform/app.h"
#include "platform/archive.h"

namespace {

// The atlas's bytes, straight from data.dat, for the render device to decode
// while the rest of start-up runs; false where the file does not hold them
// (the game's own reading of the archive then says what is wrong).
bool read_atlas(std::vector<uint8_t>* bytes) {
    const int fd = open("data.dat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto read_at = [fd](void* to, size_t n, off_t at) { return pread(fd, to, n, at) == static_cast<ssize_t>(n); };
    const off_t end = lseek(fd, 0, SEEK_END);   // the game refuses an archive past its limit unread
    if (end < 0 || end > static_cast<off_t>(ARCHIVE_MAX_SIZE)) {
        close(fd);
        return false;
    }
    int32_t offset = 0, size = 0;
    bool ok = read_at(&offset, 4, 4 * ARCHIVE_ATLAS) && offset >= 0;
    const off_t at = static_cast<off_t>(ARCHIVE_HEADER_SIZE) + offset;
    ok = ok && at + 4 <= end && read_at(&size, 4, at) && size > 0 && at + 4 + size <= end;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = read_at(bytes->data(), bytes->size(), at + 4);
    }
    close(fd);
    return ok;
}

}   // namespace

int main() {
    render_decode_ahead(read_atlas);
    return WinMain(nullptr, nullptr, "", 1);
}
