// Following one stage of the game on the headless back end from its frame
// hook: how the stage ended, what the player destroyed, the boss fight, and the
// digest of the run's pictures and sound. Shared by the search tool and the
// playback test, so both judge and hash a run the same way.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/hud.h"

// What a replay of a stage must reproduce exactly.
struct StageDigest {
    int32_t score = 0;
    int32_t hp = 0;
    int32_t special = 0;       // specials left
    uint32_t frames = 0;       // the frame in which the stage's play scene ended
    uint64_t frame_hash = 0;   // every 60th presented frame up to then
    uint64_t sound_hash = 0;   // the mixed sound up to then
    bool operator==(const StageDigest&) const = default;
};

// What a stage starts with. The title's recorded play runs a character's ten
// stages as one game: the first starts fresh, each later one with the score,
// HP and specials the stage before it left.
struct StageStart {
    int32_t score = 0;
    int32_t hp = PLAYER_HP_MAX;
    int32_t special = SPECIAL_STOCK_START;
};
inline StageStart start_after(const StageDigest& d) { return {d.score, d.hp, d.special}; }

std::string write_digest(const StageDigest& digest);
bool parse_digest(const std::string& text, StageDigest* digest, std::string* error);

struct StageRun {
    bool started = false;            // the play scene was reached
    bool ended = false;              // and left again
    int32_t end_scene = 0;           // the scene it left for
    bool cleared = false;            // the stage was cleared (by any means)
    bool cleared_by_rules = false;   // ... before the recording ran out
    bool died = false;
    int32_t cursor_at_clear = 0, input_length = 0;
    int32_t hp_start = 0, hp_lost = 0;
    int32_t kills = 0;   // enemies gone in an explosion
    // Of those, the first from each map cell: a cell scanned again spawns its enemy
    // anew, and only the first of its kills is progress.
    int32_t cell_kills = 0;
    int32_t enemies_seen = 0;   // enemies that were in play at some update
    bool boss_seen = false, boss_beaten = false;
    uint32_t boss_updates = 0;   // logic updates from the boss's arrival to its defeat
    uint32_t updates = 0;        // logic updates of the play scene
    StageDigest digest;
};

// Called at a clear: whether the recording had bytes left, so the stage was
// cleared by the game's rules and not by the recording running out.
bool recording_left_at_clear();

// The player's box in map pixels, as the next draw will store it.
bool player_map_position(int32_t* x, int32_t* y);

class StageWatch {
public:
    // Starts the stage in playback from the title; with digest on, every 60th
    // frame is painted and hashed (the others are not painted at all) and the
    // sound is captured and hashed.
    StageWatch(int character, int stage, bool digest, StageStart start = {});
    ~StageWatch();
    // Call from the frame hook, before every frame.
    void on_frame(uint32_t frame);
    const StageRun& run() const { return run_; }

private:
    void follow_play();
    static void on_present(uint32_t frame, const uint32_t* pixels);

    int character_, stage_;
    bool digest_;
    StageStart start_;
    StageRun run_;
    bool in_play_ = false;
    int32_t last_hp_ = 0;
    size_t sound_hashed_ = 0;
    // Records seen at the previous frame, for telling destroyed enemies apart.
    static constexpr int kMaxSeen = 400;
    const void* enemies_[kMaxSeen];
    int32_t enemy_cells_[kMaxSeen];
    const void* explosions_[kMaxSeen];
    std::vector<bool> cell_killed_;   // map cells whose enemy has been destroyed
    int enemy_count_ = 0, explosion_count_ = 0;
};

// The kinds an attack can destroy and that count as enemies.
bool is_enemy_kind(int32_t kind);
