// The menu widget, the title logo, the quit confirmation and the menu actions.
#include "tests/support/screens.h"

#include "platform/floor3d.h"

namespace {

// The selected item widens by one a frame and takes Return only at 130, so tests that choose an
// item first wait GROW_FRAMES.
class MenuTest : public ScreenTest {
protected:
    // Frames until the selected item has grown from 100 to its full 130.
    static constexpr int GROW_FRAMES = 30;
    // Counts its Down presses from item 0, so the cursor must be there when it is called; a choice
    // puts it back to 0, which lets calls follow one another.
    void choose_main_item(int index) {
        for (int i = 0; i < index; ++i) {
            press(HOST_VK_DOWN);
            frame();   // a frame with the key up, so the next press is seen
        }
        frames(GROW_FRAMES);
        press(HOST_VK_RETURN);
    }
};

TEST_F(MenuTest, ConfirmOnlyOnceTheSelectedItemHasGrown) {
    frames(28);
    press(HOST_VK_RETURN);   // the 29th frame: 129 wide
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_main_items[0].width, 129);
    frame();   // 130 now, but the earlier press is not remembered
    EXPECT_EQ(g_scene, SCENE_TITLE);
    // Accepted because the item is at full width and this is a new press.
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_CHARACTER_SELECT);
}

// Item 0 is at 130 here, so Return alone would be accepted; the move wins and item 1 takes its
// first step, 100 to 101.
TEST_F(MenuTest, ConfirmOnTheFrameOfAMoveDoesNothing) {
    frames(GROW_FRAMES);
    press({HOST_VK_DOWN, HOST_VK_RETURN});
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_menu_main.selected, 1);
    EXPECT_EQ(g_main_items[1].width, 101);
}

TEST_F(MenuTest, CursorWrapsBothWaysWithTheCursorSound) {
    press(HOST_VK_UP);
    EXPECT_EQ(g_menu_main.selected, MENU_MAIN_ITEMS - 1);
    EXPECT_TRUE(requested(SOUND_CURSOR));
    EXPECT_EQ(g_sound_params[SOUND_CURSOR], SOUND_MODE_RESTART);
    press(HOST_VK_DOWN);
    EXPECT_EQ(g_menu_main.selected, 0);
    EXPECT_TRUE(requested(SOUND_CURSOR));
    frame();
    EXPECT_FALSE(requested(SOUND_CURSOR));
}

// From item 0, Up winning would give the last item, and both moves applied would cancel out to 0.
TEST_F(MenuTest, DownWinsOverUpInTheSameFrame) {
    press({HOST_VK_UP, HOST_VK_DOWN});
    EXPECT_EQ(g_menu_main.selected, 1);
}

TEST_F(MenuTest, ItemsGrowAndFadeWithinTheirLimits) {
    // Growth needs 30 frames, and a fade from 255 to 100 at 5 a frame needs 31, so 40 frames reach
    // both limits.
    frames(40);
    EXPECT_EQ(g_main_items[0].width, 130);
    EXPECT_EQ(g_main_items[0].height, 55);
    EXPECT_EQ(g_main_items[0].alpha, 255u);
    EXPECT_EQ(g_main_items[1].width, 100);
    EXPECT_EQ(g_main_items[1].height, 25);
    EXPECT_EQ(g_main_items[1].alpha, 100u);
}

TEST_F(MenuTest, ChosenItemRestartsSmallAndKeepsItsAlpha) {
    set_scene(SCENE_QUIT_CONFIRM);
    frames(60);
    press(HOST_VK_RETURN);
    ASSERT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_quit_items[0].width, 100);
    EXPECT_EQ(g_quit_items[0].height, 25);
    EXPECT_EQ(g_quit_items[0].alpha, 255u);
}

TEST_F(MenuTest, ChosenItemOtherThanTheFirstKeepsItsAlphaForOneFrame) {
    // Stage select, item 2, then back from the stage select to the title.
    choose_main_item(2);
    ASSERT_EQ(g_scene, SCENE_STAGE_SELECT);
    EXPECT_EQ(g_main_items[2].alpha, 255u);
    EXPECT_EQ(g_main_items[2].width, 100);
    EXPECT_EQ(g_menu_main.selected, 0);
    // A frame with the key up, or the next Return would not count as a new press.
    frame();
    press(HOST_VK_RETURN);
    ASSERT_EQ(g_scene, SCENE_TITLE);
    // Item 2 kept 255 while the stage select was up; the title's menu now runs with the cursor on
    // item 0, so item 2 loses 5 a frame.
    frame();
    EXPECT_EQ(g_main_items[2].alpha, 250u);
    frame();
    EXPECT_EQ(g_main_items[2].alpha, 245u);
}

