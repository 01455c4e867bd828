// The search's controller: keeps the beam of paused game processes, has each
// expanded by every candidate segment, ranks the children's reports and keeps
// the best, until a clear has been bettered for the extra steps or the time
// is up; then replays the best clear in a fresh game.
#include "tools/search_stage_search.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/search_stage_game.h"
#include "world/input.h"

namespace search {

bool better_clear(const NodeReport& a, const NodeReport& b) {
    if (a.hp_lost != b.hp_lost) return a.hp_lost < b.hp_lost;
    if (a.special != b.special) return a.special > b.special;
    if (a.cell_kills != b.cell_kills) return a.cell_kills > b.cell_kills;
    if (a.cursor != b.cursor) return a.cursor < b.cursor;
    return a.score > b.score;
}

namespace {

struct TreeNode {
    int32_t parent;    // index into the tree, -1 for the root
    int32_t segment;   // candidate index
};

struct BeamNode {
    int32_t tree;   // its place in the tree
    int32_t slot;   // its paused process
    NodeReport report;
};

struct Child {
    int32_t tree, slot, parent_rank, candidate;
};

struct Awaited {
    int32_t slot;     // the slot whose report is awaited
    int32_t parent;   // the slot of the process that forks it, -1 for the root
};

// One search from its start to its end.
struct SearchRun {
    uint64_t t0 = 0, deadline = 0;
    std::string dir;
    pid_t root = -1;
    struct sigaction old_chld {};
    std::deque<int32_t> free_slots;
    std::vector<TreeNode> tree{{-1, -1}};
    std::vector<BeamNode> beam;
    bool aborted = false;     // processes may be mid-segment: they are killed
    bool cut_short = false;   // stopped by the time limit or the system, not by the search's own end
    std::string error;
    bool have_clear = false;
    NodeReport best_clear;
    int32_t best_clear_tree = -1;
    int clear_step = 0, steps_after_clear = 0;
    NodeReport best_open;   // the best state still playing, for the report
    uint64_t updates = 0, busy_ns = 0;
    int step = 0;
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

// Marks dead every awaited slot whose process died without a report (or whose
// parent died before forking it). Seen again after the death, so a report
// posted just before it counts.
void report_the_dead(const std::vector<Awaited>& awaited) {
    for (const Awaited& a : awaited) {
        Slot& s = g_shared->slots[a.slot];
        if (__atomic_load_n(&s.reported, __ATOMIC_ACQUIRE)) continue;
        const pid_t pid = __atomic_load_n(&s.pid, __ATOMIC_ACQUIRE);
        const pid_t parent = a.parent < 0 ? 0 : __atomic_load_n(&g_shared->slots[a.parent].pid, __ATOMIC_ACQUIRE);
        const bool dead = pid > 0 ? !process_alive(pid) : a.parent >= 0 && !process_alive(parent);
        if (!dead || __atomic_load_n(&s.reported, __ATOMIC_ACQUIRE)) continue;
        s.report = NodeReport{};
        s.report.status = NODE_DEAD;
        __atomic_store_n(&s.reported, 1, __ATOMIC_RELEASE);
    }
}

// Waits for every awaited slot's report, a dead process's made up. False when
// the deadline passes first.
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
        report_the_dead(awaited);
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

void set_up_world(const Stage& stage, int slot, const SearchOptions& opt) {
    g_world = World{};
    g_world.character = slot / 10;
    g_world.stage = slot % 10 + 1;
    g_world.segment = std::clamp(opt.segment, 1, kMaxSegment);
    g_world.start = opt.start;
    g_world.keep_specials = opt.keep_specials;
    make_candidates(g_world.character);
    g_world.field = build_distance(stage);
}

// The game's files, the shared memory and the root game process, paused at the
// stage's first update. False, with run.error, when any of it fails.
bool start_search(SearchRun& run, const Stage& stage, int slot, const Bytes& data, const SearchOptions& opt) {
    const int cands = int(g_world.candidates.size());
    const int beam = std::max(1, opt.beam);
    // Twice what a step takes, so a slot waits a whole step before it is given again.
    const int slot_count = 2 * (beam * cands + beam) + 8;
    run.dir = make_temp_dir();
    if (run.dir.empty() || !write_game_dir(run.dir, stage, slot, data, Bytes(size_t(MAP_MAX_INPUT), 0))) {
        run.error = "cannot write the game's files";
        return false;
    }
    if (!map_shared(slot_count)) {
        run.error = "cannot map shared memory";
        return false;
    }
    sem_init(&g_shared->running, 1, unsigned(std::max(1, opt.jobs)));
    g_shared->late_read_ms = opt.late_read_ms;
    g_shared->slots[0].occupied = 1;
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ign, &run.old_chld);   // the game processes are reaped by the system
    // Orphaned game processes come back to this one, so the reaping above takes them too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    for (int i = slot_count - 1; i >= 1; --i) run.free_slots.push_back(i);
    run.deadline = run.t0 + uint64_t(opt.time_limit * 1e9);
    run.root = fork();
    if (run.root == 0) {
        // Every game process is of this group, so all can be ended at once.
        setpgid(0, 0);
        g_proc = Process{};
        run_game_process(run.dir, search_hook, false);
    }
    if (run.root < 0) {
        run.error = "cannot start the game";
        run.aborted = true;
        return false;
    }
    setpgid(run.root, run.root);
    g_shared->slots[0].pid = run.root;
    if (!await_reports({{0, -1}}, run.deadline)) {
        run.error = "time limit reached";
        run.aborted = true;
        return false;
    }
    if (g_shared->slots[0].report.status != NODE_PLAYING) {
        run.error = "the game did not reach the stage";
        run.aborted = true;
        return false;
    }
    run.beam.push_back({0, 0, g_shared->slots[0].report});
    run.best_open = run.beam[0].report;
    return true;
}

// Gives every kept state a slot per candidate segment it tries and has it fork
// them. False when a slot was not freed in time.
bool expand_beam(SearchRun& run, std::vector<Child>* children, std::vector<Awaited>* awaited) {
    const int cands = int(g_world.candidates.size());
    for (size_t b = 0; b < run.beam.size(); ++b) {
        Slot& s = g_shared->slots[run.beam[b].slot];
        s.count = 0;
        const NodeReport& pr = run.beam[b].report;
        const bool fighting = pr.boss_seen && !pr.boss_beaten;
        for (int c = 0; c < cands; ++c) {
            if (g_world.candidates[size_t(c)].fight && !fighting) continue;
            if (run.free_slots.empty() || s.count >= kMaxCandidates) break;
            // The slot freed longest ago: its last process has most likely read its quit.
            const int32_t child_slot = run.free_slots.front();
            run.free_slots.pop_front();
            Slot& child = g_shared->slots[child_slot];
            if (!await_release(child_slot, run.deadline)) return false;
            child.occupied = 1;
            // A word left by a process that died before taking it is not for the new one.
            child.command = CMD_NONE;
            ++child.generation;
            run.tree.push_back({run.beam[b].tree, c});
            children->push_back({int32_t(run.tree.size() - 1), child_slot, int32_t(b), c});
            awaited->push_back({child_slot, run.beam[b].slot});
            child.pid = 0;
            child.reported = 0;
            s.child_slot[s.count] = child_slot;
            s.child_segment[s.count] = c;
            ++s.count;
        }
        send(run.beam[b].slot, CMD_EXPAND);
    }
    return true;
}

void quit_slot(SearchRun& run, int32_t slot) {
    send(slot, CMD_QUIT);
    run.free_slots.push_back(slot);
}

// Ranks the children: only their reports and a fixed tie-break decide. Clears
// and ended states leave; the best of the rest, one per place (and HP and
// fight) so the beam does not fill with near copies, are the next beam.
void rank_children(SearchRun& run, const std::vector<Child>& children, int beam) {
    std::vector<BeamNode> next;
    for (const Child& c : children) {
        const NodeReport& r = g_shared->slots[c.slot].report;
        run.updates += r.updates_run;
        run.busy_ns += r.ns_run;
        if (r.status == NODE_CLEARED && (!run.have_clear || better_clear(r, run.best_clear))) {
            if (!run.have_clear) run.clear_step = run.step;
            run.have_clear = true;
            run.best_clear = r;
            run.best_clear_tree = c.tree;
        }
        if (r.status != NODE_PLAYING) {
            quit_slot(run, c.slot);
            continue;
        }
        next.push_back({c.tree, c.slot, r});
    }
    std::stable_sort(next.begin(), next.end(),
                     [](const BeamNode& a, const BeamNode& b) { return a.report.value > b.report.value; });
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>, int> seen;
    std::vector<BeamNode> kept;
    for (const BeamNode& n : next) {
        auto key = std::make_tuple(n.report.x >> 3, n.report.y >> 3, n.report.hp, n.report.boss_hp, n.report.cell_kills,
                                   n.report.special);
        if (int(kept.size()) < beam && seen.emplace(key, 1).second)
            kept.push_back(n);
        else
            quit_slot(run, n.slot);
    }
    if (!kept.empty()) run.best_open = kept[0].report;
    run.beam = std::move(kept);
}

// One step: every kept state expanded, the children awaited and ranked. False
// when the search cannot go on; run.error says why.
bool search_step(SearchRun& run, const SearchOptions& opt) {
    std::vector<Child> children;
    std::vector<Awaited> awaited;
    if (!expand_beam(run, &children, &awaited) || !await_reports(awaited, run.deadline)) {
        run.error = "time limit reached";
        run.aborted = true;
        return false;
    }
    if (__atomic_load_n(&g_shared->fork_failed, __ATOMIC_ACQUIRE)) {
        run.error = "the system could not start a game process";
        run.aborted = true;
        return false;
    }
    for (const BeamNode& n : run.beam) quit_slot(run, n.slot);
    ++run.step;
    rank_children(run, children, std::max(1, opt.beam));
    if (opt.verbose && !run.beam.empty() && run.step % 25 == 0) {
        const NodeReport& r = run.beam[0].report;
        std::fprintf(stderr, "step %d: bytes %d x %d y %d hp %d kills %d boss %d value %.0f\n", run.step, r.cursor, r.x,
                     r.y, r.hp, r.kills, r.boss_hp, r.value);
    }
    return true;
}

// Steps until every state has ended, the extra steps after the first clear are
// done, the recording would not fit, or the time is up.
void run_steps(SearchRun& run, const SearchOptions& opt) {
    const double limit_ns = opt.time_limit * 1e9;
    while (!run.beam.empty()) {
        if (double(now_ns() - run.t0) > limit_ns || (opt.step_limit > 0 && run.step >= opt.step_limit)) {
            run.error = "time limit reached";
            run.cut_short = true;
            return;
        }
        if (!search_step(run, opt)) {
            run.cut_short = true;
            return;
        }
        if (run.have_clear && ++run.steps_after_clear > opt.extra_steps) return;
        if (!run.beam.empty() && run.beam[0].report.cursor >= MAP_MAX_INPUT - SEARCH_IDLE_TAIL) {
            run.error = "the recording would not fit";
            return;
        }
    }
}

void end_search(SearchRun& run) {
    if (g_shared) {
        for (const BeamNode& n : run.beam) send(n.slot, CMD_QUIT);
        // Cut short mid-step: some processes are still playing and would not see the word.
        if (run.aborted && run.root > 0) kill(-run.root, SIGKILL);
        sigaction(SIGCHLD, &run.old_chld, nullptr);
        unmap_shared();
    }
    if (!run.dir.empty()) remove_temp_dir(run.dir);
}

// The best clear as its recording, replayed in a fresh game: found when the
// replay clears by the rules, alive, and goes as the search's state went.
void replay_best_clear(SearchResult& result, const SearchRun& run, const Stage& stage, int slot, const Bytes& data,
                       const SearchOptions& opt) {
    const NodeReport& best = run.best_clear;
    Bytes bytes = path_bytes(run.tree, run.best_clear_tree);
    bytes.resize(size_t(best.cursor));
    bytes.insert(bytes.end(), size_t(SEARCH_IDLE_TAIL), 0);
    result.recording = bytes;
    result.replay = replay_stage(stage, slot, data, bytes, opt.start);
    result.searched = {best.cursor, best.hp_lost, best.kills, int32_t(best.boss_updates)};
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
        // A cut search keeps its reason: what it found depends on the machine's speed.
        result.error = run.cut_short ? run.error : "";
    }
    if (!(replayed == result.searched)) {
        char what[200];
        std::snprintf(what, sizeof what,
                      " (searched: clear at byte %d, HP lost %d, kills %d, boss %d updates; replayed: %d, %d, %d, %d)",
                      result.searched.cursor, result.searched.hp_lost, result.searched.kills,
                      result.searched.boss_updates, replayed.cursor, replayed.hp_lost, replayed.kills,
                      replayed.boss_updates);
        result.error += what;
    }
}

// Where the search got to without a clear, for whoever designs the stage.
std::string describe_best_open(const NodeReport& best) {
    char where[160];
    std::snprintf(where, sizeof where, "; the best state reached map pixel (%d, %d) after %d bytes, HP %d%s", best.x,
                  best.y, best.cursor, best.hp,
                  best.boss_seen ? (", boss HP " + std::to_string(best.boss_hp)).c_str() : "");
    return where;
}

}   // namespace
}   // namespace search

using namespace search;

SearchResult search_stage(const Stage& stage, int slot, const Bytes& data, const SearchOptions& opt) {
    SearchResult result;
    SearchRun run;
    run.t0 = now_ns();
    set_up_world(stage, slot, opt);
    if (start_search(run, stage, slot, data, opt)) run_steps(run, opt);
    end_search(run);
    result.steps = run.step;
    result.clear_step = run.clear_step;
    result.updates = run.updates;
    result.updates_per_core_second = run.busy_ns ? double(run.updates) / (double(run.busy_ns) * 1e-9) : 0.0;
    result.error = run.error;
    if (run.have_clear) {
        result.cut = run.cut_short;
        replay_best_clear(result, run, stage, slot, data, opt);
    } else {
        if (result.error.empty()) result.error = "every state ended without a clear";
        result.error += describe_best_open(run.best_open);
    }
    result.seconds = double(now_ns() - run.t0) * 1e-9;
    return result;
}
