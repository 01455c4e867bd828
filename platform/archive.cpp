// "data.dat", read whole, and the random numbers drawn from its entry 0.
#include "platform/archive.h"

#include <cstring>

#include "host/host.h"
#include "platform/app.h"

uint8_t* g_archive = nullptr;
uint32_t g_archive_size = 0;
const int32_t* g_random_table = nullptr;
int32_t g_random_cursor = 0;

namespace {

int32_t read_i32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The file is outside input: every offset and size must lie inside it before
// anything reads through them.
bool archive_fits(const uint8_t* data, uint32_t size) {
    if (size < static_cast<uint32_t>(ARCHIVE_HEADER_SIZE)) return false;
    for (int32_t i = 0; i < ARCHIVE_ENTRY_COUNT; ++i) {
        int32_t offset = read_i32(data + 4 * i);
        if (offset < 0) return false;
        uint64_t header = static_cast<uint64_t>(ARCHIVE_HEADER_SIZE) + static_cast<uint64_t>(offset);
        if (header + 4 > size) return false;
        // The random table's size field is never read: only the values the
        // cursor reaches must be there.
        int32_t entry_size = read_i32(data + header);
        if (i != ARCHIVE_RANDOM_TABLE && entry_size < 0) return false;
        uint64_t need = i == ARCHIVE_RANDOM_TABLE ? static_cast<uint64_t>(RANDOM_TABLE_MIN_VALUES) * 4
                                                  : static_cast<uint64_t>(entry_size);
        if (header + 4 + need > size) return false;
    }
    return true;
}

}   // namespace

int load_archive() {
    HostFile file = host_file_open("data.dat", HOST_FILE_READ);
    if (!file) return 0;
    uint32_t size = host_file_size(file);
    if (size == 0xFFFFFFFFu || size > ARCHIVE_MAX_SIZE) {
        host_file_close(file);
        return 0;
    }
    g_archive = static_cast<uint8_t*>(mem_alloc(size));
    if (!g_archive) {
        host_file_close(file);
        return 0;
    }
    g_archive_size = size;
    uint32_t got = host_file_read(file, g_archive, size);
    host_file_close(file);
    if (got != size || !archive_fits(g_archive, size)) return 0;
    return bind_random_table();
}

const uint8_t* archive_entry(int32_t index, uint32_t* size) {
    if (!g_archive || index < 0 || index >= ARCHIVE_ENTRY_COUNT) {
        if (size) *size = 0;
        return nullptr;
    }
    const uint8_t* p = g_archive + ARCHIVE_HEADER_SIZE + read_i32(g_archive + 4 * index);
    if (size) *size = static_cast<uint32_t>(read_i32(p));
    return p + 4;
}

void free_archive() {
    mem_free(g_archive);
    g_archive = nullptr;
    g_archive_size = 0;
    g_random_table = nullptr;
}

int bind_random_table() {
    uint32_t size = 0;
    g_random_table = reinterpret_cast<const int32_t*>(archive_entry(ARCHIVE_RANDOM_TABLE, &size));
    return g_random_table != nullptr;
}

int32_t random_below(int32_t n) {
    if (g_random_cursor > RANDOM_CURSOR_MAX) g_random_cursor = 0;
    int32_t value;
    // The entry need not be aligned inside the file.
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(g_random_table) + 4 * g_random_cursor, 4);
    int32_t r = n > 0 ? value % n : 0;
    g_random_cursor += RANDOM_STEP;
    if (r < 0 || r > n - 1) r = 0;
    return r;
}
