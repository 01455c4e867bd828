/*
 * Sets up the memory that the controller and its forked game processes share, and passes commands
 * through it. map_shared must run before the first fork, so that children inherit the mapping;
 * after that, send wakes a slot's process, which sleeps in wait_sem. The `running` semaphore is
 * left for the caller to initialise.
 */
#include "tools/search_stage_ipc.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace search {

Shared* g_shared = nullptr;

namespace {

size_t g_shared_bytes = 0;

uint64_t clock_ns(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}

}   // namespace

uint64_t now_ns() { return clock_ns(CLOCK_MONOTONIC); }
uint64_t cpu_ns() { return clock_ns(CLOCK_PROCESS_CPUTIME_ID); }

bool map_shared(int slot_count) {
    g_shared_bytes = sizeof(Shared) + sizeof(Slot) * size_t(slot_count);
    // Anonymous pages start zeroed, so a slot's pid, reported and occupied begin at 0 without
    // being set.
    void* p = mmap(nullptr, g_shared_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    g_shared = static_cast<Shared*>(p);
    g_shared->controller = getpid();
    g_shared->slot_count = slot_count;
    sem_init(&g_shared->done, 1, 0);
    for (int i = 0; i < slot_count; ++i) {
        sem_init(&g_shared->slots[i].wake, 1, 0);
        g_shared->slots[i].command = CMD_NONE;
    }
    return true;
}

void unmap_shared() {
    if (!g_shared) return;
    munmap(g_shared, g_shared_bytes);
    g_shared = nullptr;
}

// A game process whose controller is gone has no one to report to.
void quit_if_orphaned() {
    // Signal 0 delivers nothing; it only tests that the pid exists.
    if (kill(g_shared->controller, 0) != 0) _exit(0);
}

bool wait_sem(sem_t* sem) {
    for (;;) {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        // sem_timedwait takes an absolute time, so each retry computes a new one; the timeout
        // makes a sleeper look for its controller about every two seconds.
        t.tv_sec += 2;
        if (sem_timedwait(sem, &t) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == ETIMEDOUT) quit_if_orphaned();
    }
}

void send(int slot, int32_t command) {
    // Stored before the post, so the woken process finds it.
    g_shared->slots[slot].command = command;
    sem_post(&g_shared->slots[slot].wake);
}

bool process_alive(pid_t pid) {
    if (pid <= 0) return false;
    char path[64], text[512];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = 0;
    // The name in parentheses may itself hold ')' or spaces, so the state letter is sought after
    // the last one: "7 (a) b) Z" yields Z.
    const char* paren = std::strrchr(text, ')');
    return paren && paren[1] == ' ' && paren[2] != 'Z' && paren[2] != 'X';
}

}   // namespace search
