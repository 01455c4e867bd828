// The actor body: tile probes and their effects, the common step, the grid
// and the two screen-area tests.
#include <gtest/gtest.h>
#include <cstring>
#include "app/register.h"
#include "platform/app.h"
#include "platform/sound.h"
#include "tests/support/map_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/effects.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/pool.h"
#include "world/spawn.h"

namespace {

class BodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_spawn_table();
        ASSERT_EQ(create_object_pool(), 1);
        make_blank_map(20, 20);
    }
    void TearDown() override {
        release_all_objects();
        destroy_object_pool();
    }
    static ActorBody body_at(int32_t x, int32_t y, int32_t w = 32, int32_t h = 64) {
        ActorBody b{};
        b.alive = 1;
        b.x = x;
        b.y = y;
        b.w = w;
        b.h = h;
        b.fall_index = FALL_INDEX_FALL;
        b.self = &b;
        return b;
    }
    MapBuffers buffers_;
};

// A wall just below the covered rows shows how many rows a wall probe reads.
TEST_F(BodyTest, WallProbesCoverOneRowMoreOffTheGrid) {
    struct Case {
        int32_t y, h, wall_row;
        uint32_t expect;
    } const cases[] = {
        {64, 64, 3, PROBE_WALL | PROBE_RIGHT},   // rows 2, 3
        {64, 64, 4, 0},                          // row 4 is not read on the grid
        {69, 64, 4, PROBE_WALL | PROBE_RIGHT},   // 5 pixels off: rows 2, 3, 4
        {69, 64, 5, 0},
        {64, 32, 3, 0},   // a 32-high body on the grid reads one row
    };
    for (const Case& c : cases) {
        make_blank_map(20, 20);
        set_tile(3, c.wall_row, SOLID_TILE);
        ActorBody b = body_at(70, c.y, 32, c.h);   // right edge x 101, column 3
        EXPECT_EQ(probe_right_wall(&b), c.expect) << c.y << " " << c.wall_row;
        EXPECT_EQ(b.x, c.expect ? 64 : 70);
    }
}

TEST_F(BodyTest, WallCodesAreAboveSixtyFive) {
    struct Case {
        uint8_t code;
        bool wall;
    } const cases[] = {{64, false}, {65, false}, {66, true}, {67, true}, {74, true}, {100, true}, {200, false}};
    for (const Case& c : cases) {
        make_blank_map(20, 20);
        set_tile(1, 2, c.code);
        ActorBody b = body_at(40, 64);   // left edge in column 1
        EXPECT_EQ(probe_left_wall(&b), c.wall ? uint32_t{PROBE_WALL | PROBE_LEFT} : 0u) << int(c.code);
        EXPECT_EQ(b.x, c.wall ? 64 : 40) << int(c.code);
    }
}

// Landing by tile code: the flags, whether the body snaps to the cell's top,
// and the fall index it is left with.
TEST_F(BodyTest, FloorProbeLandsBySignedTileCode) {
    struct Case {
        uint8_t code;
        uint32_t flags;
        int32_t y, fall_index;
    } const cases[] = {
        {67, 0x92, 64, 11},     // ice
        {66, 0x112, 64, 11},    // breakable
        {68, 0x112, 64, 11},    // solid
        {74, 0x112, 64, 11},    // hidden wall: solid though not drawn
        {100, 0x112, 64, 11},   // unknown codes up to 127 count as solid
        {65, 0x40, 70, 9},      // sinking: no snap
        {64, 0, 70, 3},         // decor is passable
        {200, 0, 70, 3},        // negative as a signed byte: empty
    };
    for (const Case& c : cases) {
        make_blank_map(20, 20);
        set_tile(2, 4, c.code);
        ActorBody b = body_at(64, 70);   // bottom edge y 133, row 4
        b.fall_index = 3;
        EXPECT_EQ(probe_floor(&b), c.flags) << int(c.code);
        EXPECT_EQ(b.y, c.y) << int(c.code);
        EXPECT_EQ(b.fall_index, c.fall_index) << int(c.code);
    }
}

