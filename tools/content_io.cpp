/*
 * Turns numbers into little-endian bytes and back, reads and writes whole files, and ends a tool
 * with its usage text. A read goes through fixed steps: open, check the file type, check the size,
 * then a loop that checks the size again, and each refusal passes through one helper that fills in
 * the caller's reason. The text reader is a thin layer over the byte reader, so both keep the same
 * limits. A write reaches its target only by a rename.
 */
#include "tools/content_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void put_u16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put_u32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

// data must be a different buffer from out, as a vector cannot insert a range of itself.
void put_bytes(Bytes& out, const Bytes& data) { out.insert(out.end(), data.begin(), data.end()); }

// Each byte is widened before its shift, because 0x80 or more moved up 24 places would not fit a
// signed int. Bytes 04 03 02 01 give 0x01020304.
uint32_t get_u32(const Bytes& in, size_t pos) {
    return uint32_t(in[pos]) | uint32_t(in[pos + 1]) << 8 | uint32_t(in[pos + 2]) << 16 | uint32_t(in[pos + 3]) << 24;
}

namespace {

const char* file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Returns false in every case, so a caller can report and fail in one expression.
bool refuse(std::string* why, const std::string& path, const std::string& what) {
    if (why) *why = path + ": " + what;
    return false;
}

std::string too_large(size_t max_bytes) {
    return "more than the " + std::to_string(max_bytes) + " bytes such a file may hold";
}

}   // namespace

bool load_file(const std::string& path, Bytes* out, std::string* why, size_t max_bytes) {
    out->clear();
    // Never blocks: a FIFO opens at once and is then refused unread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return refuse(why, path, errno == ELOOP ? "a symbolic link, which is not followed" : std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(why, path, std::string(file_kind(st.st_mode)) + ", not read");
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > max_bytes) {
        ::close(fd);
        return refuse(why, path, std::to_string(st.st_size) + " bytes, " + too_large(max_bytes));
    }
    out->resize(size_t(st.st_size));
    size_t used = 0;
    bool ok = true;
    // Only a read of 0 bytes ends the file. A 10-byte file fills its 10-byte buffer, the buffer
    // grows to 4096, and the next read returns 0.
    for (;;) {
        // One byte past the limit is room enough to see a file that grows.
        if (used == out->size()) out->resize(std::min(max_bytes + 1, std::max<size_t>(4096, used * 2)));
        const ssize_t n = ::read(fd, out->data() + used, out->size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = refuse(why, path, std::strerror(errno));
            break;
        }
        if (n == 0) break;
        used += size_t(n);
        if (used > max_bytes) {
            ok = refuse(why, path, "grew while read, " + too_large(max_bytes));
            break;
        }
    }
    ::close(fd);
    // Cuts off the spare room, or drops a partial read after a failure.
    out->resize(ok ? used : 0);
    return ok;
}

// On failure out keeps its old text, unlike load_file, which clears its buffer first.
bool load_text_file(const std::string& path, std::string* out, std::string* why, size_t max_bytes) {
    Bytes b;
    if (!load_file(path, &b, why, max_bytes)) return false;
    out->assign(b.begin(), b.end());
    return true;
}

bool save_file(const std::string& path, const Bytes& data) {
    // Write beside the target and rename, so an interrupted build never
    // leaves a half-written data file behind.
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only here.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return true;
    return false;
}

void exit_with_usage(const char* usage, bool asked, const std::string& message) {
    FILE* to = asked ? stdout : stderr;
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    std::fputs(usage, to);
    std::fflush(to);
    std::exit(asked ? 0 : 2);
}
