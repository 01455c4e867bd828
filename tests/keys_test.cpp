// Key slots, pressed edges and the options file.
#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/host.h"
#include "host/key_layout.h"
#include "platform/keys.h"
#include "tests/support/fixture.h"

namespace {

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        init_keys();
    }
    // Takes every waiting message, as the loop does between frames.
    void drain() {
        // Taking a message is what changes the host's key state, so a press that is posted but not
        // drained stays invisible to poll_keys.
        HostMessage m;
        while (host_peek_message(&m)) {}
    }
    void press(int vk, bool down) { host_post_message(nullptr, down ? HOST_WM_KEYDOWN : HOST_WM_KEYUP, vk, 0); }
};

// Slots 7 and 8 both hold 90, the code of Z, but only slot 8 has a letter index. An index counts
// from A: Z is 25, X is 23 and C is 2. The slots without an index hold 0, which is also what A
// would give.
TEST_F(KeysTest, SlotsStartWithTheirKeysAndLetterIndexes) {
    const int keys[KEY_COUNT] = {13, 39, 37, 40, 38, 17, 27, 90, 90, 88, 67};
    const int letters[KEY_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 25, 23, 2};
    for (int i = 0; i < KEY_COUNT; ++i) {
        EXPECT_EQ(g_keys[i].virtual_key, keys[i]) << i;
        EXPECT_EQ(g_keys[i].letter_index, letters[i]) << i;
        EXPECT_EQ(g_keys[i].current, 0);
        EXPECT_EQ(g_keys[i].previous, 0x80);
    }
}

// The press is there before the first poll, which is enough: that poll moves the initial current
// of 0 into previous and reads 0x80 as the new current, so the edge shows. From the second poll on
// both hold 0x80 and the edge is gone, however long the key stays down.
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

// Both messages are taken before the poll, so the key state is already up again when it is read.
// Polling samples the state and does not count messages; a tap shorter than the gap between two
// polls is lost.
TEST_F(KeysTest, PressAndReleaseBetweenPollsIsNeverSeen) {
    poll_keys();
    press(HOST_VK_RETURN, true);
    press(HOST_VK_RETURN, false);
    drain();
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_ENTER), 0);
}

TEST_F(KeysTest, KeyDownAtStartCountsAsPressedAtTheFirstPollOnly) {
    // previous starts at 0x80, so the first poll shifts in the first current.
    headless_set_key(HOST_VK_CONTROL, true);
    // No message is drained here: headless_set_key changes the state directly, as for a key that
    // was held before the program started.
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_CONTROL), 1);
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_CONTROL), 0);
}

// The second poll copies the down state into previous, which wipes out the edge before it was
// read. A caller therefore has to look at key_pressed after one poll and before the next.
TEST_F(KeysTest, PollingTwiceWithoutMessagesSeesNoNewPress) {
    poll_keys();
    press(HOST_VK_LEFT, true);
    drain();
    poll_keys();
    poll_keys();
    EXPECT_EQ(key_pressed(KEY_LEFT), 0);
}

// One virtual key may serve several slots; each slot samples it for itself, so neither takes the
// press away from the other.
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

// The result is a & ~b, bit by bit: 0xF0 against 0x30 leaves 0xC0. With the current state as a and
// the previous one as b, only a key going down gives a bit; a release, 0 against 0x80, gives none.
TEST(KeyEdge, BitsSetInAAndClearInB) {
    EXPECT_EQ(key_edge(0x80, 0), 0x80);
    EXPECT_EQ(key_edge(0x80, 0x80), 0);
    EXPECT_EQ(key_edge(0, 0x80), 0);
    EXPECT_EQ(key_edge(0xF0, 0x30), 0xC0);
}

