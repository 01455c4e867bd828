#include "tools/search_stage_game.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/headless_render.h"
#include "platform/app.h"
#include "world/combat.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

namespace search {

World g_world;
Process g_proc;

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

namespace {

constexpr uint32_t kStallLimit = 1500;

double state_value(const StageRun& run, int32_t x, int32_t y) {
    // Progress toward the target, then the fight: a boss's damage counts over all.
    double v = -distance_at(g_world.field, x + 16, y + 48);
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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_ADDRESS_SANITIZER 1
#endif

// The big anonymous private mappings (the heap's among them) go back to the
// system. Nothing may touch the heap or globals after it.
void unmap_private_memory() {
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
}

// Ending a game process costs as much as forking one (its page tables go), so
// the big private mappings are unmapped while holding a run token; the exit
// itself is then cheap.
[[noreturn]] void quit_process() {
    // Nothing of the slot is read from here on: it may go to another process.
    __atomic_store_n(&g_shared->slots[g_proc.slot].occupied, 0, __ATOMIC_RELEASE);
    sem_t* token = &g_shared->running;
    wait_sem(token);
    unmap_private_memory();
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

}   // namespace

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

void run_game_process(const std::string& dir, HeadlessFrameHook hook, bool raster) {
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

}   // namespace search