struct MainItemCase {
    int index;
    int32_t scene;
    int32_t mode;
};

TEST_F(MenuTest, MainMenuItemsLeadToTheirScreens) {
    const MainItemCase cases[] = {
        {0, SCENE_CHARACTER_SELECT, PLAY_MODE_LIVE}, {1, SCENE_KEY_CONFIG, PLAY_MODE_LIVE},
        {2, SCENE_STAGE_SELECT, PLAY_MODE_LIVE},     {3, SCENE_CHARACTER_SELECT, PLAY_MODE_PLAYBACK},
        {4, SCENE_QUIT_CONFIRM, PLAY_MODE_LIVE},     {5, SCENE_OPTIONS, PLAY_MODE_LIVE},
        {6, SCENE_RANKING, PLAY_MODE_LIVE},
    };
    for (const MainItemCase& c : cases) {
        SCOPED_TRACE(c.index);
        // Scene, mode and camera are put back for each case, so that a value left by an earlier
        // one, such as playback mode or a depth of -100, cannot decide the result.
        set_scene(SCENE_TITLE);
        g_play_mode = PLAY_MODE_LIVE;
        g_camera_eye.z = -10.0f;
        choose_main_item(c.index);
        EXPECT_EQ(g_scene, c.scene);
        EXPECT_EQ(g_play_mode, c.mode);
        EXPECT_EQ(g_menu_main.selected, 0);
        if (c.scene == SCENE_CHARACTER_SELECT) {
            EXPECT_EQ(g_camera_eye.z, -100.0f);
        }
    }
}

TEST_F(MenuTest, QuitConfirmationBackToTitleOrExit) {
    set_scene(SCENE_QUIT_CONFIRM);
    frames(GROW_FRAMES);
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_TITLE);

    set_scene(SCENE_QUIT_CONFIRM);
    press(HOST_VK_DOWN);
    frames(GROW_FRAMES);
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_IDLE) << "the orderly shut-down";
    EXPECT_TRUE(file_exists("score.dat"));
    ASSERT_EQ(create_object_pool(), 1);
    ASSERT_EQ(alloc_map_buffers(), 1);
}

TEST_F(MenuTest, ResumeFromThePausePlaysThePauseSound) {
    set_scene(SCENE_PAUSE);
    frames(GROW_FRAMES);
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_PLAY);
    EXPECT_TRUE(requested(SOUND_PAUSE));
}

TEST_F(MenuTest, LogoRestsThenPulsesTwiceThenRestsTwiceAsLong) {
    // (frame, step) at every change of step: rest 300, four steps of 21 frames,
    // then 300 + 300 frames of rest across the wrap of the step index.
    const std::vector<std::pair<int, int32_t>> expected = {
        {300, 1}, {321, 2}, {342, 3}, {363, 4}, {384, 5}, {684, 6}, {685, 0}, {984, 1},
    };
    std::vector<std::pair<int, int32_t>> seen;
    int32_t step = g_logo_step;
    // 1000 frames take in the change at 984 but stop before the next, due 21 frames later at 1005.
    for (int f = 1; f <= 1000; ++f) {
        frame();
        if (g_logo_step != step) seen.push_back({f, g_logo_step});
        step = g_logo_step;
        ASSERT_GE(g_logo_width, 631);
        ASSERT_LE(g_logo_width, 711);
        // Width and height grow by the same amount: 711 wide goes with 148 high.
        ASSERT_EQ(g_logo_height - g_logo_width, 68 - 631);
        // The shift rounds down when the logo is wider than the screen: at 711, -71 >> 1 is -36,
        // where a division would give -35.
        ASSERT_EQ(g_logo_dest.left, (640 - g_logo_width) >> 1);
        ASSERT_EQ(g_logo_dest.top, 60 - g_logo_height / 2);
        ASSERT_EQ(g_logo_dest.right - g_logo_dest.left, g_logo_width);
        if (f == 320) {
            EXPECT_EQ(g_logo_width, 711) << "full size after 20 growing frames";
        }
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(MenuTest, AChoiceInThePauseMenuRestartsTheLogo) {
    // Ten frames into the first growing step, so the logo is away from its resting size when the
    // choice resets it.
    frames(310);
    ASSERT_EQ(g_logo_step, 1);
    set_scene(SCENE_PAUSE);
    frames(GROW_FRAMES);
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_logo_step, 0);
    EXPECT_EQ(g_logo_wait, 0);
    EXPECT_EQ(g_logo_width, 631);
    EXPECT_EQ(g_logo_height, 68);
}

}   // namespace
