// Scroll requests, the camera's limits and the stage object.
#include <gtest/gtest.h>
#include "platform/app.h"
#include "tests/support/map_fixture.h"
#include "world/camera.h"
#include "world/kinds.h"
#include "world/map.h"
#include "world/pool.h"

namespace {

// The limits in the cases below follow from this 40 by 30 map: a right move may start from column
// 18 at most, a down move from row 5 at most. The buffers are a member, so they are constructed
// before SetUp makes the map and outlive TearDown.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        make_blank_map(40, 30);
        clear_scroll_requests();
    }
    // Requests are globals and a granted one still stands after update_camera, so it would carry
    // over into the next test.
    void TearDown() override { clear_scroll_requests(); }
    MapBuffers buffers_;
};

// One request on one axis, from a camera position; where the camera ends and
// whether the request (and with it the shift of stored points) still stands.
TEST_F(CameraTest, RequestsMoveTheCameraWithinTheMapLimits) {
    // The limit is checked where the camera stands before the move. 5 * 32 + 16 lies in row 5, so
    // the full step of 30 is taken and ends in row 6. Going left, 32 may still move to 24, but 24
    // lies in the first cell and stays.
    struct Case {
        const char* what;
        int32_t scroll_x, scroll_y, h_state, h_speed, v_state, v_speed;
        int32_t x_after, y_after;
        bool kept;
    } const cases[] = {
        {"right, first column width - 22", 18 * 32, 0, 1, 8, 0, 0, 18 * 32 + 8, 0, true},
        {"right, first column width - 21", 19 * 32, 0, 1, 8, 0, 0, 19 * 32, 0, false},
        {"right, inside the limit cell", 19 * 32 + 8, 0, 1, 8, 0, 0, 19 * 32 + 8, 0, false},
        {"left from 40", 40, 0, 2, -8, 0, 0, 32, 0, true},
        {"left from 32", 32, 0, 2, -8, 0, 0, 24, 0, true},
        {"left from 24", 24, 0, 2, -8, 0, 0, 24, 0, false},
        {"down, first row height - 25, speed 30", 0, 5 * 32 + 16, 0, 0, 1, 30, 0, 5 * 32 + 46, true},
        {"down, first row height - 24", 0, 6 * 32, 0, 0, 1, 8, 0, 6 * 32, false},
        {"up from 33", 0, 33, 0, 0, 2, -16, 0, 17, true},
        {"up from 31", 0, 31, 0, 0, 2, -16, 0, 31, false},
    };
    for (const Case& c : cases) {
        // Both axes are written even when a case uses one, because a request kept by the previous
        // case would otherwise move the camera again.
        g_scroll_x = c.scroll_x;
        g_scroll_y = c.scroll_y;
        g_scroll_h_state = c.h_state;
        g_scroll_h_speed = c.h_speed;
        g_scroll_v_state = c.v_state;
        g_scroll_v_speed = c.v_speed;
        update_camera();
        EXPECT_EQ(g_scroll_x, c.x_after) << c.what;
        EXPECT_EQ(g_scroll_y, c.y_after) << c.what;
        int32_t x = 100, y = 100;
        shift_point_by_scroll(&x, &y);
        // A case moves one axis, so the sum is that axis alone: a camera step of 8 must take the
        // point from 100 to 92.
        const int32_t moved = (c.x_after - c.scroll_x) + (c.y_after - c.scroll_y);
        EXPECT_EQ((100 - x) + (100 - y), c.kept ? moved : 0) << c.what;
        // A refused request has its state cleared, which keeps stored points still when the camera
        // did not move.
        EXPECT_EQ(g_scroll_h_state != 0 || g_scroll_v_state != 0, c.kept) << c.what;
    }
}

TEST_F(CameraTest, DownMovesStopAfterPassingTheLimitRow) {
    g_scroll_y = 5 * 32 + 16;   // height 30: within row height - 25
    // The request is made anew in each pass because the second one is refused and cleared; without
    // that the third would test nothing.
    for (int i = 0; i < 3; ++i) {
        g_scroll_v_state = 1;
        g_scroll_v_speed = 30;
        update_camera();
    }
    // One move carries the camera past the start of row height - 24, then no more.
    EXPECT_EQ(g_scroll_y, 6 * 32 + 14);
}

TEST_F(CameraTest, BothAxesMoveInOneUpdate) {
    g_scroll_x = 64;
    g_scroll_y = 64;
    g_scroll_h_state = 1;
    g_scroll_h_speed = 5;
    g_scroll_v_state = 2;
    g_scroll_v_speed = -3;
    update_camera();
    EXPECT_EQ(g_scroll_x, 69);
    EXPECT_EQ(g_scroll_y, 61);
    int32_t x = 10, y = 10;
    // Points shift against the camera and so keep their place on the map: 10 + 64 before equals 5
    // + 69 after on x, and 13 + 61 on y.
    shift_point_by_scroll(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 13);
}

