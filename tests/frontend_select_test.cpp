// Stage select and character select.
#include "tests/support/screens.h"

#include "platform/floor3d.h"

namespace {

// Stages run from 1 to 10. Tests write g_stage directly to choose a starting point.
class StageSelectTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        set_scene(SCENE_STAGE_SELECT);
    }
};

struct StageKeyCase {
    int32_t from;
    std::initializer_list<int> keys;
    int32_t to;
};

// Up and Left go back, Down and Right go forward. The cursor sound is expected exactly when the
// stage changes, so keys without a function must also stay silent.
TEST_F(StageSelectTest, ArrowsStepTheStageWithWrapAround) {
    const StageKeyCase cases[] = {
        {1, {HOST_VK_UP}, 10},
        {1, {HOST_VK_LEFT}, 10},
        {10, {HOST_VK_DOWN}, 1},
        {10, {HOST_VK_RIGHT}, 1},
        {5, {HOST_VK_UP}, 4},
        {5, {HOST_VK_RIGHT}, 6},
        {5, {HOST_VK_UP, HOST_VK_DOWN}, 4},   // only Up counts
        {5, {HOST_VK_CONTROL}, 5},
        {5, {HOST_VK_ESCAPE}, 5},
    };
    for (const StageKeyCase& c : cases) {
        g_stage = c.from;
        press(c.keys);
        EXPECT_EQ(g_stage, c.to) << "from " << c.from;
        EXPECT_EQ(requested(SOUND_CURSOR), c.from != c.to);
        EXPECT_EQ(g_scene, SCENE_STAGE_SELECT);
        frame();
    }
}

// Up from stage 1 wraps to 10, and its sound belongs to an earlier frame. The count of 0 therefore
// covers the confirming frame alone.
TEST_F(StageSelectTest, ConfirmingReturnsToTheTitleSilentlyAndTheStageStays) {
    press(HOST_VK_UP);
    frame();
    press(HOST_VK_Z);
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(requested_count(), 0);
    EXPECT_EQ(g_stage, 10);
}

class CharacterSelectTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        menu_action_start_game();
        ASSERT_EQ(g_scene, SCENE_CHARACTER_SELECT);
    }
    // Puts the eye where the intro ends, which is how the screen knows that the intro is over.
    void skip_intro() { g_camera_eye.z = -10.0f; }
    // The front figure rests at 250 degrees and the other at 70. The exact comparison holds at
    // rest; during a turn neither may match, and the second figure is returned.
    TurntableFigure& front() { return g_turntable[0].angle == 250.0f ? g_turntable[0] : g_turntable[1]; }
};

// The eye moves 1 unit a frame, from -100 to -10. 40 frames, two presses and 47 frames make 89, so
// it is at -11 with both keys ignored. The 90th frame completes the move, and only the 91st
// animates the figures and shifts the plate by 2.
TEST_F(CharacterSelectTest, IntroMovesTheEyeInOver90FramesAndIgnoresTheOtherKeys) {
    EXPECT_EQ(g_camera_eye.z, -100.0f);
    frames(40);
    press(HOST_VK_CONTROL);
    press(HOST_VK_RIGHT);
    frames(47);
    EXPECT_EQ(g_camera_eye.z, -11.0f);
    EXPECT_EQ(g_scene, SCENE_CHARACTER_SELECT);
    EXPECT_EQ(g_turntable[0].angle, 250.0f);
    EXPECT_EQ(g_turntable[0].frame, 0) << "the figures do not animate";
    EXPECT_EQ(g_turntable[0].plate_x, 672);
    frame();
    EXPECT_EQ(g_camera_eye.z, -10.0f);
    EXPECT_EQ(g_turntable[0].frame, 0);
    frame();
    EXPECT_EQ(g_turntable[0].frame, 1);
    EXPECT_EQ(g_turntable[0].plate_x, 670);
}

// The first press is used up by ending the intro, and the frame between lets the key up so that
// the second is a new press.
TEST_F(CharacterSelectTest, ConfirmEndsTheIntroAndASecondPressChooses) {
    frames(10);
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_camera_eye.z, -10.0f);
    EXPECT_EQ(g_scene, SCENE_CHARACTER_SELECT);
    frame();
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_FADE_TO_STAGE);
    EXPECT_EQ(g_character, 0);
    EXPECT_EQ(g_stage, 1);
}

