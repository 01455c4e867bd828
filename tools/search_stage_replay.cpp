// Replays of a recording in a fresh game process: the found play's check and
// digest, and the check that a paused state continues as a straight play.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>

#include "tools/search_stage_game.h"
#include "world/input.h"
#include "world/scene.h"

namespace search {
namespace {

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

}   // namespace
}   // namespace search

using namespace search;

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
