// The options screen and the key configuration.
#include "tests/support/screens.h"

#include "host/headless_render.h"
#include "platform/graphics.h"
#include "tests/support/game.h"

namespace {

// Each test starts on the options screen, opened through the menu action with the cursor on row 0.
// The screen edits g_option_items, a working copy of the g_opt_ values that is written back on
// confirmation, so a test must look at the right one of the two for its moment.
class OptionsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        menu_action_options();
    }
    // press() runs a frame with the keys down and frame() runs one without them, so the next press
    // of the same key counts as new. Tests that check what a single frame did, such as a sound
    // request, call press() alone.
    void key(std::initializer_list<int> keys) {
        press(keys);
        frame();
    }
    void key(int vk) { key({vk}); }
};

// Leaving from row 2 and then reading 0 shows that the row is reset on the way out, not at the
// next opening.
TEST_F(OptionsTest, RowsWrapAndEveryVisitStartsOnTheFirst) {
    key(HOST_VK_UP);
    EXPECT_EQ(g_options_row, 7);
    key(HOST_VK_DOWN);
    EXPECT_EQ(g_options_row, 0);
    key(HOST_VK_DOWN);
    key(HOST_VK_DOWN);
    key(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_options_row, 0);
}

TEST_F(OptionsTest, EitherArrowFlipsTheRowAndBothTogetherFlipOnce) {
    key(HOST_VK_RIGHT);
    EXPECT_EQ(g_option_items[0].value, 0);
    key(HOST_VK_LEFT);
    EXPECT_EQ(g_option_items[0].value, 1);
    // The value goes from 1 to 0. Had each arrow flipped it in turn, it would be back at 1.
    press({HOST_VK_LEFT, HOST_VK_RIGHT});
    EXPECT_EQ(g_option_items[0].value, 0);
    EXPECT_TRUE(requested(SOUND_CURSOR));
    EXPECT_EQ(g_opt_sound, 1) << "nothing is written before the confirmation";
}

TEST_F(OptionsTest, ConfirmationWritesEveryRowToItsOption) {
    // The order must be that of the rows on the screen, since the index alone ties a row to its
    // option.
    int32_t* const words[OPTION_ROWS] = {&g_opt_sound, &g_opt_music,    &g_opt_windowed, &g_opt_color32,
                                         &g_opt_vsync, &g_opt_bilinear, &g_opt_fog,      &g_opt_score_items};
    for (int row = 0; row < OPTION_ROWS; ++row) {
        // Rows 0, 3 and 6 go from 1 to 0, which are sound, 32-bit colour and fog. The uneven
        // pattern exposes a row written to a neighbour's option.
        if (row % 3 == 0) key(HOST_VK_RIGHT);
        key(HOST_VK_DOWN);
    }
    key(HOST_VK_Z);
    ASSERT_EQ(g_scene, SCENE_TITLE);
    for (int row = 0; row < OPTION_ROWS; ++row) EXPECT_EQ(*words[row], row % 3 == 0 ? 0 : 1) << row;
}

TEST_F(OptionsTest, FlippingBackLeavesTheOptionsAsTheyWere) {
    key(HOST_VK_DOWN);
    key(HOST_VK_RIGHT);
    key(HOST_VK_RIGHT);
    key(HOST_VK_RETURN);
    EXPECT_EQ(g_opt_music, 1);
}

// The options screen in the running game, with its render device.
class OptionsApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        headless_render_reset();
        write_file("data.dat", make_test_archive());
    }
    ScratchDir dir;
    // The first frame free for a key. Five keys take frames 10 to 19 and leave 20 here; a further
    // call to script() continues from there.
    uint32_t frame_ = 10;
    // Key presses from frame 10 on, each down for one frame and up for one.
    void script(std::initializer_list<int> keys) {
        for (int vk : keys) {
            headless_add_key_event(frame_, true, vk);
            headless_add_key_event(frame_ + 1, false, vk);
            frame_ += 2;
        }
    }
    // The number of device attempts already includes the creation at game start, so tests compare
    // the two counts instead of expecting a fixed one.
    struct Seen {
        size_t attempts_before = 0, attempts_after = 0;
        uint32_t filter_before = 0, filter_after = 0;
        int32_t scene_after = -1;
    };
    // Opens the options screen at frame 5 and looks at the device after the keys.
    Seen run() {
        Seen seen;
        // Depends on frame_, so script() has to be called before run(). With five keys end is 22
        // and the game gets 24 frames, enough for the second look to happen.
        const uint32_t end = frame_ + 2;
        run_game(end + 2, [&](uint32_t f) {
            if (f == 5) {
                menu_action_options();
                seen.attempts_before = headless_render_device_attempts().size();
                seen.filter_before = render_get_sampler_state(g_device, 0, RENDER_SAMP_MAGFILTER);
            }
            if (f == end) {
                seen.attempts_after = headless_render_device_attempts().size();
                // The device may be gone after a recreation; the filter then reads as 0.
                seen.filter_after = g_device ? render_get_sampler_state(g_device, 0, RENDER_SAMP_MAGFILTER) : 0;
                seen.scene_after = g_scene;
            }
        });
        return seen;
    }
};