TEST_F(CharacterSelectTest, ATurnSwapsTheCharactersAndIgnoresKeysUntilItEnds) {
    skip_intro();
    press(HOST_VK_RIGHT);
    EXPECT_TRUE(requested(SOUND_CURSOR));
    // The press above only starts the turn; the movement takes the 18 frames after it, 10 degrees
    // each. These 17 presses alternate Left and Enter, and neither may start another turn or
    // choose a character.
    for (int i = 0; i < 17; ++i) {
        press(i % 2 ? HOST_VK_RETURN : HOST_VK_LEFT);
        ASSERT_EQ(g_scene, SCENE_CHARACTER_SELECT);
    }
    frame();   // the 18th frame of the turn
    EXPECT_EQ(g_turntable[0].angle, 70.0f);
    EXPECT_EQ(g_turntable[1].angle, 250.0f);
    EXPECT_EQ(g_turntable[0].behaviour, turntable_idle);
    EXPECT_EQ(g_turntable[1].behaviour, turntable_idle);
    press(HOST_VK_Z);
    EXPECT_EQ(g_scene, SCENE_FADE_TO_STAGE);
    EXPECT_EQ(g_character, 1);
    EXPECT_EQ(g_turntable[1].plate_x, 672);
}

// The expected angle after one step, written as if the figure started at 250.
struct TurnCase {
    int key;
    float first_step;
};

TEST_F(CharacterSelectTest, RightAndDownTurnOneWayLeftAndUpTheOther) {
    const TurnCase cases[] = {
        {HOST_VK_RIGHT, 260.0f},
        {HOST_VK_DOWN, 260.0f},
        {HOST_VK_LEFT, 240.0f},
        {HOST_VK_UP, 240.0f},
    };
    skip_intro();
    for (const TurnCase& c : cases) {
        float start = g_turntable[0].angle;
        press(c.key);
        frame();
        // Every case leaves the figure on the opposite side, so the start alternates between 250
        // and 70 and only the difference can be compared: 260 - 250 = 10, or -10 the other way.
        // Finished angles are brought back into range, as 250 + 180 = 430 becomes 70.
        float step = g_turntable[0].angle - start;
        EXPECT_EQ(step, c.first_step - 250.0f) << c.key;
        frames(17);
        EXPECT_EQ(g_turntable[0].angle, start == 250.0f ? 70.0f : 250.0f);
        frame();
    }
}

TEST_F(CharacterSelectTest, FrontPlateComesRoundAgainAfterPassingTheLeftEdge) {
    // Frames until the plate is back at 672, one number per character. At 2 pixels a frame, 594
    // moves take the first plate to -516 and the 595th frame restarts it.
    const int expected[2] = {595, 854};
    for (int character = 0; character < 2; ++character) {
        SCOPED_TRACE(character);
        turntable_init();
        // Exchanges the two angles by hand to bring the second figure to the front without playing
        // a turn.
        if (character == 1) {
            g_turntable[0].angle = 70.0f;
            g_turntable[1].angle = 250.0f;
        }
        skip_intro();
        int restarted_after = 0;
        // The limit makes a plate that never returns fail with 0 instead of looping forever.
        for (int n = 1; n <= 1000 && restarted_after == 0; ++n) {
            frame();
            if (front().plate_x == 672) restarted_after = n;
        }
        EXPECT_EQ(restarted_after, expected[character]);
    }
}

TEST_F(CharacterSelectTest, CtrlGoesBackToTheTitleAndResetsThePlate) {
    skip_intro();
    frames(20);
    EXPECT_LT(g_turntable[0].plate_x, 672);
    press(HOST_VK_CONTROL);
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_turntable[0].plate_x, 672);
}

TEST_F(CharacterSelectTest, TheChoiceStartsTheChosenStageInTheChosenMode) {
    g_stage = 6;
    // SetUp() has already entered this screen for a normal game, so the test goes back to the
    // title and enters again through playback. The mode is picked there, while the stage comes
    // from g_stage and must survive the choice.
    set_scene(SCENE_TITLE);
    menu_action_start_playback();
    skip_intro();
    press(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_FADE_TO_STAGE);
    EXPECT_EQ(g_play_mode, PLAY_MODE_PLAYBACK);
    EXPECT_EQ(g_stage, 6);
    EXPECT_EQ(g_hi_score, 5000) << "the new game takes the best score of the table";
}

TEST_F(CharacterSelectTest, FiguresStandOnACircleOfRadiusFour) {
    for (const TurntableFigure& f : g_turntable) {
        // Compares the squared distance, 4 * 4 = 16, with a small tolerance for float rounding.
        EXPECT_NEAR(f.x * f.x + f.z * f.z, 16.0f, 1e-4f);
        EXPECT_EQ(f.y, 0.0f);
    }
    EXPECT_LT(g_turntable[0].z, 0.0f) << "the front figure is nearer the eye";
    EXPECT_GT(g_turntable[1].z, 0.0f);
}

}   // namespace
