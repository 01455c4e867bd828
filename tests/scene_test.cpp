// The play and pause scenes, and the game-state resets.
#include <gtest/gtest.h>

#include "app/register.h"
#include "frontend/play.h"
#include "host/headless.h"
#include "platform/app.h"
#include "platform/archive.h"
#include "platform/keys.h"
#include "tests/support/fixture.h"
#include "world/camera.h"
#include "world/hud.h"
#include "world/input.h"
#include "world/player.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

// SetUp spawns a single object whose update is counting_update, so this number equals the logic
// updates that reached the objects since SetUp zeroed it.
int g_updates = 0;
void counting_update(GameObject*) { ++g_updates; }
// Installs the counting update on the new object and leaves it without a draw routine.
int counting_init(GameObject* o, int32_t, int32_t) {
    o->update = counting_update;
    o->draw = nullptr;
    return 1;
}

class SceneTest : public ::testing::Test {
protected:
    // The pool has to exist before the spawn, and the scenes have to be registered before one is
    // run. The play scene is chosen last, on a freshly reset stage.
    void SetUp() override {
        headless_reset();
        ASSERT_EQ(alloc_map_buffers(), 1);
        ASSERT_EQ(create_object_pool(), 1);
        register_scenes();
        init_keys();
        load_options();
        reset_stage_state();
        spawn_object(0, 0, 1, 0, counting_init);
        g_updates = 0;
        // HP must be above zero, or the first logic update would hand over to the game-over scene
        // instead of running the object.
        g_player_hp = 100;
        set_scene(SCENE_PLAY);
    }
    void TearDown() override {
        destroy_object_pool();
        free_map_buffers();
    }
    // One frame's update, after the loop has taken the waiting key messages.
    void frame() {
        // Emptying the queue first lets a key posted by key() count in this same frame.
        HostMessage m;
        while (host_peek_message(&m)) {}
        update_frame();
    }
    void key(int vk, bool down) { host_post_message(nullptr, down ? HOST_WM_KEYDOWN : HOST_WM_KEYUP, vk, 0); }
};

TEST_F(SceneTest, LogicRunsOnEverySecondFrame) {
    // The phase starts at 0, where logic runs, and flips each frame: frames 1, 3 and 5 count, and
    // the sixth brings the phase back to 0.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(g_updates, 3);
    EXPECT_EQ(g_logic_phase, 0);
}

TEST_F(SceneTest, LostHpComesBeforeAClearedStageAndSkipsTheFlip) {
    // Both endings are due at once, so the scene reached shows which one is tested first.
    g_player_hp = 0;
    g_stage_cleared = 1;
    frame();
    EXPECT_EQ(g_scene, SCENE_GAME_OVER);
    EXPECT_EQ(g_updates, 0) << "the hand-over happens before any object runs";
    EXPECT_EQ(g_logic_phase, 0);
}

TEST_F(SceneTest, ClearedStageHandsOverAtTheStartOfTheLogicUpdate) {
    g_stage_cleared = 1;
    frame();
    EXPECT_EQ(g_scene, SCENE_STAGE_CLEAR);
    EXPECT_EQ(g_updates, 0);
}

TEST_F(SceneTest, CtrlPausesAfterTheObjectsRanAndLeavesThePhaseAtOne) {
    frame();
    frame();
    // Two frames have brought the phase back to 0, so the third is a logic frame and polls the
    // key. The object's second update still happens before the pause takes hold.
    key(HOST_VK_CONTROL, true);
    frame();
    EXPECT_EQ(g_scene, SCENE_PAUSE);
    EXPECT_EQ(g_updates, 2);
    EXPECT_EQ(g_logic_phase, 1);
    // The key goes up for two frames so that the next key-down is a new press.
    key(HOST_VK_CONTROL, false);
    frame();
    frame();
    EXPECT_EQ(g_scene, SCENE_PAUSE);
    EXPECT_EQ(g_updates, 2) << "the world stands still in pause";
    key(HOST_VK_CONTROL, true);
    frame();
    EXPECT_EQ(g_scene, SCENE_PLAY);
    // The pause left the phase at 1, so this frame only flips it to 0 and the next one runs the
    // logic.
    frame();
    EXPECT_EQ(g_updates, 2) << "the first frame after resuming runs no logic";
    frame();
    EXPECT_EQ(g_updates, 3);
}

