#include "tools/search_stage_search.h"

#include <fcntl.h>
#include <malloc.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/headless.h"
#include "host/headless_render.h"
#include "platform/app.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

// ---- Shared memory between the controller and the game processes -------------------------

constexpr int kMaxCandidates = 32;
constexpr int kMaxSegment = 64;

enum NodeStatus : int32_t { NODE_PLAYING = 0, NODE_CLEARED = 1, NODE_DEAD = 2, NODE_STUCK = 3 };

// What a game process reports when its segment is played out.
struct NodeReport {
    int32_t status = NODE_PLAYING;
    double value = 0.0;     // higher is better
    int32_t cursor = 0;     // bytes read so far
    int32_t x = 0, y = 0;   // the player in map pixels
    int32_t hp = 0, hp_lost = 0, kills = 0, score = 0, boss_hp = 0;
    int32_t cell_kills = 0;   // kills of enemies from map cells not destroyed before
    int32_t special = 0;      // specials left
    int32_t boss_seen = 0, boss_beaten = 0;
    uint32_t boss_updates = 0, stage_updates = 0;
    uint64_t updates_run = 0;   // game updates this segment took
    uint64_t ns_run = 0;        // and the processor time they took (forking's copies included)
};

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

Shared* g_shared = nullptr;
size_t g_shared_bytes = 0;

// ---- The stage as the game process knows it -------------------------------------------------

struct Segment {
    uint8_t bytes[kMaxSegment];
    bool fight = false;   // tried only while a boss is being fought
};

struct World {
    int character = 0, stage = 1;
    int segment = 8;
    std::vector<Segment> candidates;
    // Distance in pixels from each cell to the target (goal or boss), through cells
    // the player's body fits; -1 where unreachable.
    int width = 0, height = 0;
    std::vector<int32_t> distance;
    bool has_boss = false;
    StageStart start;
    int keep_specials = 0;
};
World g_world;

uint64_t clock_ns(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}
uint64_t now_ns() { return clock_ns(CLOCK_MONOTONIC); }
// A game process's own processor time: the machine may be busy with others.
uint64_t cpu_ns() { return clock_ns(CLOCK_PROCESS_CPUTIME_ID); }

bool is_solid(const Stage& s, int col, int row) {
    if (col < 0 || col >= s.width || row < 0) return true;
    if (row >= s.height) return false;
    return s.tiles[size_t(col + row * s.width)] > TILE_FIRST_DRAWN;
}

void build_distance(const Stage& s) {
    World& w = g_world;
    w.width = s.width;
    w.height = s.height;
    w.distance.assign(size_t(s.width) * size_t(s.height), -1);
    std::deque<int> queue;
    w.has_boss = false;
    for (int i = 0; i < s.width * s.height; ++i) {
        const int code = s.spawns[size_t(i)];
        if (code == SPAWN_GOAL || is_boss_code(code)) {
            w.distance[size_t(i)] = 0;
            queue.push_back(i);
            if (is_boss_code(code)) w.has_boss = true;
        }
    }
    // A cell counts when it and the cell above it are open: the player is two cells tall.
    auto open = [&](int c, int r) { return !is_solid(s, c, r) && !is_solid(s, c, r - 1); };
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        const int c = i % s.width, r = i / s.width;
        const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& d : step) {
            const int nc = c + d[0], nr = r + d[1];
            if (nc < 0 || nc >= s.width || nr < 0 || nr >= s.height) continue;
            const size_t n = size_t(nc + nr * s.width);
            if (w.distance[n] >= 0 || !open(nc, nr)) continue;
            w.distance[n] = w.distance[size_t(i)] + 32;
            queue.push_back(int(n));
        }
    }
}

// The distance of a point, from the cells around it: continuous, so that every
// pixel of progress counts.
double distance_at(int32_t px, int32_t py) {
    const World& w = g_world;
    double best = 1e9;
    const int c0 = px >> 5, r0 = py >> 5;
    for (int r = r0 - 1; r <= r0 + 1; ++r)
        for (int c = c0 - 1; c <= c0 + 1; ++c) {
            if (c < 0 || c >= w.width || r < 0 || r >= w.height) continue;
            const int32_t d = w.distance[size_t(c + r * w.width)];
            if (d < 0) continue;
            const double dx = px - (c * 32 + 16), dy = py - (r * 32 + 16);
            best = std::min(best, d + std::sqrt(dx * dx + dy * dy));
        }
    return best;
}