// Row 2 is flipped to 0 and back to 1 before confirming. The decision rests on the final values,
// not on whether a row was touched.
TEST_F(OptionsApplyTest, NoChangeRecreatesNothing) {
    script({HOST_VK_DOWN, HOST_VK_DOWN, HOST_VK_RIGHT, HOST_VK_LEFT, HOST_VK_RETURN});
    Seen s = run();
    EXPECT_EQ(s.scene_after, SCENE_TITLE);
    EXPECT_EQ(s.attempts_after, s.attempts_before);
    EXPECT_EQ(s.filter_after, s.filter_before);
}

// Three steps up from row 0 pass 7 and 6 and stop at 5, the bilinear option.
TEST_F(OptionsApplyTest, FilteringAloneChangesTheSamplerWithoutANewDevice) {
    script({HOST_VK_UP, HOST_VK_UP, HOST_VK_UP, HOST_VK_RIGHT, HOST_VK_RETURN});   // row 5
    Seen s = run();
    EXPECT_EQ(s.filter_before, static_cast<uint32_t>(RENDER_TEXF_LINEAR));
    EXPECT_EQ(s.filter_after, static_cast<uint32_t>(RENDER_TEXF_POINT));
    EXPECT_EQ(s.attempts_after, s.attempts_before);
}

// Rows 2 and 4 both need a new device, but confirmation handles them together, so the count rises
// by 1 and not by 2.
TEST_F(OptionsApplyTest, WindowAndSyncChangesRecreateTheDeviceOnce) {
    script({HOST_VK_DOWN, HOST_VK_DOWN, HOST_VK_RIGHT,                     // windowed
            HOST_VK_DOWN, HOST_VK_DOWN, HOST_VK_RIGHT, HOST_VK_RETURN});   // vertical sync
    Seen s = run();
    EXPECT_EQ(s.scene_after, SCENE_TITLE);
    EXPECT_EQ(s.attempts_after, s.attempts_before + 1);
    EXPECT_EQ(g_opt_windowed, 0);
    EXPECT_EQ(g_opt_vsync, 0);
}

// Unlike the options screen, this one changes g_keys directly, so tests can check a binding right
// after the press without confirming.
class KeyConfigTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        set_scene(SCENE_KEY_CONFIG);
    }
    void key(std::initializer_list<int> keys) {
        press(keys);
        frame();
    }
    void key(int vk) { key({vk}); }
};

TEST_F(KeyConfigTest, KeyListWrapsBetweenSpaceAndA) {
    // A binding is held as a list index and a key code, and both are set here so that they agree.
    // The list has 28 places: 0 to 25 for A to Z, 26 for Enter and 27 for Space.
    g_keys[KEY_ATTACK].letter_index = 27;
    g_keys[KEY_ATTACK].virtual_key = ' ';
    key(HOST_VK_RIGHT);
    EXPECT_EQ(g_keys[KEY_ATTACK].letter_index, 0);
    EXPECT_EQ(g_keys[KEY_ATTACK].virtual_key, 'A');
    key(HOST_VK_LEFT);
    EXPECT_EQ(g_keys[KEY_ATTACK].letter_index, 27);
    EXPECT_EQ(g_keys[KEY_ATTACK].virtual_key, ' ');
    key(HOST_VK_LEFT);
    EXPECT_EQ(g_keys[KEY_ATTACK].letter_index, 26);
    EXPECT_EQ(g_keys[KEY_ATTACK].virtual_key, HOST_VK_RETURN);
}