TEST_F(BodyTest, FirstDecisiveCellWins) {
    set_tile(2, 4, 65);
    set_tile(3, 4, SOLID_TILE);
    ActorBody b = body_at(70, 70);   // off the grid: columns 2 and 3
    EXPECT_EQ(probe_floor(&b), uint32_t{PROBE_SINKING});
    EXPECT_EQ(b.y, 70);

    make_blank_map(20, 20);
    set_tile(2, 4, 64);   // decor does not decide; the next cell does
    set_tile(3, 4, 67);
    b = body_at(70, 70);
    EXPECT_EQ(probe_floor(&b), 0x92u);

    make_blank_map(20, 20);
    set_tile(3, 4, SOLID_TILE);
    b = body_at(64, 70);   // on the grid: column 2 alone
    EXPECT_EQ(probe_floor(&b), 0u);
}

TEST_F(BodyTest, HeadStrikeBreaksABlock) {
    set_tile(2, 2, 66);
    ActorBody b = body_at(64, 90);   // top y 90, row 2
    b.fall_index = 2;
    sound_clear_requests();
    EXPECT_EQ(probe_ceiling(&b), 0x22u);
    EXPECT_EQ(g_sound_requests[SOUND_BLOCK_BREAK], 1);
    EXPECT_EQ(g_sound_params[SOUND_BLOCK_BREAK], SOUND_MODE_CONTINUE);
    EXPECT_EQ(tile(2, 2), 0);
    EXPECT_EQ(b.y, 96);
    EXPECT_EQ(b.fall_index, 11);
    GameObject* debris = find_object_by_kind(g_active_head.next, KIND_BLOCK_DEBRIS);
    ASSERT_NE(debris, nullptr);
    // 16 pixels above the body's top as it was before the snap.
    EXPECT_EQ(object_body<BlockDebrisBody>(debris)->pieces[0].x, 64);
    EXPECT_EQ(object_body<BlockDebrisBody>(debris)->pieces[0].y, 74);
}

TEST_F(BodyTest, CeilingProbeByTileCode) {
    struct Case {
        uint8_t code;
        uint32_t flags;
        int32_t y, fall_index;
    } const cases[] = {
        {65, 0, 90, 3},   // a sinking tile only slows the rise
        {68, 0x22, 96, 11}, {67, 0x22, 96, 11}, {64, 0, 90, 2}, {200, 0, 90, 2},
    };
    sound_clear_requests();
    for (const Case& c : cases) {
        make_blank_map(20, 20);
        set_tile(2, 2, c.code);
        ActorBody b = body_at(64, 90);
        b.fall_index = 2;
        EXPECT_EQ(probe_ceiling(&b), c.flags) << int(c.code);
        EXPECT_EQ(b.y, c.y) << int(c.code);
        EXPECT_EQ(b.fall_index, c.fall_index) << int(c.code);
        EXPECT_EQ(tile(2, 2), c.code);
    }
    EXPECT_EQ(find_object_by_kind(g_active_head.next, KIND_BLOCK_DEBRIS), nullptr);
    EXPECT_EQ(g_sound_requests[SOUND_BLOCK_BREAK], 0);
}

TEST_F(BodyTest, ProbesAreChosenBySignOfSpeed) {
    struct Case {
        int32_t x;
        double vx;
        int32_t x_after;
        uint32_t flags;
    } const cases[] = {
        {40, 0.9, 32, PROBE_WALL | PROBE_RIGHT},   // moves 0 pixels but still probes right
        {40, 0.0, 40, 0},                          // no wall probe at all
        {73, -8.5, 96, PROBE_WALL | PROBE_LEFT},   // moves 8 into column 2 and is pushed out
    };
    for (const Case& c : cases) {
        make_blank_map(20, 20);
        set_tile(2, 3, SOLID_TILE);   // second row of the body, so the ceiling probe sees nothing
        ActorBody b = body_at(c.x, 64);
        b.vx = c.vx;
        b.input = INPUT_RIGHT;
        b.fall_index = 7;   // a vertical step of 0
        EXPECT_EQ(actor_step(&b, g_fall_table), c.flags) << c.vx;
        EXPECT_EQ(b.x, c.x_after) << c.vx;
    }
}

