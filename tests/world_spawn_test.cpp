// Map spawning: the start view, the edge strips, the scan codes and the player code.
#include <gtest/gtest.h>
#include <vector>
#include "app/register.h"
#include "kinds/walkers.h"
#include "platform/app.h"
#include "tests/support/map_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/combat.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"
#include "world/spawn.h"

namespace {

struct SpawnCall {
    int32_t x, y, code, cell;
    bool operator==(const SpawnCall&) const = default;
};

std::vector<SpawnCall> g_calls;

void frozen_state(ActorBody*) {}

void record_spawn(int32_t x, int32_t y, int32_t code, int32_t cell) { g_calls.push_back({x, y, code, cell}); }

int accept_init(GameObject* record, int32_t, int32_t) {
    record->update = nullptr;
    record->draw = nullptr;
    return 1;
}

// A map kind that is made wherever its code is found.
void spawn_accepted(int32_t x, int32_t y, int32_t code, int32_t cell) {
    record_spawn(x, y, code, cell);
    spawn_object(x, y, code, cell, accept_init);
}

class SpawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_spawn_table();
        ASSERT_EQ(create_object_pool(), 1);
        g_calls.clear();
        g_character = 0;
        make_blank_map(40, 30);
    }
    void TearDown() override {
        release_all_objects();
        destroy_object_pool();
        register_spawn_table();
        g_character = 0;
    }
    // Codes 6..38 are recorded instead of spawned.
    static void record_map_kinds() {
        for (int32_t code = 6; code < SPAWN_CODE_COUNT; ++code) g_spawn_table[code] = record_spawn;
    }
    static int count_kind(int32_t kind) {
        int n = 0;
        for (GameObject* r = g_active_head.next; r != &g_active_tail; r = r->next) n += r->kind == kind;
        return n;
    }
    MapBuffers buffers_;
};

TEST_F(SpawnTest, EveryCodeHasASpawnerAndAMapKindComesAtItsCell) {
    for (int32_t code = 0; code < SPAWN_CODE_COUNT; ++code) EXPECT_NE(g_spawn_table[code], nullptr) << code;
    // Code 9 is the floor walker, which comes in only from outside the view.
    set_spawn(21, 3, 9);
    spawn_from_cell(21, 3, 21 + 3 * 40);
    GameObject* walker = find_object_by_kind(g_active_head.next, KIND_WALKER_FLOOR);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(count_kind(KIND_WALKER_FLOOR), 1);
    EXPECT_EQ(walker->spawn_cell, 21 + 3 * 40);
    EXPECT_EQ(object_body<ActorBody>(walker)->x, 21 * 32);
    EXPECT_EQ(object_body<ActorBody>(walker)->y, 3 * 32);
    EXPECT_EQ(object_body<ActorBody>(walker)->state_fn, walker_floor_wait);
    EXPECT_EQ(spawn_code(21, 3), 0) << "the cell stays empty while its object lives";
    EXPECT_EQ(g_wall_probes[0], probe_none);
    EXPECT_EQ(g_wall_probes[1], probe_right_wall);
    EXPECT_EQ(g_wall_probes[2], probe_left_wall);
    EXPECT_EQ(g_floor_probes[0], probe_floor);
    EXPECT_EQ(g_floor_probes[1], probe_ceiling);
}

TEST_F(SpawnTest, ViewOffersItsCellsRowByRowAtScreenPositions) {
    record_map_kinds();
    g_scroll_x = 2 * 32 + 8;
    g_scroll_y = 32;
    set_spawn(5, 1, 9);     // first row of the view
    set_spawn(3, 16, 10);   // last row of the view
    set_spawn(22, 4, 11);   // last column of the view
    set_spawn(23, 4, 12);   // just outside
    set_spawn(2, 17, 13);   // just below
    spawn_view();
    const std::vector<SpawnCall> expect = {
        {5 * 32 - 72, 0, 9, 5 + 1 * 40},
        {22 * 32 - 72, 3 * 32, 11, 22 + 4 * 40},
        {3 * 32 - 72, 15 * 32, 10, 3 + 16 * 40},
    };
    EXPECT_EQ(g_calls, expect);
}

