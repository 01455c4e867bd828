// The input byte from the keys, the readers chosen by play mode, playback's end
// of stage and the replay file.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/play.h"
#include "host/headless.h"
#include "platform/app.h"
#include "platform/keys.h"
#include "tests/support/fixture.h"
#include "world/actor.h"
#include "world/input.h"
#include "world/kinds.h"
#include "world/pool.h"
#include "world/scene.h"

namespace {

// Checks how an update's input byte is made and where it goes. A keyboard reader turns key states
// into one byte; read_player_input then takes its byte from the body's input_fn or from the
// recording, depending on g_play_mode, and stores it in body.input. The tests share g_record as
// the recording buffer, with g_input_cursor and g_input_length as the position and length within
// it. The later tests run whole play updates over a recording and read back the replay file
// written from the same buffer.
uint8_t g_record[INPUT_RECORD_SIZE];
uint32_t g_keyboard_byte;

// Stands in for the keyboard reader, so a test picks the byte directly instead of setting up key
// states and edges.
void scripted_input(uint32_t* word) { *word = g_keyboard_byte; }

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The input state is global and outlives a test, so each one starts from a zeroed buffer,
        // cursor 0 and live mode.
        headless_reset();
        std::memset(g_record, 0, sizeof g_record);
        std::memset(g_keys, 0, sizeof g_keys);
        g_input_record = g_record;
        g_input_cursor = 0;
        g_input_length = 0;
        g_stage_cleared = 0;
        g_play_mode = PLAY_MODE_LIVE;
        body = ActorBody{};
        body.input_fn = scripted_input;
    }
    void TearDown() override {
        g_input_record = nullptr;
        g_play_mode = PLAY_MODE_LIVE;
    }
    // Copies over the start of the buffer only; bytes after the new recording keep their old
    // values, so a caller that reuses the buffer clears it first. An empty vector may have a null
    // data pointer, which memcpy must not be given.
    void set_recording(const std::vector<uint8_t>& bytes) {
        if (!bytes.empty()) std::memcpy(g_record, bytes.data(), bytes.size());
        g_input_length = static_cast<int32_t>(bytes.size());
    }
    ActorBody body;
};

// One bit per key slot, so a table row can give a whole keyboard state as a single mask.
enum : uint32_t { R = 1u << KEY_RIGHT, L = 1u << KEY_LEFT, D = 1u << KEY_DOWN, U = 1u << KEY_UP };
enum : uint32_t { A = 1u << KEY_ATTACK, J = 1u << KEY_JUMP, S = 1u << KEY_SPECIAL };

// Directions follow the held state, while attack, jump and special need a key that is down now and
// was up before. Of several directions one wins: up, then down, then left, then right.
TEST_F(InputTest, KeyboardByteTakesOneDirectionAndTheNewPresses) {
    const struct {
        const char* what;
        uint32_t down_now, down_before;
        uint32_t byte;
    } cases[] = {
        {"nothing", 0, 0, 0},
        {"right", R, 0, INPUT_RIGHT},
        {"right held since before", R, R, INPUT_RIGHT},
        {"left and right walk left", L | R, 0, INPUT_LEFT},
        {"down beats left and right", D | L | R, 0, INPUT_DOWN},
        {"up beats everything", U | D | L | R, 0, INPUT_UP},
        {"up with right stops the walk", U | R, 0, INPUT_UP},
        {"attack press", A, 0, INPUT_ATTACK},
        {"attack held: no repeat", A, A, 0},
        {"jump released since before", 0, J, 0},
        {"three presses at once, walking left", A | J | S | L, 0,
         INPUT_ATTACK | INPUT_JUMP | INPUT_SPECIAL | INPUT_LEFT},
        {"special press while jump is held", S | J | D, J, INPUT_SPECIAL | INPUT_DOWN},
    };
    for (const auto& c : cases) {
        for (int32_t slot = 0; slot < KEY_COUNT; ++slot) {
            // Unpacks the masks into the key table: bit n of a mask becomes 0x80 or 0 in slot n.
            g_keys[slot].current = (c.down_now >> slot) & 1 ? 0x80 : 0;
            g_keys[slot].previous = (c.down_before >> slot) & 1 ? 0x80 : 0;
        }
        // Starting with all bits set shows that the reader replaces the whole word rather than
        // merging bits into it.
        uint32_t word = 0xFFFFFFFF;
        read_keyboard_input(&word);
        EXPECT_EQ(word, c.byte) << c.what;
    }
}

