// A stage running as a whole: the stage object moves the camera on the
// requests made during the update, spawns the strips coming into view, and
// map objects leave and come back with their cells.
#include <gtest/gtest.h>
#include "app/register.h"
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

struct PointBody {
    int32_t x, y;
};

// A map kind in the common manner: born only out of sight, gone once far
// from the view, its stored point shifted by every draw.
void roamer_update(GameObject* record) {
    const PointBody* b = object_body<PointBody>(record);
    if (!rect_in_active_area(b->x, b->y, 32, 32)) record->active = 0;
}
void roamer_draw(GameObject* record) {
    PointBody* b = object_body<PointBody>(record);
    shift_point_by_scroll(&b->x, &b->y);
}
int roamer_init(GameObject* record, int32_t x, int32_t y) {
    record->update = roamer_update;
    record->draw = roamer_draw;
    *object_body<PointBody>(record) = {x, y};
    return is_off_screen(x, y, 32, 32);
}
void spawn_roamer(int32_t x, int32_t y, int32_t code, int32_t cell) { spawn_object(x, y, code, cell, roamer_init); }

// Stands in for whatever asks the camera to move during an update.
int32_t g_h_request = 0, g_v_request = 0;
void driver_update(GameObject*) {
    if (g_h_request) {
        g_scroll_h_state = g_h_request > 0 ? SCROLL_RIGHT : SCROLL_LEFT;
        g_scroll_h_speed = g_h_request;
    }
    if (g_v_request) {
        g_scroll_v_state = g_v_request > 0 ? SCROLL_DOWN : SCROLL_UP;
        g_scroll_v_speed = g_v_request;
    }
}
int driver_init(GameObject* record, int32_t, int32_t) {
    record->update = driver_update;
    record->draw = nullptr;
    return 1;
}

int still_player_init(GameObject* record, int32_t x, int32_t y) {
    record->update_priority = 1;
    record->update = nullptr;
    record->draw = nullptr;
    ActorBody* b = object_body<ActorBody>(record);
    *b = ActorBody{};
    b->alive = 1;
    b->x = x;
    b->y = y;
    b->w = 32;
    b->h = 64;
    b->state_fn = player_normal;
    return 1;
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_spawn_table();
        g_spawn_table[KIND_WALKER_FLOOR] = spawn_roamer;
        ASSERT_EQ(create_object_pool(), 1);
        make_blank_map(80, 40);
        clear_scroll_requests();
        g_stage = 1;
        ASSERT_NE(spawn_object(100, 100, KIND_PLAYER, 0, still_player_init), nullptr);
        spawn_stage_object(0, 0, KIND_STAGE, 0);
        ASSERT_NE(spawn_object(0, 0, KIND_BOSS_BALL_SNAKE, 0, driver_init), nullptr);
    }
    void TearDown() override {
        release_all_objects();
        destroy_object_pool();
        register_spawn_table();
        clear_scroll_requests();
        g_h_request = g_v_request = 0;
    }
    // One logic update and the frame drawn after it.
    static void step() {
        clear_scroll_requests();
        update_objects();
        draw_objects();
    }
    static GameObject* roamer() { return find_object_by_kind(g_active_head.next, KIND_WALKER_FLOOR); }
    MapBuffers buffers_;
};

TEST_F(StageTest, CameraScrollsAcrossAndObjectsComeAndGoWithTheirCells) {
    set_spawn(30, 5, KIND_WALKER_FLOOR);
    g_h_request = 8;
    int updates = 0;
    while (!roamer() && updates < 100) {
        step();
        ++updates;
    }
    // Column 30 is first scanned with the view at columns 9..29, the camera
    // having moved 36 times by 8 pixels.
    ASSERT_NE(roamer(), nullptr);
    EXPECT_EQ(updates, 37);
    EXPECT_EQ(g_scroll_x, 37 * 8);
    EXPECT_EQ(spawn_code(30, 5), 0);
    // Spawned with the old camera at 36 * 8, then shifted once by its draw.
    EXPECT_EQ(object_body<PointBody>(roamer())->x, 30 * 32 - 37 * 8);
    EXPECT_EQ(object_body<PointBody>(roamer())->y, 5 * 32);

    // On to the right limit: the first column stops at width - 21 (plus what
    // the last move carried past it) and the object is far behind.
    for (int i = 0; i < 300; ++i) step();
    EXPECT_EQ(g_scroll_x, (80 - 21) * 32);
    EXPECT_EQ(roamer(), nullptr);
    EXPECT_EQ(spawn_code(30, 5), KIND_WALKER_FLOOR);

    // Back to the left: the left strip brings it back.
    g_h_request = -8;
    updates = 0;
    while (!roamer() && updates < 300) {
        step();
        ++updates;
    }
    ASSERT_NE(roamer(), nullptr);
    EXPECT_EQ(updates, 110);   // found with the view from column 31, at 1016
    EXPECT_EQ(object_body<PointBody>(roamer())->x, 30 * 32 - g_scroll_x);
    for (int i = 0; i < 400; ++i) step();
    EXPECT_EQ(g_scroll_x, 24);   // the last move left started from column 1
}

TEST_F(StageTest, CameraScrollsDownAndUpWithinItsLimits) {
    set_spawn(3, 20, KIND_WALKER_FLOOR);
    g_v_request = 16;
    int updates = 0;
    while (!roamer() && updates < 100) {
        step();
        ++updates;
    }
    ASSERT_NE(roamer(), nullptr);
    // Row 20 is first scanned as the row below the view of rows 4..19.
    EXPECT_EQ(g_scroll_y, 9 * 16);
    EXPECT_EQ(object_body<PointBody>(roamer())->y, 20 * 32 - 9 * 16);
    for (int i = 0; i < 100; ++i) step();
    EXPECT_EQ(g_scroll_y, (40 - 24) * 32);
    g_v_request = -16;
    for (int i = 0; i < 100; ++i) step();
    EXPECT_EQ(g_scroll_y, 16);   // the last move up started from row 1 at 32
}

}   // namespace