TEST_F(SpawnTest, BytesOutsideTheCodeRangeSpawnNothing) {
    record_map_kinds();
    const uint8_t bytes[] = {39, 61, 70, 74, 127, 128, 200, 255};
    for (int32_t i = 0; i < 8; ++i) set_spawn(i + 1, 2, bytes[i]);
    set_spawn(1, 3, 38);
    spawn_view();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].code, 38);
}

// The strips' limits, each with the cell that decides it holding a code.
TEST_F(SpawnTest, StripsStopShortOfTheMapBorder) {
    record_map_kinds();
    struct Case {
        const char* what;
        void (*strip)();
        int32_t scroll_x, scroll_y, column, row;
        bool scanned;
    } const cases[] = {
        {"left column at scroll 63", spawn_column_left, 63, 0, 0, 3, false},
        {"left column at scroll 64", spawn_column_left, 64, 0, 1, 3, true},
        {"row above at scroll 63", spawn_row_above, 0, 63, 3, 0, false},
        {"row above at scroll 64", spawn_row_above, 0, 64, 3, 1, true},
        // Width 40: c0 + 21 = 39 = width - 1, the last column.
        {"right column is the last column", spawn_column_right, 18 * 32, 0, 39, 3, false},
        {"right column before the last", spawn_column_right, 17 * 32, 0, 38, 3, true},
        // Height 30: r0 + 16 = 29 = height - 1, the last row.
        {"row below is the last row", spawn_row_below, 0, 13 * 32, 3, 29, false},
        {"row below before the last", spawn_row_below, 0, 12 * 32, 3, 28, true},
    };
    for (const Case& c : cases) {
        make_blank_map(40, 30);
        g_calls.clear();
        g_scroll_x = c.scroll_x;
        g_scroll_y = c.scroll_y;
        set_spawn(c.column, c.row, 9);
        c.strip();
        ASSERT_EQ(g_calls.size(), c.scanned ? 1u : 0u) << c.what;
        if (c.scanned) {
            EXPECT_EQ(g_calls[0],
                      (SpawnCall{c.column * 32 - c.scroll_x, c.row * 32 - c.scroll_y, 9, c.column + c.row * 40}))
                << c.what;
        }
    }
}

TEST_F(SpawnTest, StripsScanTopToBottomAndLeftToRight) {
    record_map_kinds();
    g_scroll_x = 4 * 32;
    g_scroll_y = 4 * 32;
    set_spawn(25, 19, 9);    // right column, last row of the strip
    set_spawn(25, 4, 10);    // right column, first row
    set_spawn(3, 10, 11);    // left column
    set_spawn(24, 20, 12);   // row below, last column
    set_spawn(4, 20, 13);    // row below, first column
    set_spawn(10, 3, 14);    // row above
    set_spawn(25, 20, 15);   // the corner below and right: in no strip
    spawn_column_right();
    spawn_column_left();
    spawn_row_below();
    spawn_row_above();
    std::vector<int32_t> codes;
    for (const SpawnCall& c : g_calls) codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<int32_t>{10, 9, 11, 13, 12, 14}));
}

// Strips that run past the map's far edges (a camera started near them) read
// only cells of the map: past the last row or column there is nothing, even
// where an unchecked index would land on another row's cell.
TEST_F(SpawnTest, StripsNeverReadPastTheMap) {
    record_map_kinds();
    struct Case {
        int32_t scroll_x, scroll_y;
    } const cases[] = {
        {2 * 32, 10 * 32},   // columns 23 and 1 run down past row 19
        {5 * 32, 5 * 32},    // the row above runs right past column 24; column 4 runs past row 19
    };
    for (const Case& c : cases) {
        make_blank_map(25, 20);
        std::fill(g_spawn_layer + 25 * 20, g_spawn_layer + MAP_LAYER_SIZE, uint8_t{9});
        set_spawn(0, 5, 9);   // where column 25 of row 4 would wrap to
        g_calls.clear();
        g_scroll_x = c.scroll_x;
        g_scroll_y = c.scroll_y;
        spawn_column_right();
        spawn_column_left();
        spawn_row_below();
        spawn_row_above();
        EXPECT_TRUE(g_calls.empty()) << c.scroll_x << "," << c.scroll_y;
    }
}