TEST_F(InputTest, KeyboardByteFollowsThePolls) {
    // A press and release between two polls is not seen; a held jump gives one edge.
    init_keys();
    uint32_t word;
    headless_set_key('X', true);
    poll_keys();
    read_keyboard_input(&word);
    EXPECT_EQ(word, INPUT_JUMP);
    // With X still down, this poll makes both the previous and the current state down, so the jump
    // edge is gone.
    poll_keys();
    read_keyboard_input(&word);
    EXPECT_EQ(word, 0u);
    headless_set_key('X', false);
    headless_set_key('Z', true);
    headless_set_key('Z', false);
    poll_keys();
    read_keyboard_input(&word);
    EXPECT_EQ(word, 0u);
}

TEST_F(InputTest, NoInputIsZero) {
    uint32_t word = 0x7F;
    read_no_input(&word);
    EXPECT_EQ(word, 0u);
}

TEST_F(InputTest, PlayModeChoosesTheSource) {
    // Two bytes, so that the first playback read is not also the last one, which would leave the
    // cursor in place.
    set_recording({0x21, 0x08});
    g_keyboard_byte = INPUT_LEFT;
    const struct {
        int32_t mode;
        uint32_t input;
        int32_t cursor;
        uint8_t stored;
    } cases[] = {
        {PLAY_MODE_LIVE, INPUT_LEFT, 0, 0x21},
        {PLAY_MODE_PLAYBACK, 0x21, 1, 0x21},
        {PLAY_MODE_RECORD, INPUT_LEFT, 1, INPUT_LEFT},
    };
    for (const auto& c : cases) {
        g_play_mode = c.mode;
        g_input_cursor = 0;
        // The record row overwrites this byte, so it is restored before each mode.
        g_record[0] = 0x21;
        read_player_input(&body);
        EXPECT_EQ(body.input, c.input) << "mode " << c.mode;
        EXPECT_EQ(g_input_cursor, c.cursor) << "mode " << c.mode;
        EXPECT_EQ(g_record[0], c.stored) << "mode " << c.mode;
    }
}

TEST_F(InputTest, PlaybackClearsTheStageOnReadingTheLastByte) {
    set_recording({0x01, 0x09, 0x40});
    g_play_mode = PLAY_MODE_PLAYBACK;
    const uint32_t expected[] = {0x01, 0x09, 0x40};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_stage_cleared, 0) << "before read " << i;
        read_player_input(&body);
        EXPECT_EQ(body.input, expected[i]);
    }
    EXPECT_EQ(g_stage_cleared, 1);
    // The cursor stops on the last byte, index 2 of 3, instead of moving past it.
    EXPECT_EQ(g_input_cursor, 2);
}

TEST_F(InputTest, EmptyRecordingReadsOneZeroAndStaysInTheBuffer) {
    g_play_mode = PLAY_MODE_PLAYBACK;
    // A stale value, so the zero below must come from the read.
    body.input = INPUT_RIGHT;
    read_player_input(&body);
    EXPECT_EQ(body.input, 0u);
    EXPECT_EQ(g_stage_cleared, 1);
    EXPECT_EQ(g_input_cursor, 0);
    read_player_input(&body);   // a stray read keeps to the buffer
    EXPECT_EQ(body.input, 0u);
    EXPECT_EQ(g_input_cursor, 0);
}

TEST_F(InputTest, RecordingPastTheBufferKeepsOverwritingItsLastByte) {
    g_play_mode = PLAY_MODE_RECORD;
    // Two bytes of room for three reads: 0x01 goes into the second-last byte, 0x02 into the last,
    // and 0x04 then replaces 0x02.
    g_input_cursor = INPUT_RECORD_SIZE - 2;
    const uint8_t bytes[] = {0x01, 0x02, 0x04};
    for (uint8_t b : bytes) {
        g_keyboard_byte = b;
        read_player_input(&body);
    }
    EXPECT_EQ(g_record[INPUT_RECORD_SIZE - 2], 0x01);
    EXPECT_EQ(g_record[INPUT_RECORD_SIZE - 1], 0x04);
    EXPECT_EQ(g_input_cursor, INPUT_RECORD_SIZE - 1);
}

