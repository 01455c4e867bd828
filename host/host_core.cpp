// The parts of the host layer both back ends share: the message queue, the
// window procedure, key state, files, heap and message box.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

bool g_initialised = false;
char g_class_name[100];
HostWindowProc g_class_proc = nullptr;
HostWindowRec* g_window = nullptr;
std::deque<HostMessage> g_queue;
int16_t g_key_down[256];

void ensure_init() {
    if (!g_initialised) {
        g_initialised = true;
        backend_init();
    }
}

void copy_name(char* out, const char* in) { std::snprintf(out, 100, "%s", in ? in : ""); }

}   // namespace

void host_core_reset() {
    g_class_name[0] = 0;
    g_class_proc = nullptr;
    delete g_window;
    g_window = nullptr;
    g_queue.clear();
    std::memset(g_key_down, 0, sizeof g_key_down);
}

HostWindowRec* host_current_window() { return g_window; }

void host_queue_push(const HostMessage& message) { g_queue.push_back(message); }

void host_set_key_down(int virtual_key, bool down) {
    if (virtual_key >= 0 && virtual_key < 256) g_key_down[virtual_key] = down ? 1 : 0;
}

bool host_register_window_class(const char* class_name, HostWindowProc proc) {
    ensure_init();
    copy_name(g_class_name, class_name);
    g_class_proc = proc;
    return proc != nullptr;
}

HostWindow host_create_window(const char* class_name, const char* title, int x, int y, int w, int h) {
    ensure_init();
    if (!g_class_proc || !class_name || std::strcmp(class_name, g_class_name) != 0 || g_window) return nullptr;
    auto* window = new HostWindowRec{};
    copy_name(window->class_name, class_name);
    copy_name(window->title, title);
    if (!backend_create_window(window, x, y, w, h)) {
        delete window;
        return nullptr;
    }
    g_window = window;
    return window;
}

void host_show_window(HostWindow window) {
    if (window && window == g_window && !window->shown) {
        window->shown = true;
        backend_show_window(window);
    }
}

void host_destroy_window(HostWindow window) {
    if (!window || window != g_window) return;
    if (g_class_proc) g_class_proc(window, HOST_WM_DESTROY, 0, 0);
    backend_destroy_window(window);
    // Messages still queued for the window have nowhere to go.
    for (auto it = g_queue.begin(); it != g_queue.end();) {
        if (it->window == window)
            it = g_queue.erase(it);
        else
            ++it;
    }
    g_window = nullptr;
    delete window;
}

bool host_window_exists(HostWindow window) { return window && window == g_window; }

intptr_t host_default_window_proc(HostWindow, uint32_t, intptr_t, intptr_t) { return 0; }

void host_post_quit_message(int code) { g_queue.push_back(HostMessage{nullptr, HOST_WM_QUIT, code, 0}); }

void host_post_message(HostWindow window, uint32_t message, intptr_t wparam, intptr_t lparam) {
    g_queue.push_back(HostMessage{window, message, wparam, lparam});
}

bool host_peek_message(HostMessage* out) {
    ensure_init();
    for (;;) {
        backend_pump();
        if (!g_queue.empty()) {
            *out = g_queue.front();
            g_queue.pop_front();
            // Key state follows the key messages as they are taken.
            if (out->message == HOST_WM_KEYDOWN) host_set_key_down(static_cast<int>(out->wparam), true);
            if (out->message == HOST_WM_KEYUP) host_set_key_down(static_cast<int>(out->wparam), false);
            return true;
        }
        if (!backend_queue_empty()) return false;
    }
}

intptr_t host_dispatch_message(const HostMessage* msg) {
    if (!msg || !msg->window || msg->window != g_window || !g_class_proc) return 0;
    return g_class_proc(msg->window, msg->message, msg->wparam, msg->lparam);
}

void host_desktop_size(int* width, int* height) {
    ensure_init();
    backend_desktop_size(width, height);
}

// The client area is sized directly, so no frame is added around it.
int host_frame_border_x() { return 0; }
int host_frame_border_y() { return 0; }
int host_caption_height() { return 0; }

uint32_t host_time_ms() { return backend_time_ms(); }
void host_time_begin_period(uint32_t) {}
void host_time_end_period(uint32_t) {}

int16_t host_key_state(int virtual_key) {
    if (virtual_key < 0 || virtual_key >= 256) return 0;
    return g_key_down[virtual_key] ? static_cast<int16_t>(0x8000 - 0x10000) : 0;
}

// ---- Files ----

struct HostFileRec {
    int fd;
};