void make_candidates(int character) {
    World& w = g_world;
    const int k = w.segment;
    w.candidates.clear();
    bool fight = false;
    auto add = [&](uint8_t held, std::initializer_list<std::pair<int, uint8_t>> presses) {
        Segment s{};
        s.fight = fight;
        for (int i = 0; i < k; ++i) s.bytes[i] = held;
        for (auto [at, bits] : presses)
            if (at < k) s.bytes[at] |= bits;
        w.candidates.push_back(s);
    };
    const uint8_t dirs[3] = {INPUT_RIGHT, INPUT_LEFT, 0};
    for (uint8_t d : dirs) {
        add(d, {});
        add(d, {{0, INPUT_JUMP}});
        add(d, {{0, INPUT_JUMP}, {k / 2, INPUT_JUMP}});
        add(d, {{0, INPUT_ATTACK}});
        add(d, {{0, INPUT_JUMP}, {2, INPUT_ATTACK}});
        add(d, {{0, INPUT_ATTACK}, {k / 2, INPUT_ATTACK}});
    }
    if (character == 1) {
        // Aimed shots: the up or down key held stops the walk and turns the shot.
        add(INPUT_UP, {{0, INPUT_ATTACK}});
        add(INPUT_DOWN, {{0, INPUT_ATTACK}});
        add(INPUT_UP, {{0, INPUT_JUMP}, {2, INPUT_ATTACK}});
    }
    // A boss is hit at the moment it comes near: more timings of the attack, also at
    // the top of a jump and of a double jump. The specials are few for a whole game
    // and go to the bosses.
    fight = true;
    add(INPUT_RIGHT, {{0, INPUT_SPECIAL}});
    add(0, {{0, INPUT_SPECIAL}});
    for (uint8_t d : dirs) {
        add(d, {{k / 2, INPUT_ATTACK}});
        add(d, {{0, INPUT_JUMP}, {k / 2 + 1, INPUT_ATTACK}});
        add(d, {{0, INPUT_JUMP}, {k / 2 - 1, INPUT_JUMP}, {k - 2, INPUT_ATTACK}});
    }
    if (character == 1) add(INPUT_UP, {{k / 2, INPUT_ATTACK}});
}

// ---- A game process ---------------------------------------------------------------------------

enum ProcessRole { ROLE_SEARCH, ROLE_REPLAY };

struct Process {
    ProcessRole role = ROLE_SEARCH;
    StageWatch* watch = nullptr;
    int slot = -1;
    bool playing = false;   // a segment is being played
    int32_t target = 0;     // the cursor that ends it
    uint32_t stall = 0;     // updates without a byte read
    uint64_t updates = 0;
    uint64_t started_ns = 0;
    int32_t fork_at = -1;   // replay role: the cursor at which to fork continuations
    int continuation = -1;
    int32_t generation = 0;   // the slot's generation this process was given
};
Process g_proc;

constexpr uint32_t kStallLimit = 1500;

// A game process whose controller is gone has no one to report to.
void quit_if_orphaned() {
    if (kill(g_shared->controller, 0) != 0) _exit(0);
}

bool wait_sem(sem_t* sem) {
    for (;;) {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        t.tv_sec += 2;
        if (sem_timedwait(sem, &t) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == ETIMEDOUT) quit_if_orphaned();
    }
}

double state_value(const StageRun& run, int32_t x, int32_t y) {
    // Progress toward the target, then the fight: a boss's damage counts over all.
    double v = -distance_at(x + 16, y + 48);
    if (run.boss_seen) {
        v = 20000.0;
        const double hp0 = g_boss_hp_max > 0 ? std::max<double>(g_boss_hp_max, 1000.0) : 1000.0;
        v += 20000.0 * (1.0 - std::max(0, g_boss_hp) / hp0);
        // Between hits, staying near the boss is what leads to the next one.
        if (const ActorBody* p = find_player(); p && g_boss_hp > 0)
            v -= 0.5 * std::max(0, std::abs(p->x + p->w / 2 - g_boss_center_x) - 48);
    }
    v -= 40.0 * run.hp_lost;
    v -= 30000.0 * std::max(0, g_world.keep_specials - g_special_stock);
    // Only a cell's first kill: its enemy comes back whenever the cell is scanned again,
    // and farming it would pay more than going on.
    v += 150.0 * run.cell_kills;
    v += 0.02 * g_score;
    return v;
}

void report_and_pause(int32_t status);

// Waits for a word from the controller on this process's slot.
void wait_command() {
    sem_t* wake = &g_shared->slots[g_proc.slot].wake;
    if (g_shared->late_read_ms > 0 && (g_proc.generation & 1)) {
        // A process the system is slow to run: it sees a word only now and then.
        for (;;) {
            usleep(useconds_t(g_shared->late_read_ms) * 1000);
            if (sem_trywait(wake) == 0) return;
            quit_if_orphaned();
        }
    }
    wait_sem(wake);
}

// Ending a game process costs as much as forking one (its page tables go), so
// the big private mappings are unmapped while holding a run token; the exit
// itself is then cheap. Nothing after the unmapping touches the heap or globals.
[[noreturn]] void quit_process() {
    // Nothing of the slot is read from here on: it may go to another process.
    __atomic_store_n(&g_shared->slots[g_proc.slot].occupied, 0, __ATOMIC_RELEASE);
    sem_t* token = &g_shared->running;
    wait_sem(token);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_ADDRESS_SANITIZER 1
#endif
#if !defined(ORVEL_ADDRESS_SANITIZER)   // the sanitizer's own mappings must stay
    char maps[1 << 16];
    size_t used = 0;
    const int fd = open("/proc/self/maps", O_RDONLY);
    if (fd >= 0) {
        for (ssize_t n; used < sizeof maps - 1 && (n = read(fd, maps + used, sizeof maps - 1 - used)) > 0;)
            used += size_t(n);
        close(fd);
    }
    maps[used] = 0;
    for (char* line = maps; *line;) {
        char* end = std::strchr(line, '\n');
        if (end) *end = 0;
        unsigned long lo = 0, hi = 0;
        char perms[8] = {};
        int path_at = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &lo, &hi, perms, &path_at) >= 3) {
            const char* path = line + path_at;
            const bool anon = path_at == 0 || *path == 0 || std::strcmp(path, "[heap]") == 0;
            if (std::strcmp(perms, "rw-p") == 0 && anon && hi - lo >= (1ul << 20))
                // The mapping's address comes as text from the kernel.
                munmap(reinterpret_cast<void*>(lo), hi - lo);   // NOLINT(performance-no-int-to-ptr)
        }
        if (!end) break;
        line = end + 1;
    }