TEST_F(SpawnTest, EdgesSpawnOnlyWhileThePlayerIsNormalOrHit) {
    record_map_kinds();
    g_scroll_x = 64;
    set_spawn(1, 2, 9);
    spawn_view_edges();
    EXPECT_TRUE(g_calls.empty()) << "no player";

    ASSERT_NE(spawn_object(100, 100, KIND_PLAYER, 0, player_init), nullptr);
    ActorBody* player = find_player();
    ASSERT_NE(player, nullptr);
    struct Case {
        ActorFn state;
        size_t calls;
    } const cases[] = {{player_normal, 1}, {player_hit, 1}, {frozen_state, 0}};
    for (const Case& c : cases) {
        g_calls.clear();
        player->state_fn = c.state;
        spawn_view_edges();
        EXPECT_EQ(g_calls.size(), c.calls);
    }
}

// Scan codes: a right scan at column 3 of row 5.
TEST_F(SpawnTest, ScanSpawnsTheFirstObjectCodeAhead) {
    record_map_kinds();
    const int32_t row = 5;
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, uint8_t>> cells;   // column, code
        int32_t found_column;                             // -1: nothing
        int32_t found_code;
    } const cases[] = {
        {"codes 0 and 1 are passed over", {{4, 1}, {5, 0}, {6, 9}}, 6, 9},
        {"rail and path codes are passed over", {{4, 61}, {5, 200}, {6, 39}, {7, 10}}, 7, 10},
        {"the ninth cell is reached", {{12, 11}}, 12, 11},
        {"the tenth is not", {{13, 11}}, -1, 0},
        {"the first code ahead wins", {{5, 12}, {6, 13}}, 5, 12},
    };
    for (const Case& c : cases) {
        make_blank_map(40, 30);
        g_calls.clear();
        g_scroll_x = 32;
        g_scroll_y = 64;
        for (auto [column, code] : c.cells) set_spawn(column, row, code);
        spawn_scan_right(3 * 32 - g_scroll_x, row * 32 - g_scroll_y, KIND_SCAN_RIGHT, 3 + row * 40);
        if (c.found_column < 0) {
            EXPECT_TRUE(g_calls.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(g_calls.size(), 1u) << c.what;
        EXPECT_EQ(g_calls[0],
                  (SpawnCall{c.found_column * 32 - 32, row * 32 - 64, c.found_code, c.found_column + row * 40}))
            << c.what;
    }
}

TEST_F(SpawnTest, ScansEndAtTheMapBorder) {
    record_map_kinds();
    // The interior of a 40 by 30 map is columns 1..37 and rows 1..27.
    struct Case {
        SpawnFn scan;
        int32_t column, row, target_column, target_row;
    } const cases[] = {
        {spawn_scan_right, 33, 5, 38, 5},
        {spawn_scan_left, 4, 5, 0, 5},
        {spawn_scan_down, 5, 23, 5, 28},
        {spawn_scan_up, 5, 4, 5, 0},
    };
    for (const Case& c : cases) {
        make_blank_map(40, 30);
        g_calls.clear();
        set_spawn(c.target_column, c.target_row, 9);
        c.scan(c.column * 32, c.row * 32, 0, c.column + c.row * 40);
        EXPECT_TRUE(g_calls.empty()) << c.column << "," << c.row;
        // One cell closer is still inside.
        const int32_t dc = c.target_column > c.column ? -1 : c.target_column < c.column ? 1 : 0;
        const int32_t dr = c.target_row > c.row ? -1 : c.target_row < c.row ? 1 : 0;
        set_spawn(c.target_column + dc, c.target_row + dr, 9);
        c.scan(c.column * 32, c.row * 32, 0, c.column + c.row * 40);
        EXPECT_EQ(g_calls.size(), 1u) << c.column << "," << c.row;
    }
}

TEST_F(SpawnTest, ScanCodesChainAndNeverReenterARunningScan) {
    record_map_kinds();
    // A down scan found by a right scan runs from its own cell.
    set_spawn(6, 5, KIND_SCAN_DOWN);
    set_spawn(6, 8, 9);
    spawn_scan_right(3 * 32, 5 * 32, KIND_SCAN_RIGHT, 3 + 5 * 40);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], (SpawnCall{6 * 32, 8 * 32, 9, 6 + 8 * 40}));

    // A right scan and a left scan facing each other, each the other's first code.
    make_blank_map(40, 30);
    g_calls.clear();
    set_spawn(3, 5, KIND_SCAN_RIGHT);
    set_spawn(6, 5, KIND_SCAN_LEFT);
    set_spawn(10, 5, 9);   // beyond the right scan's partner but out of its reach past it
    spawn_from_cell(3, 5, 3 + 5 * 40);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(spawn_code(3, 5), KIND_SCAN_RIGHT);
    EXPECT_EQ(spawn_code(6, 5), KIND_SCAN_LEFT);

    // A ring of four scans.
    make_blank_map(40, 30);
    set_spawn(3, 3, KIND_SCAN_RIGHT);
    set_spawn(6, 3, KIND_SCAN_DOWN);
    set_spawn(6, 6, KIND_SCAN_LEFT);
    set_spawn(3, 6, KIND_SCAN_UP);
    spawn_from_cell(3, 3, 3 + 3 * 40);
    EXPECT_TRUE(g_calls.empty());

    // A long chain of right scans, one per cell, still reaches its object.
    make_blank_map(40, 30);
    for (int32_t column = 1; column < 30; ++column) set_spawn(column, 5, KIND_SCAN_RIGHT);
    set_spawn(30, 5, 9);
    spawn_from_cell(1, 5, 1 + 5 * 40);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].cell, 30 + 5 * 40);
}