// The row move is handled before the change, so Right acts on jump and takes it from X to Y, index
// 23 to 24. Two steps up from row 1 then give 0 and 2, which shows that there are three rows.
TEST_F(KeyConfigTest, RowMoveAndRightInOneFrameChangesTheNewRow) {
    press({HOST_VK_DOWN, HOST_VK_RIGHT});
    EXPECT_EQ(g_key_config_row, 1);
    EXPECT_EQ(g_keys[KEY_ATTACK].virtual_key, 'Z');
    EXPECT_EQ(g_keys[KEY_JUMP].virtual_key, 'Y');
    EXPECT_EQ(g_keys[KEY_JUMP].letter_index, 24);
    frame();
    key(HOST_VK_UP);
    key(HOST_VK_UP);
    EXPECT_EQ(g_key_config_row, 2);
}

// Both arrows are applied in the same frame and cancel out, leaving index 25. An option row
// behaves differently, where the pair counts as one flip.
TEST_F(KeyConfigTest, RightAndLeftTogetherLeaveTheBindingWithTwoCursorSounds) {
    press({HOST_VK_RIGHT, HOST_VK_LEFT});
    EXPECT_EQ(g_keys[KEY_ATTACK].virtual_key, 'Z');
    EXPECT_EQ(g_keys[KEY_ATTACK].letter_index, 25);
    EXPECT_TRUE(requested(SOUND_CURSOR));
}

TEST_F(KeyConfigTest, LeavingKeepsTheBindingsAndPutsTheCursorBack) {
    key(HOST_VK_DOWN);
    key(HOST_VK_DOWN);
    key(HOST_VK_LEFT);   // special: C to B
    key(HOST_VK_RETURN);
    EXPECT_EQ(g_scene, SCENE_TITLE);
    EXPECT_EQ(g_key_config_row, 0);
    EXPECT_EQ(g_keys[KEY_SPECIAL].virtual_key, 'B');
    // The changed binding lives only in g_keys, so setting the defaults again discards it.
    init_keys();
    EXPECT_EQ(g_keys[KEY_SPECIAL].virtual_key, 'C') << "a new start has the default keys";
}

TEST_F(KeyConfigTest, TheSameKeyMayServeSeveralActions) {
    // Jump from X forward to Z, the attack key.
    key(HOST_VK_DOWN);
    key(HOST_VK_RIGHT);
    key(HOST_VK_RIGHT);
    ASSERT_EQ(g_keys[KEY_JUMP].virtual_key, 'Z');
    // Sets the key state and polls it directly, without running a frame of the screen. One
    // physical key must then report 1 for both actions bound to it and for KEY_Z.
    headless_set_key('Z', true);
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_ATTACK), 1);
    EXPECT_EQ(key_pressed(KEY_JUMP), 1);
    EXPECT_EQ(key_pressed(KEY_Z), 1);
}

// A key code and the rectangle its cap should have.
struct CapCase {
    int32_t code;
    RECT rect;
};

TEST_F(KeyConfigTest, KeyCapsComeFromTheirGrid) {
    const CapCase cases[] = {
        {13, {1186, 464, 1282, 498}},  {32, {1089, 464, 1185, 498}},  {'A', {1089, 499, 1121, 533}},
        {'I', {1353, 499, 1385, 533}}, {'J', {1089, 534, 1121, 568}}, {'R', {1353, 534, 1385, 568}},
        {'S', {1089, 569, 1121, 603}}, {'Z', {1320, 569, 1352, 603}},
    };
    for (const CapCase& c : cases) {
        RECT r;
        key_config_cap_rect(c.code, &r);
        EXPECT_EQ(r.left, c.rect.left) << c.code;
        EXPECT_EQ(r.top, c.rect.top) << c.code;
        EXPECT_EQ(r.right, c.rect.right) << c.code;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.code;
    }
    // The label spans 148 by 28, but its right and bottom edges count as part of it, so one is
    // added to each: 149 and 29.
    RECT label{1150, 284, 1298, 312}, placed;
    place_rect_inclusive(50, 200, &placed, &label);
    EXPECT_EQ(placed.right, 50 + 149);
    EXPECT_EQ(placed.bottom, 200 + 29);
}

}   // namespace