#endif
    sem_post(token);
    _exit(0);
}

void serve() {
    Slot& me = g_shared->slots[g_proc.slot];
    for (;;) {
        wait_command();
        if (me.command == CMD_QUIT) quit_process();
        if (me.command != CMD_EXPAND) continue;
        me.command = CMD_NONE;
        const int n = me.count;
        int32_t slots[kMaxCandidates], segments[kMaxCandidates];
        std::memcpy(slots, me.child_slot, sizeof slots);
        std::memcpy(segments, me.child_segment, sizeof segments);
        // Forking costs as much as playing: it takes a token too.
        wait_sem(&g_shared->running);
        for (int i = 0; i < n; ++i) {
            pid_t pid = fork();
            // A busy system may lack a process for a moment.
            for (int tries = 0; pid < 0 && (errno == EAGAIN || errno == ENOMEM) && tries < 100; ++tries) {
                usleep(20000);
                pid = fork();
            }
            if (pid < 0) {
                // A missing child would change what the search finds: the controller gives up.
                __atomic_store_n(&g_shared->fork_failed, 1, __ATOMIC_RELEASE);
                Slot& child = g_shared->slots[slots[i]];
                __atomic_store_n(&child.occupied, 0, __ATOMIC_RELEASE);
                child.report = NodeReport{};
                child.report.status = NODE_DEAD;
                __atomic_store_n(&child.reported, 1, __ATOMIC_RELEASE);
                sem_post(&g_shared->done);
                continue;
            }
            // Written by both sides, so the controller sees it whichever runs first.
            __atomic_store_n(&g_shared->slots[slots[i]].pid, pid == 0 ? getpid() : pid, __ATOMIC_RELEASE);
            if (pid == 0) {
                g_proc.slot = slots[i];
                g_proc.generation = g_shared->slots[slots[i]].generation;
                g_proc.updates = 0;
                const Segment& seg = g_world.candidates[size_t(segments[i])];
                for (int b = 0; b < g_world.segment; ++b) {
                    const int32_t at = g_input_cursor + b;
                    if (at >= 0 && at < INPUT_RECORD_SIZE) g_input_record[at] = seg.bytes[b];
                }
                g_proc.target = std::min<int32_t>(g_input_cursor + g_world.segment, MAP_MAX_INPUT - SEARCH_IDLE_TAIL);
                g_proc.playing = true;
                g_proc.stall = 0;
                wait_sem(&g_shared->running);
                g_proc.started_ns = cpu_ns();
                return;   // back into the game
            }
        }
        sem_post(&g_shared->running);
    }
}

void report_and_pause(int32_t status) {
    const StageRun& run = g_proc.watch->run();
    NodeReport r;
    r.status = status;
    r.cursor = run.cleared ? run.cursor_at_clear : g_input_cursor;
    player_map_position(&r.x, &r.y);
    r.hp = g_player_hp;
    r.hp_lost = run.hp_lost;
    r.kills = run.kills;
    r.cell_kills = run.cell_kills;
    r.score = g_score;
    r.special = g_special_stock;
    r.boss_hp = g_boss_hp;
    r.boss_seen = run.boss_seen;
    r.boss_beaten = run.boss_beaten;
    r.boss_updates = run.boss_updates;
    r.stage_updates = run.updates;
    r.value = state_value(run, r.x, r.y);
    r.updates_run = g_proc.updates;
    r.ns_run = cpu_ns() - g_proc.started_ns;
    g_shared->slots[g_proc.slot].report = r;
    __atomic_store_n(&g_shared->slots[g_proc.slot].reported, 1, __ATOMIC_RELEASE);
    g_proc.playing = false;
    sem_post(&g_shared->running);
    sem_post(&g_shared->done);
    if (status != NODE_PLAYING) {
        // Nothing follows an ended state; wait for the controller's word.
        for (;;) {
            wait_command();
            if (g_shared->slots[g_proc.slot].command == CMD_QUIT) quit_process();
        }
    }
    serve();
}

void search_hook(uint32_t frame) {
    StageWatch& watch = *g_proc.watch;
    watch.on_frame(frame);
    const StageRun& run = watch.run();
    if (!run.started) return;
    const bool update_next = g_scene == SCENE_PLAY && g_logic_phase == 0;
    if (g_proc.slot < 0) {
        // The root: the first update of the stage. It plays there on a token like every other.
        if (!update_next) return;
        wait_sem(&g_shared->running);
        // Memory freed during start-up (decoded images and sounds) goes back to the
        // system: every fork copies the page tables of what stays.
        malloc_trim(0);
        g_proc.slot = 0;
        __atomic_store_n(&g_shared->slots[0].pid, getpid(), __ATOMIC_RELEASE);
        g_proc.started_ns = cpu_ns();
        report_and_pause(NODE_PLAYING);
        return;
    }
    if (!g_proc.playing) return;
    if (update_next) ++g_proc.updates;
    if (run.died || g_player_hp <= 0) return report_and_pause(NODE_DEAD);
    if (run.cleared || run.ended) return report_and_pause(run.cleared ? NODE_CLEARED : NODE_DEAD);
    if (!update_next) return;
    if (g_input_cursor >= g_proc.target) return report_and_pause(NODE_PLAYING);
    if (++g_proc.stall > kStallLimit + uint32_t(g_world.segment)) return report_and_pause(NODE_STUCK);
}

// ---- Files and processes ----------------------------------------------------------------------

