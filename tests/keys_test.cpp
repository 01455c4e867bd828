// Key slots, pressed edges and the options file.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/host.h"
#include "platform/keys.h"
#include "tests/support/fixture.h"

namespace {

// Drives key polling through a headless host and checks the loader for the options file. A press
// goes in as a posted message; draining the queue changes the host's key state, poll_keys then
// samples that state into g_keys, and key_pressed reports a slot whose down bit is new since the
// poll before. So a test must press, drain and poll in that order. The options tests write
// config.dat, call load_options and read the g_opt_ globals back.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        init_keys();
    }
    // Takes every waiting message, as the loop does between frames.
    void drain() {
        HostMessage m;
        // The message itself is dropped: taking it is what moves the host's key state.
        while (host_peek_message(&m)) {}
    }
    void press(int vk, bool down) { host_post_message(nullptr, down ? HOST_WM_KEYDOWN : HOST_WM_KEYUP, vk, 0); }
};

TEST_F(KeysTest, SlotsStartWithTheirKeysAndLetterIndexes) {
    const int keys[KEY_COUNT] = {13, 39, 37, 40, 38, 17, 27, 90, 90, 88, 67};
    // Letter indexes count from A, as 90 - 65 = 25, 88 - 65 = 23 and 67 - 65 = 2. Key 90 fills two
    // slots, and the first of them keeps index 0.
    const int letters[KEY_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 25, 23, 2};
    for (int i = 0; i < KEY_COUNT; ++i) {
        EXPECT_EQ(g_keys[i].virtual_key, keys[i]) << i;
        EXPECT_EQ(g_keys[i].letter_index, letters[i]) << i;
        EXPECT_EQ(g_keys[i].current, 0);
        EXPECT_EQ(g_keys[i].previous, 0x80);
    }
}

TEST_F(KeysTest, HeldKeyIsPressedOnceInThePollThatFirstSawIt) {
    press('X', true);
    drain();
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_JUMP), 1);
    EXPECT_EQ(g_keys[KEY_JUMP].current & 0x80, 0x80);
    for (int i = 0; i < 5; ++i) {
        poll_keys();
        EXPECT_EQ(key_pressed(KEY_JUMP), 0);
    }
}

TEST_F(KeysTest, PressAndReleaseBetweenPollsIsNeverSeen) {
    poll_keys();
    // Polling samples the state and keeps no queue, so a down and an up drained together leave
    // nothing to see.
    press(HOST_VK_RETURN, true);
    press(HOST_VK_RETURN, false);
    drain();
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_ENTER), 0);
}

TEST_F(KeysTest, KeyDownAtStartCountsAsPressedAtTheFirstPollOnly) {
    // previous starts at 0x80, so the first poll shifts in the first current.
    headless_set_key(HOST_VK_CONTROL, true);
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_CONTROL), 1);
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_CONTROL), 0);
}

TEST_F(KeysTest, PollingTwiceWithoutMessagesSeesNoNewPress) {
    poll_keys();
    press(HOST_VK_LEFT, true);
    drain();
    poll_keys();
    // This poll copies the down state into previous, which wipes out an edge nobody read after the
    // poll before.
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_LEFT), 0);
}

TEST_F(KeysTest, ZFeedsBothTheConfirmAndTheAttackSlot) {
    poll_keys();
    press('Z', true);
    drain();
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_Z), 1);
    EXPECT_EQ(key_pressed(KEY_ATTACK), 1);
}

TEST_F(KeysTest, KeyStateFollowsOnlyTakenMessages) {
    press(HOST_VK_UP, true);
    EXPECT_EQ(host_key_state(HOST_VK_UP) & 0x8000, 0);
    drain();
    EXPECT_NE(host_key_state(HOST_VK_UP) & 0x8000, 0);
}

TEST(KeyEdge, BitsSetInAAndClearInB) {
    EXPECT_EQ(key_edge(0x80, 0), 0x80);
    EXPECT_EQ(key_edge(0x80, 0x80), 0);
    EXPECT_EQ(key_edge(0, 0x80), 0);
    // Works bit by bit as a & ~b: 0xF0 has bits 4 to 7, 0x30 takes away 4 and 5, and 6 and 7 make
    // 0xC0.
    EXPECT_EQ(key_edge(0xF0, 0x30), 0xC0);
}

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
    ScratchDir dir;
    static std::vector<uint8_t> words(std::initializer_list<int32_t> w) {
        std::vector<uint8_t> out;
        for (int32_t v : w) put_i32(out, v);
        return out;
    }
    static std::vector<int32_t> video() {
        return {g_opt_windowed, g_opt_color32, g_opt_vsync, g_opt_bilinear, g_opt_fog};
    }
};

TEST_F(OptionsTest, DefaultsAreAllOneWithoutAFile) {
    load_options();
    for (int32_t v : {g_opt_sound, g_opt_music, g_opt_windowed, g_opt_color32, g_opt_vsync, g_opt_bilinear, g_opt_fog,
                      g_opt_score_items})
        EXPECT_EQ(v, 1);
    for (int32_t v : g_display_options_before) EXPECT_EQ(v, 1);
}

TEST_F(OptionsTest, FileOfTwentyBytesSetsTheFiveWordsInOrder) {
    write_file("config.dat", words({0, 1, 1, 0, 1}));
    load_options();
    EXPECT_EQ(video(), (std::vector<int32_t>{0, 1, 1, 0, 1}));
    EXPECT_EQ(g_opt_sound, 1);
    EXPECT_EQ(g_opt_score_items, 1);
}

TEST_F(OptionsTest, FileOfAnyOtherSizeIsIgnoredEntirely) {
    for (size_t size : {0u, 16u, 19u, 21u, 24u}) {
        // Six zero words are 24 bytes, then cut to size, so reading part of a bad file would show
        // up as a 0.
        std::vector<uint8_t> bytes = words({0, 0, 0, 0, 0, 0});
        bytes.resize(size);
        write_file("config.dat", bytes);
        load_options();
        EXPECT_EQ(video(), (std::vector<int32_t>{1, 1, 1, 1, 1})) << size;
    }
}

TEST_F(OptionsTest, AnyWordButZeroReadsAsOne) {
    struct Case {
        int32_t stored, read;
    } const cases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}, {INT32_MAX, 1}, {INT32_MIN, 1}};
    for (const Case& c : cases) {
        write_file("config.dat", words({c.stored, c.stored, c.stored, c.stored, c.stored}));
        load_options();
        // Parentheses make five copies of c.read; braces would make a two-element vector.
        EXPECT_EQ(video(), (std::vector<int32_t>(5, c.read))) << c.stored;
    }
}

}   // namespace