TEST_F(CameraTest, ShiftNeedsAStandingRequest) {
    struct Case {
        int32_t h_state, h_speed, v_state, v_speed, x_after, y_after;
    } const cases[] = {
        {0, 8, 0, -8, 50, 50},   // speeds without states change nothing
        {1, 8, 0, 0, 42, 50},   {2, -8, 0, 0, 58, 50}, {0, 0, 1, 30, 50, 20},
        {0, 0, 2, -30, 50, 80}, {3, 8, 3, 8, 50, 50},
    };
    // The state only enables the shift and the sign of the speed gives its direction. State 3 is
    // neither direction, so its speed of 8 is ignored.
    for (const Case& c : cases) {
        g_scroll_h_state = c.h_state;
        g_scroll_h_speed = c.h_speed;
        g_scroll_v_state = c.v_state;
        g_scroll_v_speed = c.v_speed;
        int32_t x = 50, y = 50;
        shift_point_by_scroll(&x, &y);
        EXPECT_EQ(x, c.x_after);
        EXPECT_EQ(y, c.y_after);
    }
    clear_scroll_requests();
    EXPECT_EQ(g_scroll_h_state | g_scroll_h_speed | g_scroll_v_state | g_scroll_v_speed, 0);
}

int g_stage_updates = 0;
int g_stage_draws = 0;
void count_update() { ++g_stage_updates; }
void count_draw() { ++g_stage_draws; }

// The spawn position carries the alpha, since an init function receives no other value. It is
// written to the start of the body, where the stage's draw has to find it.
int fade_init(GameObject* record, int32_t x, int32_t) {
    record->update = nullptr;
    record->draw = nullptr;
    *object_body<int32_t>(record) = x;   // the fade's alpha
    return 1;
}

class StageObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(create_object_pool(), 1); }
    void TearDown() override {
        release_all_objects();
        destroy_object_pool();
    }
    MapBuffers buffers_;
};

TEST_F(StageObjectTest, RunsLastAndDrawsFirst) {
    spawn_stage_object(0, 0, KIND_STAGE, 0);
    GameObject* stage = find_object_by_kind(g_active_head.next, KIND_STAGE);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->update_priority, 5);
    EXPECT_EQ(stage->draw_layer, 1);
    EXPECT_EQ(stage->update, stage_object_update);
    EXPECT_EQ(stage->draw, stage_object_draw);
    // There are two levels of calls: the record points at the stage_object functions, and those
    // call the pair held in the body.
    EXPECT_NE(object_body<StageBody>(stage)->update, nullptr);
    EXPECT_NE(object_body<StageBody>(stage)->draw, nullptr);
}

// The terrain vanishes while a backdrop fade covers the screen; the stage's
// update goes on.
TEST_F(StageObjectTest, BackdropAtFullAlphaHidesTheTerrain) {
    spawn_stage_object(0, 0, KIND_STAGE, 0);
    GameObject* stage = find_object_by_kind(g_active_head.next, KIND_STAGE);
    ASSERT_NE(stage, nullptr);
    // With counters in the body, the stage functions can be called directly and nothing real is
    // drawn.
    object_body<StageBody>(stage)->update = count_update;
    object_body<StageBody>(stage)->draw = count_draw;
    struct Case {
        int32_t alpha;   // -1: no fade object
        int draws;
    } const cases[] = {{-1, 1}, {0, 1}, {254, 1}, {255, 0}, {400, 0}};
    for (const Case& c : cases) {
        // The fade of the previous case goes, while the stage record stays because the pointer to
        // it is used throughout. The next link is read before the release, so the walk does not
        // depend on a released record.
        for (GameObject* r = g_active_head.next; r != &g_active_tail;) {
            GameObject* next = r->next;
            if (r->kind == KIND_BACKDROP_FADE) release_object(r);
            r = next;
        }
        if (c.alpha >= 0) {
            ASSERT_NE(spawn_object(c.alpha, 0, KIND_BACKDROP_FADE, 0, fade_init), nullptr);
        }
        // The threshold is 255 or more: 254 still draws, and 400 shows that the test is not for
        // equality.
        g_stage_updates = g_stage_draws = 0;
        stage_object_update(stage);
        stage_object_draw(stage);
        EXPECT_EQ(g_stage_updates, 1) << c.alpha;
        EXPECT_EQ(g_stage_draws, c.draws) << c.alpha;
    }
}

}   // namespace