std::string make_temp_dir() {
    char templ[] = "/tmp/orvel-search-XXXXXX";
    const char* dir = mkdtemp(templ);
    return dir ? dir : "";
}

void remove_temp_dir(const std::string& dir) {
    for (const char* name : {"data.dat", "map.dat", "score.dat", "config.dat"}) unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

bool write_game_dir(const std::string& dir, const Stage& stage, int slot, const Bytes& data, const Bytes& input) {
    std::vector<Stage> slots(MAP_SLOTS, stage);
    for (Stage& s : slots) s.input.clear();
    slots[size_t(slot)].input = input;
    return save_file(dir + "/data.dat", data) && save_file(dir + "/map.dat", build_map_file(slots));
}

bool map_shared(int slot_count) {
    g_shared_bytes = sizeof(Shared) + sizeof(Slot) * size_t(slot_count);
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

// Runs the game in this (forked) process until the hook ends it.
[[noreturn]] void run_game_process(const std::string& dir, HeadlessFrameHook hook, bool raster) {
    if (chdir(dir.c_str()) != 0) _exit(1);
    headless_reset();
    headless_render_set_raster(raster);
    StageWatch watch(g_world.character, g_world.stage, g_proc.role == ROLE_REPLAY, g_world.start);
    g_proc.watch = &watch;
    if (!raster) headless_render_set_raster(false);
    headless_set_frame_hook(hook);
    WinMain(nullptr, nullptr, "", 1);
    _exit(0);
}

// ---- Replays --------------------------------------------------------------------------------

struct ReplayShared {
    sem_t done;
    StageRun runs[3];
    int32_t count;
};
ReplayShared* g_replay = nullptr;

void replay_hook(uint32_t frame) {
    StageWatch& watch = *g_proc.watch;
    watch.on_frame(frame);
    const StageRun& run = watch.run();
    if (g_proc.fork_at >= 0 && g_proc.continuation < 0 && g_scene == SCENE_PLAY && g_logic_phase == 0 &&
        g_input_cursor >= g_proc.fork_at) {
        g_proc.continuation = 0;
        for (int i = 1; i <= 2; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                g_proc.continuation = i;
                break;
            }
        }
    }
    // A run that never ends by itself stops at the recording's worth of updates.
    const bool overdue = frame > 2u * uint32_t(run.input_length) + 20000u && run.started;
    if (run.ended || overdue) {
        const int i = g_proc.continuation < 0 ? 0 : g_proc.continuation;
        g_replay->runs[i] = run;
        sem_post(&g_replay->done);
        _exit(0);
    }
}

bool run_replays(const Stage& stage, int slot, const Bytes& data, const Bytes& input, int32_t fork_at, StageRun* runs,
                 int count, StageStart start = {}) {
    const std::string dir = make_temp_dir();
    if (dir.empty() || !write_game_dir(dir, stage, slot, data, input)) return false;
    void* p = mmap(nullptr, sizeof(ReplayShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    g_replay = new (p) ReplayShared();
    sem_init(&g_replay->done, 1, 0);
    g_world.character = slot / 10;
    g_world.stage = slot % 10 + 1;
    g_world.start = start;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);   // with its continuations, to be ended together
        g_proc = Process{};
        g_proc.role = ROLE_REPLAY;
        g_proc.fork_at = fork_at;
        run_game_process(dir, replay_hook, true);
    }
    bool ok = pid > 0;
    if (ok) setpgid(pid, pid);
    // Bounded: a replay that dies without its report, or never ends, is given up.
    const uint64_t deadline = now_ns() + 600ull * 1000000000ull;
    uint64_t gone_since = 0;
    for (int got = 0; ok && got < count;) {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        t.tv_sec += 1;
        if (sem_timedwait(&g_replay->done, &t) == 0) {
            ++got;
            continue;
        }
        const uint64_t now = now_ns();
        int status = 0;
        if (!gone_since && waitpid(pid, &status, WNOHANG) == pid) gone_since = now;
        // The continuations are the first process's children; give them a moment after it.
        if (now >= deadline || (gone_since && now - gone_since > 3000000000ull)) ok = false;
    }
    for (int i = 0; i < count; ++i) runs[i] = g_replay->runs[i];
    if (pid > 0) {
        if (!ok) kill(-pid, SIGKILL);   // given up: the stragglers end here
        if (!gone_since) waitpid(pid, nullptr, 0);
    }
    munmap(p, sizeof(ReplayShared));
    g_replay = nullptr;
    remove_temp_dir(dir);
    return ok;
}

// ---- The controller -----------------------------------------------------------------------------

struct TreeNode {
    int32_t parent;    // index into the tree, -1 for the root
    int32_t segment;   // candidate index
};

struct BeamNode {
    int32_t tree;   // its place in the tree
    int32_t slot;   // its paused process
    NodeReport report;
};

Bytes path_bytes(const std::vector<TreeNode>& tree, int32_t node) {
    std::vector<int32_t> chain;
    for (int32_t n = node; n >= 0 && tree[size_t(n)].parent >= 0; n = tree[size_t(n)].parent) chain.push_back(n);
    Bytes out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Segment& s = g_world.candidates[size_t(tree[size_t(*it)].segment)];
        out.insert(out.end(), s.bytes, s.bytes + g_world.segment);
    }
    return out;
}

// A process that is gone or a zombie (its parent, a paused game, does not reap it).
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
    const char* paren = std::strrchr(text, ')');
    return paren && paren[1] == ' ' && paren[2] != 'Z' && paren[2] != 'X';
}