TEST_F(BodyTest, WallMakesTheBodyTurnAndHopAtItsNextLanding) {
    for (int32_t row = 0; row < 20; ++row) set_tile(5, row, SOLID_TILE);
    for (int32_t column = 0; column < 20; ++column) set_tile(column, 4, SOLID_TILE);
    ActorBody b = body_at(150, 64);   // standing on row 4, right edge reaches column 5 after the step
    b.vx = 3.0;
    b.input = INPUT_RIGHT;
    b.facing = FACING_RIGHT;
    uint32_t flags = actor_step(&b, g_fall_table);
    EXPECT_EQ(flags, uint32_t{PROBE_STOP | PROBE_LANDED | PROBE_GROUND | PROBE_WALL | PROBE_RIGHT});
    EXPECT_EQ(b.x, 128);
    EXPECT_EQ(b.input, uint32_t{INPUT_LEFT | INPUT_JUMP});
    EXPECT_EQ(b.facing, FACING_LEFT);
    EXPECT_EQ(b.vx, -3.0);
    EXPECT_EQ(b.fall_index, 12);
    // The next landing starts the hop: the index goes to 0, then 1.
    flags = actor_step(&b, g_fall_table);
    EXPECT_TRUE(flags & PROBE_LANDED);
    EXPECT_EQ(b.input, uint32_t{INPUT_LEFT});
    EXPECT_EQ(b.fall_index, 1);
    EXPECT_EQ(b.y, 64);
    EXPECT_EQ(b.x, 125);
}

TEST_F(BodyTest, RestingBodyStepsDownAndIsSnappedBack) {
    for (int32_t column = 0; column < 20; ++column) set_tile(column, 4, SOLID_TILE);
    ActorBody b = body_at(64, 64);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actor_step(&b, g_fall_table), 0x112u);
        EXPECT_EQ(b.y, 64);
        EXPECT_EQ(b.fall_index, 12);
    }
    b.fall_index = 40;   // capped at 14 before use
    EXPECT_EQ(actor_step(&b, g_fall_table), 0x112u);
    EXPECT_EQ(b.fall_index, 12);
}

TEST_F(BodyTest, MirroredTableWalksOnCeilings) {
    for (int32_t column = 0; column < 20; ++column) set_tile(column, 1, SOLID_TILE);
    ActorBody b = body_at(64, 64);
    EXPECT_EQ(actor_step(&b, g_fall_table_mirrored), 0x22u);   // rises 8 into row 1
    EXPECT_EQ(b.y, 64);
    EXPECT_EQ(b.fall_index, 12);
}

TEST(TurnAroundTest, InputWordDecidesTheNewDirection) {
    struct Case {
        uint32_t input;
        double vx;
        uint32_t input_after;
        int32_t facing_after;
        double vx_after;
    } const cases[] = {
        {INPUT_LEFT, -2.5, INPUT_RIGHT, FACING_RIGHT, 2.5},
        {INPUT_LEFT | INPUT_JUMP, 2.5, INPUT_RIGHT, FACING_RIGHT, 2.5},
        {INPUT_RIGHT, 2.5, INPUT_LEFT, FACING_LEFT, -2.5},
        {INPUT_RIGHT | INPUT_JUMP, -1.0, INPUT_LEFT, FACING_LEFT, -1.0},
        {INPUT_JUMP, 2.5, INPUT_JUMP, 7, 2.5},
        {0, -2.5, 0, 7, -2.5},
    };
    for (const Case& c : cases) {
        ActorBody b{};
        b.input = c.input;
        b.vx = c.vx;
        b.facing = 7;
        actor_turn_around(&b);
        EXPECT_EQ(b.input, c.input_after) << c.input;
        EXPECT_EQ(b.facing, c.facing_after) << c.input;
        EXPECT_EQ(b.vx, c.vx_after) << c.input;
    }
}

int fake_player_init(GameObject* record, int32_t x, int32_t y) {
    ActorBody* b = object_body<ActorBody>(record);
    *b = ActorBody{};
    b->x = x;
    b->y = y;
    record->update = nullptr;
    record->draw = nullptr;
    return 1;
}

void noop_state(ActorBody*) {}

TEST_F(BodyTest, InitFacesThePlayer) {
    struct Case {
        bool player;
        int32_t player_x;
        int32_t facing;
        double vx;
    } const cases[] = {
        {false, 0, FACING_LEFT, -1.5},
        {true, 100, FACING_RIGHT, 1.5},   // equal x counts as "not less"
        {true, 101, FACING_RIGHT, 1.5},
        {true, 99, FACING_LEFT, -1.5},
    };
    for (const Case& c : cases) {
        release_all_objects();
        if (c.player) {
            ASSERT_NE(spawn_object(c.player_x, 0, KIND_PLAYER, 0, fake_player_init), nullptr);
        }
        ActorBody b;
        std::memset(static_cast<void*>(&b), 0x5A, sizeof b);
        init_actor_body(&b, 100, 50, 32, 48, 1.5, noop_state, nullptr);
        EXPECT_EQ(b.facing, c.facing);
        EXPECT_EQ(b.input, static_cast<uint32_t>(c.facing));
        EXPECT_EQ(b.vx, c.vx);
        EXPECT_EQ(b.alive, 1);
        EXPECT_EQ(b.x, 100);
        EXPECT_EQ(b.y, 50);
        EXPECT_EQ(b.w, 32);
        EXPECT_EQ(b.h, 48);
        EXPECT_EQ(b.fall_index, 11);
        EXPECT_EQ(b.self, &b);
        EXPECT_EQ(b.state_fn, noop_state);
        EXPECT_EQ(b.draw_fn, nullptr);
        EXPECT_EQ(b.hp | b.timer | b.anim_frame, 0);
        EXPECT_EQ(b.ax, 0.0);
        EXPECT_EQ(b.input_fn, nullptr);
        EXPECT_EQ(b.move_fn, nullptr);
    }
}

