// The ending: bounces with their impact sounds, the fade-in and the end.
#include "tests/support/screens.h"

namespace {

// The tests run the ending frame by frame from its start and check on which update each thing
// happens. The bounces take 176 updates, the fade-in takes 500 more, and only then does a new key
// press lead on to the ranking or to name entry. The stage is set to 10 first, so that its return
// to 1 can be seen at the end.
class EndingTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        g_stage = 10;
        ending_init();
        set_scene(SCENE_ENDING);
    }
};

TEST_F(EndingTest, SevenImpactsThenTheFanfare) {
    std::vector<int> impacts, fanfares;
    int32_t highest = 0;
    for (int update = 1; update <= 200; ++update) {
        frame();
        if (requested(SOUND_IMPACT)) impacts.push_back(update);
        if (requested(SOUND_FANFARE)) fanfares.push_back(update);
        ASSERT_LE(g_ending.y, 0) << "the picture never goes below the top of the view";
        // Only the flight before the first impact is measured, since that is the highest one.
        if (update <= 70) highest = std::min(highest, g_ending.y);
    }
    EXPECT_EQ(impacts, (std::vector<int>{70, 110, 133, 152, 165, 174, 175}));
    EXPECT_EQ(fanfares, (std::vector<int>{176}));
    EXPECT_EQ(g_sound_params[SOUND_IMPACT], SOUND_MODE_RESTART);
    EXPECT_EQ(highest, -737);
    EXPECT_EQ(g_ending.y, 0);
}

TEST_F(EndingTest, ConfirmationCountsOnlyAfterTheCaptionIsShown) {
    // The loop stops after update 675, which is 499 fade-in updates, one short of the end. Every
    // 50th update carries a press that must be ignored.
    for (int update = 1; update < 176 + 500; ++update) {
        if (update % 50 == 0) {
            press(HOST_VK_RETURN);
        } else {
            frame();
        }
        ASSERT_EQ(g_scene, SCENE_ENDING) << update;
    }
    EXPECT_EQ(g_ending.behaviour, ending_fade_in);
    EXPECT_EQ(g_ending.fade, 255);
    EXPECT_EQ(g_ending.timer, 499);
    // The 500th fade-in update sets the finished step: a press in it still does nothing.
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_ending.behaviour, ending_finished);
    EXPECT_EQ(g_scene, SCENE_ENDING);
    // A frame with the key up separates the presses, so the next one counts as new.
    frame();
    press(HOST_VK_Z);
    EXPECT_EQ(g_scene, SCENE_RANKING) << "no score: the ranking at once";
    EXPECT_EQ(g_stage, 1);
}

TEST_F(EndingTest, KeyHeldThroughTheEndingDoesNotEndIt) {
    // No key-up message follows, so this is one long press that begins well before the finished
    // step at update 676.
    host_post_message(nullptr, HOST_WM_KEYDOWN, HOST_VK_RETURN, 0);
    frames(176 + 600);
    EXPECT_EQ(g_ending.behaviour, ending_finished);
    EXPECT_EQ(g_scene, SCENE_ENDING);
}

// The fade starts at -50 and rises by one per update, so it is still 0 after 50 updates and the
// tiles first get a positive alpha in the 51st.
TEST_F(EndingTest, TilesAppearInThe51stFadeInUpdate) {
    frames(176);
    ASSERT_EQ(g_ending.behaviour, ending_fade_in);
    EXPECT_EQ(g_ending.fade, -50);
    frames(50);
    EXPECT_EQ(g_ending.fade, 0);
    frame();
    EXPECT_EQ(g_ending.fade, 1);
}

TEST_F(EndingTest, TheEndOfALiveGameGoesToNameEntryWithItsScore) {
    g_score = 12345;
    // Jumping straight to the finished step spares the 676 updates before it.
    g_ending.behaviour = ending_finished;
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_NAME_ENTRY);
    EXPECT_EQ(g_entry_score, 12345);
    EXPECT_EQ(g_entry_rank, 0);
}

}   // namespace