struct Awaited {
    int32_t slot;     // the slot whose report is awaited
    int32_t parent;   // the slot of the process that forks it, -1 for the root
};

// Waits for every awaited slot's report. A slot whose process died without one
// (or whose parent died before forking it) is reported dead. False when the
// deadline passes first.
bool await_reports(const std::vector<Awaited>& awaited, uint64_t deadline_ns) {
    uint64_t next_check = now_ns() + 500000000ull;
    for (;;) {
        size_t pending = 0;
        for (const Awaited& a : awaited)
            if (!__atomic_load_n(&g_shared->slots[a.slot].reported, __ATOMIC_ACQUIRE)) ++pending;
        if (pending == 0) return true;
        const uint64_t now = now_ns();
        if (now >= deadline_ns) return false;
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        t.tv_nsec += 100000000;
        if (t.tv_nsec >= 1000000000) t.tv_sec += 1, t.tv_nsec -= 1000000000;
        if (sem_timedwait(&g_shared->done, &t) == 0 || now < next_check) continue;
        next_check = now + 500000000ull;
        for (const Awaited& a : awaited) {
            Slot& s = g_shared->slots[a.slot];
            if (__atomic_load_n(&s.reported, __ATOMIC_ACQUIRE)) continue;
            const pid_t pid = __atomic_load_n(&s.pid, __ATOMIC_ACQUIRE);
            const pid_t parent = a.parent < 0 ? 0 : __atomic_load_n(&g_shared->slots[a.parent].pid, __ATOMIC_ACQUIRE);
            const bool dead = pid > 0 ? !process_alive(pid) : a.parent >= 0 && !process_alive(parent);
            // Seen again after the death, so a report posted just before it counts.
            if (!dead || __atomic_load_n(&s.reported, __ATOMIC_ACQUIRE)) continue;
            s.report = NodeReport{};
            s.report.status = NODE_DEAD;
            __atomic_store_n(&s.reported, 1, __ATOMIC_RELEASE);
        }
    }
}

// Waits until the slot's last process has read its quit (or is gone), so the
// slot can go to a new one. False when the deadline passes first.
bool await_release(int32_t slot, uint64_t deadline_ns) {
    Slot& s = g_shared->slots[slot];
    for (int spins = 0; __atomic_load_n(&s.occupied, __ATOMIC_ACQUIRE); ++spins) {
        // No process was ever made for it, or the one made died.
        if (spins % 64 == 0 && !process_alive(__atomic_load_n(&s.pid, __ATOMIC_ACQUIRE))) return true;
        if (now_ns() >= deadline_ns) return false;
        usleep(100);
    }
    return true;
}

void send(int slot, int32_t command) {
    g_shared->slots[slot].command = command;
    sem_post(&g_shared->slots[slot].wake);
}

// Cleared states rank by HP kept, then specials kept (the stages after need them),
// then enemies destroyed, then the earlier clear.
bool better_clear(const NodeReport& a, const NodeReport& b) {
    if (a.hp_lost != b.hp_lost) return a.hp_lost < b.hp_lost;
    if (a.special != b.special) return a.special > b.special;
    if (a.cell_kills != b.cell_kills) return a.cell_kills > b.cell_kills;
    if (a.cursor != b.cursor) return a.cursor < b.cursor;
    return a.score > b.score;
}

}   // namespace

StageRun replay_stage(const Stage& stage, int slot, const Bytes& data, const Bytes& input, StageStart start) {
    StageRun run;
    run_replays(stage, slot, data, input, -1, &run, 1, start);
    return run;
}

bool continuations_match(const Stage& stage, int slot, const Bytes& data, const Bytes& prefix, const Bytes& suffix,
                         std::string* why) {
    Bytes input = prefix;
    input.insert(input.end(), suffix.begin(), suffix.end());
    StageRun straight, forked[3];
    if (!run_replays(stage, slot, data, input, -1, &straight, 1) ||
        !run_replays(stage, slot, data, input, int32_t(prefix.size()), forked, 3)) {
        *why = "the game processes did not run";
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!(forked[i].digest == straight.digest) || forked[i].updates != straight.updates) {
            *why = "continuation " + std::to_string(i) + " ends on frames " + std::to_string(forked[i].digest.frames) +
                   " against " + std::to_string(straight.digest.frames);
            return false;
        }
    if (straight.updates == 0) {
        *why = "the stage never started";
        return false;
    }
    return true;
}