HostFile host_file_open(const char* name, HostFileMode mode) {
    if (!name || !backend_may_open(name, mode != HOST_FILE_READ)) return nullptr;
    if (mode != HOST_FILE_READ) {
        // A write past a file-size limit must fail like a full disk, not end the game.
        static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
        (void)ignored;
    }
    // A data file is a plain file or nothing: a link is not followed, and a
    // FIFO or device neither blocks the open nor is read or truncated.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = -1;
    if (mode == HOST_FILE_READ) {
        fd = ::open(name, flags | O_RDONLY);
    } else if (mode == HOST_FILE_WRITE_TRUNCATE) {
        fd = ::open(name, flags | O_WRONLY | O_CREAT, 0644);
    } else {
        // Whatever a stale leftover is (a link, a FIFO, a file), it goes, and
        // the file is made afresh; a directory stays and the open fails.
        ::unlink(name);
        fd = ::open(name, flags | O_WRONLY | O_CREAT | O_EXCL, 0644);
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (mode == HOST_FILE_WRITE_TRUNCATE && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    return new HostFileRec{fd};
}

uint32_t host_file_read(HostFile file, void* buffer, uint32_t count) {
    if (!file || !buffer) return 0;
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t host_file_write(HostFile file, const void* buffer, uint32_t count) {
    if (!file || !buffer) return 0;
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t host_file_seek(HostFile file, int32_t offset, HostSeek from) {
    if (!file) return 0xFFFFFFFFu;
    int whence = from == HOST_SEEK_BEGIN ? SEEK_SET : from == HOST_SEEK_CURRENT ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(file->fd, offset, whence);
    if (pos < 0 || pos > 0xFFFFFFFE) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(pos);
}

uint32_t host_file_size(HostFile file) {
    if (!file) return 0xFFFFFFFFu;
    struct stat st;
    if (::fstat(file->fd, &st) != 0 || st.st_size < 0 || st.st_size > 0xFFFFFFFE) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(st.st_size);
}

bool host_file_sync(HostFile file) { return file && ::fsync(file->fd) == 0; }

bool host_file_close(HostFile file) {
    if (!file) return false;
    const bool ok = ::close(file->fd) == 0;
    delete file;
    return ok;
}

bool host_file_replace(const char* from, const char* to) {
    if (!from || !to || !backend_may_open(to, true)) return false;
    // Only a plain file is replaced: a link or directory in its place is left as
    // it is. A rename would also replace a file the player write-protected (and
    // leave the new one writable); such a file is left as it is too, even by
    // root, who may write anything.
    struct stat st;
    if (::lstat(to, &st) == 0) {
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, to, W_OK, AT_EACCESS) != 0)
            return false;
        // What the player kept private stays private.
        if (::chmod(from, st.st_mode & 0777) != 0) return false;
    }
    if (std::rename(from, to) != 0) return false;
    // The new name lasts a crash only once its directory is on disk too.
    std::string dir(to);
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool host_file_remove(const char* name) { return name && ::unlink(name) == 0; }

bool host_file_missing(const char* name) {
    struct stat st;
    return name && ::lstat(name, &st) != 0 && errno == ENOENT;
}

void host_file_temp_name(const char* name, char* out, size_t size) {
    if (!out || size == 0) return;
    std::snprintf(out, size, "%s.%ld.new", name ? name : "", static_cast<long>(::getpid()));
}

void host_file_remove_stale_temps(const char* name) {
    if (!name) return;
    const std::string path(name);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        // Exactly "<base>.<process>.new", the process a positive decimal number.
        const char* n = e->d_name;
        if (std::strncmp(n, base.c_str(), base.size()) != 0 || n[base.size()] != '.') continue;
        const char* digits = n + base.size() + 1;
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        if (errno != 0 || end == digits || *digits < '1' || *digits > '9' || std::strcmp(end, ".new") != 0 ||
            pid <= 0 || pid > INT32_MAX || pid == ::getpid())
            continue;
        // Only a process that is gone: one that runs, or that this user may not
        // signal, may be saving right now.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            const std::string leftover = slash == std::string::npos ? std::string(n) : dir + n;
            ::unlink(leftover.c_str());
        }
    }
    ::closedir(d);
}

// ---- Heap ----

void* host_alloc(size_t size) {
    if (!backend_may_alloc()) return nullptr;
    return std::malloc(size ? size : 1);
}

void host_free(void* block) { std::free(block); }

// ---- Message box ----

void host_message_box(HostWindow owner, const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    backend_message_box(owner, text ? text : "", caption ? caption : "");
}
