// A world for the boss tests: the player world with a random table the test
// controls, player attack boxes placed by hand and record counts by kind.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/archive.h"
#include "tests/support/player_fixture.h"
#include "world/attack.h"
#include "world/kinds.h"
#include "world/pool.h"

constexpr uint8_t SOLID_TILE = 68;
constexpr int32_t ARENA_FLOOR_ROW = 14;

class BossWorld : public PlayerWorld {
public:
    // Every draw gives `fill` % n unless queued otherwise; 1 fails every chance.
    explicit BossWorld(int32_t width = 21, int32_t height = 16, int32_t fill = 1)
        : PlayerWorld(width, height), table_(RANDOM_CURSOR_MAX + RANDOM_STEP + 1, fill) {
        g_random_table = table_.data();
        g_random_cursor = 0;
    }
    ~BossWorld() { g_random_table = nullptr; }
    BossWorld(const BossWorld&) = delete;
    BossWorld& operator=(const BossWorld&) = delete;

    // A solid floor on row 14 and the player standing on it at x.
    ActorBody* player_on_floor(int32_t x) {
        fill_row(ARENA_FLOOR_ROW, 0, 20, SOLID_TILE);
        ActorBody* player = spawn_player(x, standing_y(ARENA_FLOOR_ROW));
        step();
        return player;
    }
    // A closed arena: floor and ceiling rows and the two side columns solid.
    void arena(int32_t ceiling_row, int32_t floor_row, int32_t left = 0, int32_t right = 20) {
        fill_row(ceiling_row, left, right, SOLID_TILE);
        fill_row(floor_row, left, right, SOLID_TILE);
        fill_column(left, ceiling_row, floor_row, SOLID_TILE);
        fill_column(right, ceiling_row, floor_row, SOLID_TILE);
    }
    // The values of the next draws, in order.
    void queue_random(std::initializer_list<int32_t> values) {
        int32_t cursor = g_random_cursor;
        for (int32_t v : values) {
            if (cursor > RANDOM_CURSOR_MAX) cursor = 0;
            table_[cursor] = v;
            cursor += RANDOM_STEP;
        }
    }
    // Draws taken since the cursor stood at `from` (no wrap in a test's span).
    static int32_t draws_since(int32_t from) { return (g_random_cursor - from) / RANDOM_STEP; }

    // A player attack box that neither moves nor ends by itself.
    GameObject* add_shot(int32_t x, int32_t y, int32_t w, int32_t h) {
        GameObject* record = spawn_object(x, y, KIND_PLAYER_SHOT, 0, shot_init);
        OrbitBody* body = object_body<OrbitBody>(record);
        *body = OrbitBody{};
        body->alive = 1;
        body->x = x;
        body->y = y;
        body->w = w;
        body->h = h;
        return record;
    }
    static int count(int32_t kind) {
        int n = 0;
        for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next)
            if (r->kind == kind && r->active) ++n;
        return n;
    }

private:
    static int shot_init(GameObject* record, int32_t, int32_t) {
        record->update = nullptr;
        record->draw = nullptr;
        return 1;
    }
    std::vector<int32_t> table_;
};