SearchResult search_stage(const Stage& stage, int slot, const Bytes& data, const SearchOptions& opt) {
    SearchResult result;
    const uint64_t t0 = now_ns();
    g_world = World{};
    g_world.character = slot / 10;
    g_world.stage = slot % 10 + 1;
    g_world.segment = std::clamp(opt.segment, 1, kMaxSegment);
    g_world.start = opt.start;
    g_world.keep_specials = opt.keep_specials;
    make_candidates(g_world.character);
    build_distance(stage);
    const int cands = int(g_world.candidates.size());
    const int beam = std::max(1, opt.beam);
    // Twice what a step takes, so a slot waits a whole step before it is given again.
    const int slot_count = 2 * (beam * cands + beam) + 8;

    const std::string dir = make_temp_dir();
    if (dir.empty() || !write_game_dir(dir, stage, slot, data, Bytes(size_t(MAP_MAX_INPUT), 0))) {
        result.error = "cannot write the game's files";
        return result;
    }
    if (!map_shared(slot_count)) {
        result.error = "cannot map shared memory";
        return result;
    }
    sem_init(&g_shared->running, 1, unsigned(std::max(1, opt.jobs)));
    g_shared->late_read_ms = opt.late_read_ms;
    g_shared->slots[0].occupied = 1;
    struct sigaction old_chld {};
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ign, &old_chld);   // the game processes are reaped by the system
    // Orphaned game processes come back to this one, so the reaping above takes them too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    std::deque<int32_t> free_slots;
    for (int i = slot_count - 1; i >= 1; --i) free_slots.push_back(i);
    const uint64_t deadline = t0 + uint64_t(opt.time_limit * 1e9);
    const pid_t root = fork();
    if (root == 0) {
        // Every game process is of this group, so all can be ended at once.
        setpgid(0, 0);
        g_proc = Process{};
        run_game_process(dir, search_hook, false);
    }
    if (root > 0) setpgid(root, root);
    std::vector<TreeNode> tree{{-1, -1}};
    std::vector<BeamNode> beam_nodes;
    bool aborted = root < 0;
    if (root > 0) {
        g_shared->slots[0].pid = root;
        if (!await_reports({{0, -1}}, deadline)) {
            result.error = "time limit reached";
            aborted = true;
        } else if (g_shared->slots[0].report.status != NODE_PLAYING) {
            result.error = "the game did not reach the stage";
            aborted = true;
        } else {
            beam_nodes.push_back({0, 0, g_shared->slots[0].report});
        }
    } else {
        result.error = "cannot start the game";
    }

    bool have_clear = false;
    NodeReport best_clear;
    int32_t best_clear_tree = -1;
    int steps_after_clear = 0;
    NodeReport best_open =
        beam_nodes.empty() ? NodeReport{} : beam_nodes[0].report;   // the best state still playing, for the report
    uint64_t updates = 0, busy_ns = 0;
    const double limit_ns = opt.time_limit * 1e9;
    int step = 0;
    while (!aborted && !beam_nodes.empty()) {
        if (double(now_ns() - t0) > limit_ns) {
            result.error = "time limit reached";
            break;
        }
        // Expand every kept state by every candidate.
        struct Child {
            int32_t tree, slot, parent_rank, candidate;
        };
        std::vector<Child> children;
        std::vector<Awaited> awaited;
        for (size_t b = 0; b < beam_nodes.size(); ++b) {
            Slot& s = g_shared->slots[beam_nodes[b].slot];
            s.count = 0;
            const NodeReport& pr = beam_nodes[b].report;
            const bool fighting = pr.boss_seen && !pr.boss_beaten;
            for (int c = 0; c < cands; ++c) {
                if (g_world.candidates[size_t(c)].fight && !fighting) continue;
                if (free_slots.empty() || s.count >= kMaxCandidates) break;
                // The slot freed longest ago: its last process has most likely read its quit.
                const int32_t child_slot = free_slots.front();
                free_slots.pop_front();
                Slot& child = g_shared->slots[child_slot];
                if (!await_release(child_slot, deadline)) {
                    aborted = true;
                    break;
                }
                child.occupied = 1;
                // A word left by a process that died before taking it is not for the new one.
                child.command = CMD_NONE;
                ++child.generation;
                tree.push_back({beam_nodes[b].tree, c});
                children.push_back({int32_t(tree.size() - 1), child_slot, int32_t(b), c});
                awaited.push_back({child_slot, beam_nodes[b].slot});
                child.pid = 0;
                child.reported = 0;
                s.child_slot[s.count] = child_slot;
                s.child_segment[s.count] = c;
                ++s.count;
            }
            if (aborted) break;
            send(beam_nodes[b].slot, CMD_EXPAND);
        }
        if (aborted || !await_reports(awaited, deadline)) {
            result.error = "time limit reached";
            aborted = true;
            break;
        }
        if (__atomic_load_n(&g_shared->fork_failed, __ATOMIC_ACQUIRE)) {
            result.error = "the system could not start a game process";
            aborted = true;
            break;
        }
        for (const BeamNode& n : beam_nodes) {
            send(n.slot, CMD_QUIT);
            free_slots.push_back(n.slot);
        }
        ++step;
        // Rank the children: only their reports and a fixed tie-break decide.
        std::vector<BeamNode> next;
        for (const Child& c : children) {
            const NodeReport& r = g_shared->slots[c.slot].report;
            updates += r.updates_run;
            busy_ns += r.ns_run;
            if (r.status == NODE_CLEARED && (!have_clear || better_clear(r, best_clear))) {
                have_clear = true;
                best_clear = r;
                best_clear_tree = c.tree;
            }
            if (r.status != NODE_PLAYING) {
                send(c.slot, CMD_QUIT);
                free_slots.push_back(c.slot);
                continue;
            }
            next.push_back({c.tree, c.slot, r});
        }
        std::stable_sort(next.begin(), next.end(),
                         [](const BeamNode& a, const BeamNode& b) { return a.report.value > b.report.value; });
        // One state per place (and HP and fight), so the beam does not fill with near copies.
        std::map<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>, int> seen;
        std::vector<BeamNode> kept;
        for (const BeamNode& n : next) {
            auto key = std::make_tuple(n.report.x >> 3, n.report.y >> 3, n.report.hp, n.report.boss_hp,
                                       n.report.cell_kills, n.report.special);
            if (int(kept.size()) < beam && seen.emplace(key, 1).second) {
                kept.push_back(n);
            } else {
                send(n.slot, CMD_QUIT);
                free_slots.push_back(n.slot);
            }
        }
        if (!kept.empty()) best_open = kept[0].report;
        beam_nodes = std::move(kept);
        if (opt.verbose && !beam_nodes.empty() && step % 25 == 0) {
            const NodeReport& r = beam_nodes[0].report;
            std::fprintf(stderr, "step %d: bytes %d x %d y %d hp %d kills %d boss %d value %.0f\n", step, r.cursor, r.x,
                         r.y, r.hp, r.kills, r.boss_hp, r.value);
        }
        if (have_clear && ++steps_after_clear > opt.extra_steps) break;
        if (!beam_nodes.empty() && beam_nodes[0].report.cursor >= MAP_MAX_INPUT - SEARCH_IDLE_TAIL) {
            result.error = "the recording would not fit";
            break;
        }
    }
    for (const BeamNode& n : beam_nodes) send(n.slot, CMD_QUIT);
    // Cut short mid-step: some processes are still playing and would not see the word.
    if (aborted && root > 0) kill(-root, SIGKILL);
    sigaction(SIGCHLD, &old_chld, nullptr);
    unmap_shared();
    remove_temp_dir(dir);
    result.steps = step;
    result.updates = updates;
    result.updates_per_core_second = busy_ns ? double(updates) / (double(busy_ns) * 1e-9) : 0.0;

    if (have_clear) {
        Bytes bytes = path_bytes(tree, best_clear_tree);
        bytes.resize(size_t(best_clear.cursor));
        bytes.insert(bytes.end(), size_t(SEARCH_IDLE_TAIL), 0);
        result.recording = bytes;
        result.replay = replay_stage(stage, slot, data, bytes, opt.start);
        result.searched = {best_clear.cursor, best_clear.hp_lost, best_clear.kills, int32_t(best_clear.boss_updates)};
        const StageRun& rp = result.replay;
        const SearchedClear replayed{rp.cursor_at_clear, rp.hp_lost, rp.kills, int32_t(rp.boss_updates)};
        result.found = rp.cleared_by_rules && !rp.died;
        if (!result.found) {
            result.error = "the replay of the found play did not clear the stage";
        } else if (!(replayed == result.searched)) {
            // The search's state and a fresh playback's went apart: the recording would not
            // reproduce what was searched.
            result.found = false;
            result.error = "the replay of the found play differs from the search";
        } else {
            result.error.clear();
        }
        if (!(replayed == result.searched)) {
            char what[200];
            std::snprintf(
                what, sizeof what,
                " (searched: clear at byte %d, HP lost %d, kills %d, boss %d updates; replayed: %d, %d, %d, %d)",
                result.searched.cursor, result.searched.hp_lost, result.searched.kills, result.searched.boss_updates,
                replayed.cursor, replayed.hp_lost, replayed.kills, replayed.boss_updates);
            result.error += what;
        }
    } else {
        if (result.error.empty()) result.error = "every state ended without a clear";
        // Where it got to, for whoever designs the stage.
        char where[160];
        std::snprintf(where, sizeof where, "; the best state reached map pixel (%d, %d) after %d bytes, HP %d%s",
                      best_open.x, best_open.y, best_open.cursor, best_open.hp,
                      best_open.boss_seen ? (", boss HP " + std::to_string(best_open.boss_hp)).c_str() : "");
        result.error += where;
    }
    result.seconds = double(now_ns() - t0) * 1e-9;
    return result;
}

