// What a game process of the search reports when its segment is played out,
// and how the controller ranks the clears among those reports.
#pragma once
#include <cstdint>

namespace search {

enum NodeStatus : int32_t { NODE_PLAYING = 0, NODE_CLEARED = 1, NODE_DEAD = 2, NODE_STUCK = 3 };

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

// Whether clear a is to be kept over clear b: HP kept, then specials kept (the
// stages after need them), then enemies destroyed, then the earlier clear,
// then the score.
bool better_clear(const NodeReport& a, const NodeReport& b);

}   // namespace search
