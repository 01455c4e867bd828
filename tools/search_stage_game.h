// A game process of the search: the game itself, run in a forked process on
// the headless back end, paused between segments of input at its frame hook.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/headless.h"
#include "tools/search_stage_distance.h"
#include "tools/search_stage_ipc.h"
#include "tools/search_stage_search.h"

namespace search {

struct Segment {
    uint8_t bytes[kMaxSegment];
    bool fight = false;   // tried only while a boss is being fought
};

// The stage as every game process knows it: set by the controller before the
// first fork, so all share it.
struct World {
    int character = 0, stage = 1;
    int segment = 8;
    std::vector<Segment> candidates;
    DistanceField field;
    StageStart start;
    int keep_specials = 0;
};
extern World g_world;

// The input segments tried from every state: walks, jumps and attacks, and in a
// boss fight more timings of the attack and the specials.
void make_candidates(int character);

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
extern Process g_proc;

// The frame hook of a search's game process.
void search_hook(uint32_t frame);

// A directory with the game's data.dat and a map.dat holding the stage in its
// slot (in every slot, so whatever the game reads is this stage) with `input`.
std::string make_temp_dir();
void remove_temp_dir(const std::string& dir);
bool write_game_dir(const std::string& dir, const Stage& stage, int slot, const Bytes& data, const Bytes& input);

// Runs the game in this (forked) process in dir until the hook ends it.
[[noreturn]] void run_game_process(const std::string& dir, HeadlessFrameHook hook, bool raster);

}   // namespace search