// ---- The command line ------------------------------------------------------------------------------

namespace {

[[noreturn]] void usage(const char* message) {
    if (message && *message) std::fprintf(stderr, "orvel-search-stage: %s\n", message);
    std::fprintf(stderr,
                 "usage: orvel-search-stage STAGE.tmx|map.dat [--slot N] [-o STEM] [--jobs N]\n"
                 "                          [--time-limit S] [--beam N] [--data data.dat] [--verbose]\n"
                 "                          [--digest-only] [--fresh]\n");
    std::exit(2);
}

std::string exe_dir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, size_t(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

int slot_from_name(const std::string& path) {
    const size_t at = path.rfind("char");
    int c = -1, s = -1;
    if (at == std::string::npos || std::sscanf(path.c_str() + at, "char%d_stage%d", &c, &s) != 2) return -1;
    if (c < 0 || c > 1 || s < 1 || s > 10) return -1;
    return c * 10 + s - 1;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string dir_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether the stage in `slot` is a boss stage: from map.dat's slots when given,
// else from its source beside the stage searched (false when there is none).
bool is_boss_stage(int slot, const std::vector<Stage>& slots, const std::string& source_dir) {
    if (!slots.empty()) return slots[size_t(slot)].boss_hp > 0;
    std::string text, why;
    Stage s;
    return load_text_file(source_dir + stage_stem(slot) + ".tmx", &text) && parse_tmx(text, &s, &why) && s.boss_hp > 0;
}

}   // namespace

int search_stage_main(int argc, char** argv) {
    // The game processes fork all the time: huge pages for the heap make forking several
    // times cheaper (fewer page-table entries to copy). The allocator reads this setting
    // only at start, hence the restart.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (!tunables || !std::strstr(tunables, "glibc.malloc.hugetlb")) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        execv("/proc/self/exe", argv);
    }
    std::string source, stem, data_path;
    int slot = -1;
    bool digest_only = false, fresh = false;
    SearchOptions opt;
    opt.jobs = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("missing value for " + a).c_str());
            return argv[++i];
        };
        auto number = [&](int lo, int hi) {
            std::string v = value();
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < lo || n > hi)
                usage((a + " needs a number " + std::to_string(lo) + ".." + std::to_string(hi)).c_str());
            return int(n);
        };
        if (a == "-o")
            stem = value();
        else if (a == "--jobs")
            opt.jobs = number(1, 256);
        else if (a == "--time-limit")
            opt.time_limit = number(1, 100000);
        else if (a == "--beam")
            opt.beam = number(1, 512);
        else if (a == "--segment")
            opt.segment = number(1, kMaxSegment);
        else if (a == "--slot")
            slot = number(0, MAP_SLOTS - 1);
        else if (a == "--data")
            data_path = value();
        else if (a == "--verbose")
            opt.verbose = true;
        else if (a == "--digest-only")
            digest_only = true;
        else if (a == "--fresh")
            fresh = true;
        else if (!a.empty() && a[0] == '-')
            usage(("unknown option " + a).c_str());
        else if (source.empty())
            source = a;
        else
            usage("one stage at a time");
    }
    if (source.empty()) usage("");
    if (data_path.empty()) data_path = exe_dir() + "/../game/data.dat";
    Bytes data;
    if (!load_file(data_path, &data)) usage(("cannot read " + data_path).c_str());

    Stage stage;
    std::string why;
    std::vector<Stage> slots;
    if (ends_with(source, ".tmx")) {
        std::string text;
        if (!load_text_file(source, &text)) usage(("cannot read " + source).c_str());
        if (!parse_tmx(text, &stage, &why)) usage((source + ": " + why).c_str());
        stage.name = source;
        if (slot < 0) slot = slot_from_name(source);
        if (slot < 0) usage("no slot: name the stage char<C>_stage<SS>.tmx or give --slot");
        if (stem.empty()) stem = source.substr(0, source.size() - 4);
    } else {
        Bytes file;
        if (!load_file(source, &file)) usage(("cannot read " + source).c_str());
        if (!parse_map_file(file, &slots, &why)) usage((source + ": " + why).c_str());
        if (slot < 0) usage("a map file needs --slot");
        stage = slots[size_t(slot)];
        if (stem.empty()) {
            const size_t slash = source.rfind('/');
            stem = (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) + stage_stem(slot);
        }
    }
    for (const std::string& problem : validate_stage(stage)) std::fprintf(stderr, "%s\n", problem.c_str());

    // The title's recorded play runs the ten stages as one game: a later stage starts
    // where the digest of the stage before it, beside this one, ends.
    if (!fresh && slot % 10 != 0) {
        const std::string before = dir_of(stem) + stage_stem(slot - 1) + ".digest";
        std::string text;
        StageDigest d;
        if (!load_text_file(before, &text) || !parse_digest(text, &d, &why))
            usage(("cannot read " + before + " (record the stages in order, or give --fresh) " + why).c_str());
        opt.start = start_after(d);
    }
    for (int later = slot + 1; later < (slot / 10 + 1) * 10; ++later)
        if (is_boss_stage(later, slots, dir_of(source))) ++opt.keep_specials;
    std::printf("%s: starts with score %d, HP %d, %d specials; keeps %d for the bosses after\n",
                stage_stem(slot).c_str(), opt.start.score, opt.start.hp, opt.start.special, opt.keep_specials);

    if (digest_only) {
        // Re-digest a recording after a change that alters how it plays, without a search.
        std::string text;
        Bytes input;
        if (!load_text_file(stem + ".input", &text) || !parse_input(text, &input, &why))
            usage(("cannot read " + stem + ".input " + why).c_str());
        const StageRun run = replay_stage(stage, slot, data, input, opt.start);
        const bool ok = run.cleared_by_rules && !run.died;
        std::printf("%s: %s; HP lost %d, enemies destroyed %d, score %d\n", stage_stem(slot).c_str(),
                    ok ? "the recording clears the stage" : "the recording does NOT clear the stage", run.hp_lost,
                    run.kills, run.digest.score);
        const std::string t = write_digest(run.digest);
        if (!ok || !save_file(stem + ".digest", Bytes(t.begin(), t.end()))) return 1;
        std::printf("  wrote %s.digest\n", stem.c_str());
        return 0;
    }
    const SearchResult r = search_stage(stage, slot, data, opt);
    std::printf("%s: %s\n", stage_stem(slot).c_str(), r.found ? "cleared" : ("not cleared: " + r.error).c_str());
    std::printf("  updates used %u (%zu bytes), HP lost %d, enemies destroyed %d, boss %s%s, score %d\n",
                r.replay.updates, r.recording.size(), r.replay.hp_lost, r.replay.kills,
                r.replay.boss_seen ? (r.replay.boss_beaten ? "beaten in " : "not beaten after ") : "none",
                r.replay.boss_seen ? (std::to_string(r.replay.boss_updates) + " updates").c_str() : "",
                r.replay.digest.score);
    std::printf("  search %.1f s, %d steps, %llu game updates, %.0f updates per processor second\n", r.seconds, r.steps,
                static_cast<unsigned long long>(r.updates), r.updates_per_core_second);
    if (!r.found) return 1;
    if (!save_file(stem + ".input",
                   [&] {
                       const std::string t = write_input(r.recording);
                       return Bytes(t.begin(), t.end());
                   }()) ||
        !save_file(stem + ".digest", [&] {
            const std::string t = write_digest(r.replay.digest);
            return Bytes(t.begin(), t.end());
        }())) {
        std::fprintf(stderr, "orvel-search-stage: cannot write %s.input/.digest\n", stem.c_str());
        return 1;
    }
    std::printf("  wrote %s.input and %s.digest\n", stem.c_str(), stem.c_str());
    return 0;
}