// Keys as the window system reports them: a position (USB usage) and the
// symbol the layout puts there. Letters read by position put the default
// attack, jump and special keys, and the names the key configuration shows,
// on other keys than the ones labelled on AZERTY and QWERTZ keyboards.
TEST(KeyLayout, LettersFollowTheLabelsAndTheFixedKeysTheirPlaces) {
    const int32_t non_character = 1 << 30;   // how SDL marks keys without a character
    const struct {
        const char* key;
        int usage;
        int32_t symbol;
        int virtual_key;
    } cases[] = {
        {"QWERTY Z", HID_Z, 'z', 'Z'},
        {"AZERTY A, where QWERTY has Q", 20, 'a', 'A'},
        {"AZERTY Q, where QWERTY has A", HID_A, 'q', 'Q'},
        {"AZERTY Z, where QWERTY has W", 26, 'z', 'Z'},
        {"AZERTY W, where QWERTY has Z", HID_Z, 'w', 'W'},
        {"AZERTY M, where QWERTY has ;", 51, 'm', 'M'},
        {"AZERTY comma, where QWERTY has M", 16, ',', -1},
        {"QWERTZ Z, where QWERTY has Y", 28, 'z', 'Z'},
        {"QWERTZ Y, where QWERTY has Z", HID_Z, 'y', 'Y'},
        {"Dvorak Q, where QWERTY has X", 27, 'q', 'Q'},
        {"Russian, where QWERTY has Z", HID_Z, 0x44F, 'Z'},
        {"Greek, where QWERTY has C", 6, 0x3C8, 'C'},
        {"Return", HID_RETURN, '\r', HOST_VK_RETURN},
        {"keypad Enter", HID_KP_ENTER, non_character | HID_KP_ENTER, HOST_VK_RETURN},
        {"left Ctrl", HID_LCTRL, non_character | HID_LCTRL, HOST_VK_CONTROL},
        {"right Ctrl", HID_RCTRL, non_character | HID_RCTRL, HOST_VK_CONTROL},
        {"Esc", HID_ESCAPE, 27, HOST_VK_ESCAPE},
        {"Space", HID_SPACE, ' ', HOST_VK_SPACE},
        {"Right", HID_RIGHT, non_character | HID_RIGHT, HOST_VK_RIGHT},
        {"Left", HID_LEFT, non_character | HID_LEFT, HOST_VK_LEFT},
        {"Down", HID_DOWN, non_character | HID_DOWN, HOST_VK_DOWN},
        {"Up", HID_UP, non_character | HID_UP, HOST_VK_UP},
        {"digit 1", 30, '1', -1},
        {"F1", 58, non_character | 58, -1},
        {"unknown key", 0, 0, -1},
    };
    // A Latin letter is taken from the symbol, whatever its position. A letter of another script
    // falls back to the position, so 0x44F on the Z key gives 'Z'. The comma on AZERTY shows that
    // the fallback is not for every symbol: its position is M on QWERTY, yet the result is -1.
    // Keys without a character go by usage, and both Enter and both Ctrl keys share one code.
    for (const auto& c : cases) EXPECT_EQ(host_virtual_key(c.usage, c.symbol), c.virtual_key) << c.key;
}

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
    ScratchDir dir;
    // Builds the contents of an options file, four bytes to a word.
    static std::vector<uint8_t> words(std::initializer_list<int32_t> w) {
        std::vector<uint8_t> out;
        for (int32_t v : w) put_i32(out, v);
        return out;
    }
    // The five options in the order of their words in the file; the comparisons below rely on it.
    static std::vector<int32_t> video() {
        return {g_opt_windowed, g_opt_color32, g_opt_vsync, g_opt_bilinear, g_opt_fog};
    }
};

TEST_F(OptionsTest, DefaultsAreAllOneWithoutAFile) {
    load_options();
    for (int32_t v : {g_opt_sound, g_opt_music, g_opt_windowed, g_opt_color32, g_opt_vsync, g_opt_bilinear, g_opt_fog,
                      g_opt_score_items})
        EXPECT_EQ(v, 1);
    // The copy of the display options is filled by the load as well, even when there is no file.
    for (int32_t v : g_display_options_before) EXPECT_EQ(v, 1);
}

// Sound and score items have no word in the file, so loading leaves them at 1.
TEST_F(OptionsTest, FileOfTwentyBytesSetsTheFiveWordsInOrder) {
    write_file("config.dat", words({0, 1, 1, 0, 1}));
    load_options();
    EXPECT_EQ(video(), (std::vector<int32_t>{0, 1, 1, 0, 1}));
    EXPECT_EQ(g_opt_sound, 1);
    EXPECT_EQ(g_opt_score_items, 1);
}

// The words are all 0 while the defaults are 1, so a single word taken from a rejected file would
// show. Sizes 19 and 21 miss the twenty bytes by one, 16 holds four whole words, and 24 holds the
// five wanted words and one more; none is read in part.
TEST_F(OptionsTest, FileOfAnyOtherSizeIsIgnoredEntirely) {
    for (size_t size : {0u, 16u, 19u, 21u, 24u}) {
        std::vector<uint8_t> bytes = words({0, 0, 0, 0, 0, 0});
        bytes.resize(size);
        write_file("config.dat", bytes);
        load_options();
        EXPECT_EQ(video(), (std::vector<int32_t>{1, 1, 1, 1, 1})) << size;
    }
}

// Values are normalised on loading, so code that compares an option with 1 works for 2 or -1 in
// the file too.
TEST_F(OptionsTest, AnyWordButZeroReadsAsOne) {
    struct Case {
        int32_t stored, read;
    } const cases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}, {INT32_MAX, 1}, {INT32_MIN, 1}};
    for (const Case& c : cases) {
        write_file("config.dat", words({c.stored, c.stored, c.stored, c.stored, c.stored}));
        load_options();
        EXPECT_EQ(video(), (std::vector<int32_t>(5, c.read))) << c.stored;
    }
}

}   // namespace
