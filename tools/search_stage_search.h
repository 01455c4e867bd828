// The stage search of orvel-search-stage, as a library for the tool and its tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content_map.h"
#include "tools/search_stage_watch.h"

struct SearchOptions {
    int jobs = 1;                // game processes running at once
    double time_limit = 600.0;   // seconds
    int beam = 12;               // states kept per step
    int segment = 8;             // input bytes per step
    int extra_steps = 6;         // steps searched on after the first clear, for a better one
    bool verbose = false;
    StageStart start;   // what the stage starts with
    // Specials kept for the boss fights of later stages: a special that would
    // leave fewer counts heavily against a state.
    int keep_specials = 0;
    // Test hook: game processes of every other slot generation wait this long
    // before reading their commands, as on a loaded machine.
    int late_read_ms = 0;
    // Test hook: the time limit falls after this many steps (0: only the clock's).
    int step_limit = 0;
};

// What the search saw at its clear; its replay must see the same.
struct SearchedClear {
    int32_t cursor = 0, hp_lost = 0, kills = 0, boss_updates = 0;
    bool operator==(const SearchedClear&) const = default;
};

struct SearchResult {
    bool found = false;   // a clear whose replay clears by the rules as searched
    // Stopped by the time limit (or the system) after a first clear but before
    // the extra steps that look for a better one: the recording is not what a
    // whole search finds, and depends on the machine's speed. error says why.
    bool cut = false;
    std::string error;
    Bytes recording;   // the bytes up to the clear, then the idle tail
    StageRun replay;   // the recording replayed in a fresh game, with its digest
    SearchedClear searched;
    double seconds = 0.0;
    uint64_t updates = 0;   // game updates played by the search
    double updates_per_core_second = 0.0;
    int steps = 0;
    int clear_step = 0;   // the step of the first clear
};

// Idle bytes after the update that clears the stage.
constexpr int SEARCH_IDLE_TAIL = 60;

// Searches the stage in its slot (character * 10 + stage - 1) on the game built
// from data.dat's bytes. Runs the game in forked processes of the caller.
SearchResult search_stage(const Stage& stage, int slot, const Bytes& data, const SearchOptions& options);

// Plays `input` on the stage in a fresh game (a forked process) as its map
// record, starting with `start`, and returns what the watch saw, with the digest.
StageRun replay_stage(const Stage& stage, int slot, const Bytes& data, const Bytes& input, StageStart start = {});

// Save and restore through a paused process: plays `prefix`, then forks two
// continuations that each play `suffix` and hash every update's state (the
// drawn points, the pool and the globals the frames show). True when both
// continuations and a straight play of prefix + suffix end on the same hash.
bool continuations_match(const Stage& stage, int slot, const Bytes& data, const Bytes& prefix, const Bytes& suffix,
                         std::string* why);

// Prints what a search found and writes STEM.input and STEM.digest when it
// found a clear, a cut one only with write_cut. Returns the tool's exit
// status: 0 written, 1 not cleared (or not written), 3 cut.
int report_search(const std::string& name, const SearchResult& result, const std::string& stem, bool write_cut);
constexpr int SEARCH_EXIT_CUT = 3;

int search_stage_main(int argc, char** argv);