TEST_F(SceneTest, KeyPressedAndReleasedBetweenLogicUpdatesIsNotSeen) {
    frame();   // logic
    key(HOST_VK_CONTROL, true);
    frame();   // no logic: the key is not polled
    key(HOST_VK_CONTROL, false);
    frame();   // logic: sees the key up again
    EXPECT_EQ(g_scene, SCENE_PLAY);
}

TEST_F(SceneTest, RecordModeKeepsTheRecordingWhicheverWayTheStageEnds) {
    ScratchDir dir;
    // The file name holds the stage and the character plus one: stage 3 with character 1 gives
    // replay3_2.dat.
    g_stage = 3;
    g_character = 1;
    g_play_mode = PLAY_MODE_RECORD;
    g_stage_cleared = 1;
    frame();
    EXPECT_TRUE(file_exists("replay3_2.dat"));
    set_scene(SCENE_PLAY);
    g_stage_cleared = 0;
    g_player_hp = 0;
    g_character = 0;
    frame();
    EXPECT_TRUE(file_exists("replay3_1.dat"));
    // HP is still 0, so this stage ends at once too, but live play writes no recording.
    g_play_mode = PLAY_MODE_LIVE;
    g_stage = 4;
    set_scene(SCENE_PLAY);
    frame();
    EXPECT_FALSE(file_exists("replay4_1.dat"));
}

TEST_F(SceneTest, StartingAStageWithoutAMapReturnsToTheTitle) {
    ScratchDir dir;
    g_stage = 7;
    g_score = 1234;
    g_character = 1;
    start_stage(PLAY_MODE_PLAYBACK);
    // The failed start also puts stage and score back to their first values, while the character
    // and the requested play mode stay.
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_stage, 1);
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(g_character, 1);
    EXPECT_EQ(g_play_mode, PLAY_MODE_PLAYBACK);
}

TEST_F(SceneTest, StageResetRestartsCursorRequestsAndPhase) {
    // Each value is set away from its reset value, so a field the reset passed over would show.
    g_logic_phase = 1;
    g_stage_cleared = 1;
    g_input_cursor = 99;
    g_random_cursor = 440;
    g_invincible_timer = 5;
    g_double_jump_ready = 0;
    reset_stage_state();
    EXPECT_EQ(g_logic_phase, 0);
    EXPECT_EQ(g_stage_cleared, 0);
    EXPECT_EQ(g_input_cursor, 0);
    EXPECT_EQ(g_random_cursor, 0);
    EXPECT_EQ(g_invincible_timer, 0);
    EXPECT_EQ(g_double_jump_ready, 1);
    // Joined by OR, the four scroll values give 0 only when each of them is 0.
    EXPECT_EQ(g_scroll_h_state | g_scroll_v_state | g_scroll_h_speed | g_scroll_v_speed, 0);
}

TEST_F(SceneTest, NewGameGoesToTheFadeIntoTheStage) {
    g_score = 500;
    start_new_game();
    EXPECT_EQ(g_scene, SCENE_FADE_TO_STAGE);
    EXPECT_EQ(g_score, 0);
}

TEST_F(SceneTest, EveryTableEntryIsFilledAndTheWorldsScenesRunTheirUpdates) {
    for (int i = 0; i < SCENE_COUNT; ++i) {
        EXPECT_NE(g_scene_update[i], nullptr) << i;
        EXPECT_NE(g_scene_draw[i], nullptr) << i;
    }
    // The frame's update runs the current scene's: the idle scene's does
    // nothing, the play scene's runs the objects and flips the logic phase.
    set_scene(SCENE_IDLE);
    frame();
    EXPECT_EQ(g_updates, 0);
    EXPECT_EQ(g_logic_phase, 0);
    set_scene(SCENE_PLAY);
    frame();
    EXPECT_EQ(g_updates, 1);
    EXPECT_EQ(g_logic_phase, 1);
    EXPECT_EQ(g_scene, SCENE_PLAY);
}

}   // namespace
