// Shared memory between the search's controller and its game processes: a
// slot per paused game process, with its commands and its report, and the run
// tokens that bound how many processes play at once.
#pragma once
#include <semaphore.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "tools/search_stage_report.h"

namespace search {

constexpr int kMaxCandidates = 32;
constexpr int kMaxSegment = 64;

enum Command : int32_t { CMD_NONE = 0, CMD_EXPAND = 1, CMD_QUIT = 2 };

struct Slot {
    sem_t wake;
    pid_t pid;          // the process playing this slot, once forked (0 before)
    int32_t reported;   // its report is in
    // Set while a process may still read this slot's commands; its quit clears it.
    // A slot is given to a new process only once clear: two processes waiting on
    // one wake would take each other's commands.
    int32_t occupied;
    int32_t generation;   // counts the processes given this slot
    int32_t command;
    int32_t count;
    int32_t child_slot[kMaxCandidates];
    int32_t child_segment[kMaxCandidates];
    NodeReport report;
};

struct Shared {
    sem_t running;   // tokens for the processes allowed to play at once
    sem_t done;      // posted once per finished segment
    pid_t controller;
    int32_t slot_count;
    int32_t fork_failed;    // the system had no process for a child: the search cannot go on
    int32_t late_read_ms;   // test hook: how late odd generations are to read their commands
    Slot slots[1];
};

extern Shared* g_shared;

bool map_shared(int slot_count);
void unmap_shared();

// Waits on a semaphore; a game process whose controller is gone ends here.
bool wait_sem(sem_t* sem);
void quit_if_orphaned();
void send(int slot, int32_t command);

// A process that is gone or a zombie (its parent, a paused game, does not reap it).
bool process_alive(pid_t pid);

uint64_t now_ns();
// A game process's own processor time: the machine may be busy with others.
uint64_t cpu_ns();

}   // namespace search
