// The whole game driven by keys through the front end, on the headless host.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/headless_render.h"
#include "tests/support/fixture.h"
#include "tests/support/game.h"
#include "tests/support/map_fixture.h"
#include "world/hud.h"
#include "world/scene.h"

namespace {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        headless_render_reset();
        write_file("data.dat", make_test_archive());
        MapRecordSpec r;
        r.width = 20;
        r.height = 15;
        write_file("map.dat", encode_map_file({{0, r}}));
    }
    void key(uint32_t frame, int vk, uint32_t held = 1) {
        headless_add_key_event(frame, true, vk);
        headless_add_key_event(frame + held, false, vk);
    }
    // The scenes in the order the run went through them.
    std::vector<int32_t> run(uint32_t frames) {
        std::vector<int32_t> scenes;
        run_game(frames, [&](uint32_t) {
            if (scenes.empty() || scenes.back() != g_scene) scenes.push_back(g_scene);
        });
        return scenes;
    }
    ScratchDir dir;
};

TEST_F(GameTest, FromTheTitleIntoAStageAndBackThroughThePauseMenu) {
    key(31, HOST_VK_RETURN);        // start, once the first item has grown
    key(125, HOST_VK_RETURN);       // the first character, after the 90-frame intro
    key(320, HOST_VK_CONTROL, 2);   // pause (held over a logic update)
    key(330, HOST_VK_DOWN);
    key(370, HOST_VK_RETURN);   // quit to the title
    std::vector<int32_t> scenes = run(400);
    const std::vector<int32_t> expected = {
        SCENE_TITLE, SCENE_CHARACTER_SELECT, SCENE_FADE_TO_STAGE, SCENE_STAGE_INTRO, SCENE_PLAY, SCENE_PAUSE,
        SCENE_TITLE};
    EXPECT_EQ(scenes, expected);
    EXPECT_EQ(g_stage, 1);
    EXPECT_EQ(g_score, 0);
    EXPECT_TRUE(file_exists("score.dat"));
}

TEST_F(GameTest, StageSelectSetsTheStageTheNextGameStartsAt) {
    key(31, HOST_VK_DOWN);
    key(33, HOST_VK_DOWN);
    key(70, HOST_VK_RETURN);   // stage select
    key(80, HOST_VK_UP);       // stage 10
    key(82, HOST_VK_RETURN);
    std::vector<int32_t> scenes = run(90);
    const std::vector<int32_t> expected = {SCENE_TITLE, SCENE_STAGE_SELECT, SCENE_TITLE};
    EXPECT_EQ(scenes, expected);
    EXPECT_EQ(g_stage, 10);
}

}   // namespace