// A stand-in player that only reads its input, as the states that take input do.
int g_player_updates;
void reading_update(GameObject* record) {
    ++g_player_updates;
    read_player_input(object_body<ActorBody>(record));
}
int reading_init(GameObject* record, int32_t, int32_t) {
    record->update = reading_update;
    record->draw = nullptr;
    *object_body<ActorBody>(record) = ActorBody{};
    return 1;
}

TEST_F(InputTest, PlaybackEndsTheStageInTheUpdateAfterTheLastByte) {
    const struct {
        std::vector<uint8_t> recording;
        int updates;
    } cases[] = {{{0x01, 0x01, 0x08}, 3}, {{}, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(create_object_pool(), 1);
        // The second case has an empty recording and would otherwise find the first case's bytes
        // in the buffer.
        std::memset(g_record, 0, sizeof g_record);
        set_recording(c.recording);
        g_play_mode = PLAY_MODE_PLAYBACK;
        g_input_cursor = 0;
        g_stage_cleared = 0;
        g_logic_phase = 0;
        g_player_updates = 0;
        set_scene(SCENE_PLAY);
        ASSERT_NE(spawn_object(0, 0, KIND_PLAYER, 0, reading_init), nullptr);
        int logic_updates = 0;
        // The limit of 20 ends the loop even if the scene never changes.
        while (g_scene == SCENE_PLAY && logic_updates < 20) {
            // The phase is sampled before the call, so an update is counted when it is about to
            // run at phase 0.
            if (g_logic_phase == 0) ++logic_updates;
            play_update();
        }
        EXPECT_NE(g_scene, SCENE_PLAY);
        EXPECT_EQ(g_player_updates, c.updates) << c.recording.size() << " bytes";
        // Three bytes give three player updates, and the fourth logic update leaves the play scene
        // without running the player. The empty recording still gives one read, so it ends in the
        // second.
        EXPECT_EQ(logic_updates, c.updates + 1) << c.recording.size() << " bytes";
        release_all_objects();
        destroy_object_pool();
    }
}

TEST_F(InputTest, ReplayFileHoldsTheRecordingAsAMapInputTail) {
    ScratchDir dir;
    g_play_mode = PLAY_MODE_RECORD;
    g_stage = 3;
    g_character = 1;
    for (int i = 0; i < 7; ++i) {
        g_keyboard_byte = static_cast<uint32_t>(i + 1);
        read_player_input(&body);
    }
    ASSERT_EQ(write_replay_file(), 1);
    // The name holds the stage and the character plus one: stage 3 with character 1 gives
    // replay3_2.dat.
    std::vector<uint8_t> file = read_file("replay3_2.dat");
    // A four-byte little-endian count comes first, then the data. Seven recorded bytes give a
    // count of 107, the cursor plus 100, and the extra 100 are the zeros left in the buffer by
    // SetUp.
    ASSERT_EQ(file.size(), 4u + 107u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{107, 0, 0, 0}));
    for (int i = 0; i < 107; ++i) EXPECT_EQ(file[4 + i], i < 7 ? i + 1 : 0) << "byte " << i;
}

TEST_F(InputTest, ReplayFileCountIsCappedAtTheBuffer) {
    ScratchDir dir;
    g_play_mode = PLAY_MODE_RECORD;
    g_stage = 10;
    g_character = 0;
    // Adding 100 here would pass the end of the buffer by 50, so the count must stop at
    // INPUT_RECORD_SIZE.
    g_input_cursor = INPUT_RECORD_SIZE - 50;
    ASSERT_EQ(write_replay_file(), 1);
    std::vector<uint8_t> file = read_file("replay10_1.dat");
    ASSERT_EQ(file.size(), 4u + INPUT_RECORD_SIZE);
    EXPECT_EQ(file[0] | file[1] << 8 | file[2] << 16 | file[3] << 24, INPUT_RECORD_SIZE);
}

TEST_F(InputTest, ReplayFileOnlyInRecordModeAndFailureIsReported) {
    ScratchDir dir;
    g_stage = 1;
    g_character = 0;
    for (int32_t mode : {PLAY_MODE_LIVE, PLAY_MODE_PLAYBACK}) {
        g_play_mode = mode;
        EXPECT_EQ(write_replay_file(), 0);
        EXPECT_FALSE(file_exists("replay1_1.dat"));
    }
    g_play_mode = PLAY_MODE_RECORD;
    headless_fail_file_open("replay1_1.dat");
    EXPECT_EQ(write_replay_file(), 0);
}

}   // namespace
