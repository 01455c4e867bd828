// Start-up, the message loop, the frame clock and shut-down.
#include <gtest/gtest.h>

#include <vector>

#include "app/register.h"
#include "host/headless.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

// Runs the whole game on the headless host, which is reset before each test, and checks what
// start-up, the loop and shut-down leave behind. Most tests write an archive into the scratch
// directory and call run_game with a frame limit and a callback that gets the frame number. State
// that shut-down wipes is sampled in that callback; the rest is read from globals and the headless
// host once run_game returns. Two tests skip the game and drive the message queue or the map
// buffers directly.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
    ScratchDir dir;
};

// The simulated cost of one update; it is a global because busy_title_update takes no arguments.
uint32_t g_work_ms = 0;
void busy_title_update() { headless_advance_clock(g_work_ms); }

TEST_F(AppTest, StartsIntoTheTitleAndShowsTheWindow) {
    write_file("data.dat", make_test_archive());
    int scene_at_frame_1 = -1;
    int code = run_game(5, [&](uint32_t f) {
        // Sampled during the run, because shut-down has set the scene to idle by the time run_game
        // returns.
        if (f == 1) scene_at_frame_1 = g_scene;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(scene_at_frame_1, SCENE_TITLE);
    EXPECT_TRUE(headless_window_shown());
    EXPECT_EQ(headless_window_title(), "ORVEL VONTE");
    EXPECT_TRUE(headless_message_boxes().empty());
}

TEST_F(AppTest, ShutDownIsOrderlyAndLeavesTheSceneIdle) {
    write_file("data.dat", make_test_archive());
    int code = run_game(3);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_scene, SCENE_IDLE);
    EXPECT_EQ(g_archive, nullptr);
    EXPECT_EQ(g_tile_layer, nullptr);
    EXPECT_EQ(g_spawn_layer, nullptr);
    EXPECT_EQ(g_input_record, nullptr);
    EXPECT_FALSE(host_window_exists(g_hwnd));
    // Both lists must be empty: the object records are freed at shut-down, not merely moved from
    // the active list to the free one.
    EXPECT_EQ(g_active_head.next, &g_active_tail);
    EXPECT_EQ(g_free_head.next, &g_free_tail);
}

// One way for start-up to fail and the message box text it must produce.
struct StartupFailure {
    const char* name;
    uint32_t fail_alloc;   // nth allocation fails (0: none)
    bool remove_archive;
    const char* text;
};

// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo(const StartupFailure& c, std::ostream* os) { *os << c.name; }

class StartupFailureTest : public AppTest, public ::testing::WithParamInterface<StartupFailure> {};

TEST_P(StartupFailureTest, ShowsItsBoxNeverShowsTheWindowAndExitsZero) {
    const StartupFailure& c = GetParam();
    if (!c.remove_archive) write_file("data.dat", make_test_archive());
    if (c.fail_alloc) headless_fail_alloc_at(c.fail_alloc);
    int frames_seen = 0;
    int code = run_game(10, [&](uint32_t) { ++frames_seen; });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(headless_message_boxes().size(), 1u);
    EXPECT_EQ(headless_message_boxes()[0].caption, "error");
    EXPECT_EQ(headless_message_boxes()[0].text, c.text);
    EXPECT_TRUE(headless_window_created());
    EXPECT_FALSE(headless_window_shown());
    EXPECT_EQ(frames_seen, 0) << "the loop must end on the quit message before any frame";
    // Whatever was obtained before the failure is freed too: in the first_object case three
    // buffers already exist when allocation 4 fails.
    EXPECT_EQ(g_archive, nullptr);
    EXPECT_EQ(g_tile_layer, nullptr);
}

// The numbers follow the order of allocations at start-up: 1 to 3 are the map and input buffers, 4
// to 403 the 400 objects, 404 the archive. The cases take the ends of each range, so an allocation
// added or moved in start-up shifts them.
INSTANTIATE_TEST_SUITE_P(Cases, StartupFailureTest,
                         ::testing::Values(StartupFailure{"first_map_buffer", 1, false, "memory error1"},
                                           StartupFailure{"input_buffer", 3, false, "memory error1"},
                                           StartupFailure{"first_object", 4, false, "memory error2"},
                                           StartupFailure{"last_object", 403, false, "memory error2"},
                                           StartupFailure{"archive_memory", 404, false, "memory error3"},
                                           StartupFailure{"archive_missing", 0, true, "memory error3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, WindowThatCannotBeCreatedEndsAtOnce) {
    headless_fail_window_creation(true);
    EXPECT_EQ(run_game(5), 0);
    EXPECT_TRUE(headless_message_boxes().empty());
}

// Frame starts as seen by the loop: each frame is at least 17 ms, and a late
// frame is followed at once (the 1 ms is the clock read that ends the wait).
TEST_F(AppTest, FrameClockWaitsForSeventeenMillisecondsAndNeverMakesUp) {
    struct Case {
        uint32_t work;
        uint32_t expected_period;
    };
    // With 16 ms of work the loop still waits until 17. With 17 the frame is already due, and the
    // one clock read makes it 18; 25 gives 26 in the same way, with no shorter frame afterwards to
    // catch up.
    for (Case c : {Case{0, 17}, Case{3, 17}, Case{16, 17}, Case{17, 18}, Case{25, 26}}) {
        SCOPED_TRACE(c.work);
        headless_reset();
        write_file("data.dat", make_test_archive());
        std::vector<uint32_t> starts;
        g_work_ms = c.work;
        run_game(6, [&](uint32_t f) {
            if (f == 0) g_scene_update[SCENE_TITLE] = busy_title_update;
            starts.push_back(headless_clock());
        });
        // Puts the regular scene handlers back, so that the busy update does not stay in the table
        // for later tests.
        register_scenes();
        ASSERT_EQ(starts.size(), 6u);
        // Starts at 2 because the busy update is installed only during frame 0, so the first gap
        // may not show its cost.
        for (size_t i = 2; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], c.expected_period);
    }
}

TEST_F(AppTest, FrameClockSurvivesTheWrapOfTheMillisecondCounter) {
    write_file("data.dat", make_test_archive());
    // Sixteen milliseconds before the counter wraps, so the first frame period crosses zero.
    // Unsigned subtraction still holds: from 0xFFFFFFF0 to 1 is 17.
    headless_set_clock(0xFFFFFFF0u);
    std::vector<uint32_t> starts;
    run_game(4, [&](uint32_t) { starts.push_back(headless_clock()); });
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(static_cast<uint32_t>(starts[i] - starts[i - 1]), 17u);
}

TEST_F(AppTest, OneMessagePerLoopTurnAndFramesOnlyOnAnEmptyQueue) {
    host_register_window_class("c", [](HostWindow, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
    HostWindow w = host_create_window("c", "t", 0, 0, 640, 480);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 3; ++i) host_post_message(w, HOST_WM_PAINT, i, 0);
    HostMessage m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(host_peek_message(&m));
        EXPECT_EQ(m.wparam, i);
    }
    // The headless host counts a frame when a peek finds the queue empty, so three delivered
    // messages leave the count at 0 and the fourth peek makes it 1.
    EXPECT_EQ(headless_frames_started(), 0u);
    EXPECT_FALSE(host_peek_message(&m));
    EXPECT_EQ(headless_frames_started(), 1u);
}

TEST_F(AppTest, CloseMessageRunsTheShutDownAndTheLoopReturnsZero) {
    write_file("data.dat", make_test_archive());
    int scene_seen_by_close = -1;
    // The limit is out of reach, so only the close message can end this run. It is posted in frame
    // 3, after which frames 0 to 3 make the four counted below.
    int code = run_game(0x7FFFFFFF, [&](uint32_t f) {
        if (f == 3) host_post_message(g_hwnd, HOST_WM_CLOSE, 0, 0);
        scene_seen_by_close = g_scene;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(headless_frames_started(), 4u) << "no frame runs after the close";
    EXPECT_EQ(scene_seen_by_close, SCENE_TITLE);
    EXPECT_EQ(g_scene, SCENE_IDLE);
}

TEST_F(AppTest, MapBuffersAreZeroedAndFreedSafely) {
    ASSERT_EQ(alloc_map_buffers(), 1);
    for (int i = 0; i < MAP_LAYER_SIZE; ++i) ASSERT_EQ(g_tile_layer[i] | g_spawn_layer[i], 0);
    for (int i = 0; i < INPUT_RECORD_SIZE; ++i) ASSERT_EQ(g_input_record[i], 0);
    free_map_buffers();
    free_map_buffers();   // safe when nothing is there
    EXPECT_EQ(g_tile_layer, nullptr);
    // The second allocation is the spawn layer, so the tile layer made before it survives the
    // failure.
    headless_fail_alloc_at(2);
    EXPECT_EQ(alloc_map_buffers(), 0);
    EXPECT_NE(g_tile_layer, nullptr) << "a failure leaves what was made for the caller to free";
    EXPECT_EQ(g_spawn_layer, nullptr);
    free_map_buffers();
}

TEST_F(AppTest, CenteringTruncatesTowardZero) {
    int x = 0, y = 0;
    center_on_desktop(&x, &y, 641, 481);
    // The desktop is 1920 by 1080: 1279 / 2 gives 639 and 599 / 2 gives 299, the halves being
    // dropped.
    EXPECT_EQ(x, (1920 - 641) / 2);
    EXPECT_EQ(y, (1080 - 481) / 2);
}

}   // namespace
