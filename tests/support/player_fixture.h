// A small world for the player tests: a blank in-memory map, the object pool,
// and a player driven by input bytes fed through the playback reader; and the
// pool look-ups and stand-in records the object tests share.
#pragma once
#include <cstdint>
#include <vector>
#include "tests/support/map_fixture.h"
#include "world/actor.h"
#include "world/pool.h"

class PlayerWorld {
public:
    // A width by height map of empty cells, camera at (0, 0), stage 1,
    // character 0, a fresh pool and the per-game and per-stage globals reset.
    // The default size is one view, so the camera never moves and screen
    // positions are map positions.
    PlayerWorld(int32_t width = 21, int32_t height = 16);
    ~PlayerWorld();
    PlayerWorld(const PlayerWorld&) = delete;
    PlayerWorld& operator=(const PlayerWorld&) = delete;

    // Spawns the player (and, for character 1, its companion) as the map does.
    ActorBody* spawn_player(int32_t x, int32_t y);
    // A row of tiles from column c0 to c1 inclusive.
    void fill_row(int32_t row, int32_t c0, int32_t c1, uint8_t code);
    void fill_column(int32_t column, int32_t r0, int32_t r1, uint8_t code);
    // A solid floor along the row, across the whole map.
    void floor(int32_t row);
    // That floor and the player standing on it at x, after one update (and
    // draw) in which it stands.
    ActorBody* player_on_floor(int32_t x, int32_t row);
    // One logic update in which the player, if it reads input, reads `byte`,
    // then one draw pass.
    void step(uint32_t byte = 0);
    void steps(int n, uint32_t byte = 0);
    // A record of the kind that neither updates nor draws, with a zeroed
    // ActorBody at (x, y): a stand-in for a gem, a boss or the partner figure.
    ActorBody* spawn_bare(int32_t kind, int32_t x, int32_t y);
    // Records of a kind in the active list.
    static std::vector<GameObject*> all_of(int32_t kind);

private:
    MapBuffers buffers_;
};

// The ground a 64-pixel-tall player stands on when its top is at y.
constexpr int32_t standing_y(int32_t floor_row) { return floor_row * 32 - 64; }

// An init that leaves the record without update and draw.
int inert_init(GameObject* record, int32_t x, int32_t y);
// A player attack box that stays where it is put (it neither updates nor draws
// nor ends by itself).
GameObject* place_player_shot(int32_t x, int32_t y, int32_t w, int32_t h);
// Records of the kind in the active list, ended or not.
int count_kind(int32_t kind);
// Records of the kind in the active list that have not ended.
int count_active(int32_t kind);
// The first record of the kind, or null.
GameObject* first_of_kind(int32_t kind);
// The one record of the kind; a failure (and null) unless there is exactly one.
GameObject* only_of_kind(int32_t kind);