TEST_F(SpawnTest, ObjectFoundByAScanClearsItsCellWhileAlive) {
    g_spawn_table[9] = spawn_accepted;
    g_spawn_table[10] = spawn_accepted;
    set_spawn(5, 5, 9);
    set_spawn(7, 5, 10);
    spawn_scan_right(3 * 32, 5 * 32, KIND_SCAN_RIGHT, 3 + 5 * 40);
    EXPECT_EQ(spawn_code(5, 5), 0);
    EXPECT_EQ(spawn_code(7, 5), 10);
    spawn_scan_right(3 * 32, 5 * 32, KIND_SCAN_RIGHT, 3 + 5 * 40);
    EXPECT_EQ(spawn_code(7, 5), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].code, 10);
    // Released, the first object gives its code back to its cell.
    GameObject* first = find_object_by_kind(g_active_head.next, 9);
    ASSERT_NE(first, nullptr);
    release_object(first);
    EXPECT_EQ(spawn_code(5, 5), 9);
}

TEST_F(SpawnTest, PlayerCodeMakesPlayerAndStageObject) {
    set_spawn(4, 6, KIND_PLAYER);
    spawn_view();
    EXPECT_EQ(count_kind(KIND_PLAYER), 1);
    EXPECT_EQ(count_kind(KIND_STAGE), 1);
    EXPECT_EQ(spawn_code(4, 6), 0);
    GameObject* player = find_object_by_kind(g_active_head.next, KIND_PLAYER);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->spawn_cell, 4 + 6 * 40);
    EXPECT_EQ(object_body<ActorBody>(player)->x, 128);
    EXPECT_EQ(object_body<ActorBody>(player)->y, 192);
}

TEST_F(SpawnTest, SecondPlayerCodeReplacesTheFirstPlayer) {
    set_spawn(4, 6, KIND_PLAYER);
    set_spawn(9, 6, KIND_PLAYER);
    spawn_view();
    ASSERT_EQ(count_kind(KIND_PLAYER), 2);
    EXPECT_EQ(count_kind(KIND_STAGE), 2);
    GameObject* first = find_object_by_kind(g_active_head.next, KIND_PLAYER);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(object_body<ActorBody>(first)->x, 128);
    GameObject* second = find_object_by_kind(first->next, KIND_PLAYER);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->active, 1);
    EXPECT_EQ(object_body<ActorBody>(second)->x, 9 * 32);
}

}   // namespace
