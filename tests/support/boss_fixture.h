// A world for the boss tests: the kind world with score items off, a solid
// floor or a closed arena to fight in; and the tests' fixture built on it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/archive.h"
#include "platform/keys.h"
#include "tests/support/kind_fixture.h"
#include "world/attack.h"
#include "world/kinds.h"
#include "world/spawn.h"

constexpr int32_t ARENA_FLOOR_ROW = 14;

class BossWorld : public KindWorld {
public:
    // Every draw gives `fill` % n unless queued otherwise; 1 fails every chance.
    explicit BossWorld(int32_t width = 21, int32_t height = 16, int32_t fill = 1) : KindWorld(width, height, fill) {
        g_opt_score_items = 0;
    }

    using PlayerWorld::player_on_floor;
    // The floor on row 14 and the player standing on it at x.
    ActorBody* player_on_floor(int32_t x) { return player_on_floor(x, ARENA_FLOOR_ROW); }
    // A closed arena: floor and ceiling rows and the two side columns solid.
    void arena(int32_t ceiling_row, int32_t floor_row, int32_t left = 0, int32_t right = 20) {
        fill_row(ceiling_row, left, right, SOLID_TILE);
        fill_row(floor_row, left, right, SOLID_TILE);
        fill_column(left, ceiling_row, floor_row, SOLID_TILE);
        fill_column(right, ceiling_row, floor_row, SOLID_TILE);
    }
};

// The boss tests' fixture: a boss world `width` columns wide with a solid
// floor along `floor_row`, and the player once add_player stands it there.
class BossArena : public ::testing::Test {
protected:
    explicit BossArena(int32_t width = 21, int32_t floor_row = ARENA_FLOOR_ROW)
        : world(width, 16), floor_row(floor_row) {
        world.floor(floor_row);
    }
    // The player standing on the floor at x, one update after it came.
    ActorBody* add_player(int32_t x) { return player = world.player_on_floor(x, floor_row); }

    BossWorld world;
    const int32_t floor_row;
    ActorBody* player = nullptr;
};

// A boss as the map spawns it from its cell code at (x, y): the boss record, or null.
inline GameObject* map_spawn_boss(int32_t code, int32_t x, int32_t y, int32_t cell = 0) {
    g_spawn_table[code](x, y, code, cell);
    return find_object_by_kind(g_active_head.next, KIND_BOSS);
}
// The same for the bosses with an actor body.
inline ActorBody* map_spawn_actor_boss(int32_t code, int32_t x, int32_t y) {
    GameObject* record = map_spawn_boss(code, x, y);
    return record ? object_body<ActorBody>(record) : nullptr;
}