TEST(GridTest, GridFunctionsFollowTheCamera) {
    g_scroll_x = 5;
    g_scroll_y = 40;
    EXPECT_TRUE(is_x_on_grid(27));
    EXPECT_FALSE(is_x_on_grid(32));
    EXPECT_TRUE(is_y_on_grid(-8));
    EXPECT_TRUE(is_on_grid(-5, 24));
    EXPECT_FALSE(is_on_grid(-5, 25));
    int32_t v = 30;
    snap_x_left(&v);
    EXPECT_EQ(v, 27);
    v = 27;
    snap_x_right(&v);   // on the grid: a whole cell
    EXPECT_EQ(v, 59);
    v = 28;
    snap_x_right(&v);
    EXPECT_EQ(v, 59);
    v = -10;
    snap_y_up(&v);
    EXPECT_EQ(v, -40);
    v = -10;
    snap_y_down(&v);
    EXPECT_EQ(v, -8);
    g_scroll_x = 0;
    g_scroll_y = 0;
}

TEST(ScreenAreaTest, OffScreenUsesTheFarEdgesOfTheView) {
    struct Case {
        int32_t x, y, w, h, off;
    } const cases[] = {
        {640, 0, 32, 32, 0},   // the 21st column of the view: still on screen
        {641, 0, 32, 32, 1}, {0, 480, 32, 32, 0}, {0, 481, 32, 32, 1}, {-31, 0, 32, 32, 0},
        {-32, 0, 32, 32, 1}, {0, -63, 32, 64, 0}, {0, -64, 32, 64, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(is_off_screen(c.x, c.y, c.w, c.h), c.off) << c.x << "," << c.y;
}

TEST(ScreenAreaTest, ActiveAreaReachesFurtherLeftAndUp) {
    struct Case {
        int32_t x, y, w, h, in;
    } const cases[] = {
        {-256, 0, 32, 32, 1}, {-257, 0, 32, 32, 0}, {832, 0, 32, 32, 1}, {833, 0, 32, 32, 0},
        {0, -256, 32, 32, 1}, {0, -257, 32, 32, 0}, {0, 672, 32, 32, 1}, {0, 673, 32, 32, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(rect_in_active_area(c.x, c.y, c.w, c.h), c.in) << c.x << "," << c.y;
}

// Bodies that leave the map (falling out, walking off its edge) meet nothing
// there and never touch memory outside the layers.
TEST_F(BodyTest, ProbesOutsideTheMapMeetNothing) {
    std::memset(g_tile_layer, 68, MAP_LAYER_SIZE);
    // Inside the map only columns 0 and 18 are solid: those are the cells that
    // an unchecked index wrapping round a row edge would land on.
    for (int32_t row = 0; row < 20; ++row)
        for (int32_t column = 0; column < 20; ++column) set_tile(column, row, column == 0 || column == 18 ? 68 : 0);
    struct Case {
        const char* what;
        int32_t x, y;
    } const cases[] = {
        {"below the map", 64, 20 * 32 + 10},
        {"left of the map", -40, 64},
        {"right of the map", 20 * 32 + 4, 64},
        {"above the map", 64, -100},
        {"straddling the right edge", 20 * 32 - 10, 64},
    };
    for (const Case& c : cases) {
        for (ProbeFn probe : {probe_right_wall, probe_left_wall, probe_floor, probe_ceiling}) {
            ActorBody b = body_at(c.x, c.y);
            EXPECT_EQ(probe(&b), 0u) << c.what;
            EXPECT_EQ(b.x, c.x) << c.what;
            EXPECT_EQ(b.y, c.y) << c.what;
        }
    }
}

}   // namespace
