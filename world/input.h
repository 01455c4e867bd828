// Player input and recorded play.
#pragma once
#include <cstdint>

// The input byte: one per logic update in which the player reads input.
enum : uint32_t {
    INPUT_RIGHT = 0x01,
    INPUT_LEFT = 0x02,
    INPUT_ATTACK = 0x04,
    INPUT_JUMP = 0x08,
    INPUT_DOWN = 0x10,
    INPUT_UP = 0x20,
    INPUT_SPECIAL = 0x40,
};

// Next byte to read or write; the count of recorded bytes of the stage.
extern int32_t g_input_cursor;
extern int32_t g_input_length;

struct ActorBody;
using InputReader = void (*)(ActorBody* body);

// The readers by play mode: live, playback, record.
extern const InputReader g_input_readers[3];

// Reads this update's byte into the body's input word from the source the
// play mode chooses. Called once per update by the states that take input.
void read_player_input(ActorBody* body);
void read_live_input(ActorBody* body);
// Takes the next recorded byte; reading the last one clears the stage.
void read_playback_input(ActorBody* body);
// Reads the keys (through the body's input function) and stores the byte.
void read_and_record_input(ActorBody* body);

// The body's input functions: the keyboard, and nothing (while knocked back).
void read_keyboard_input(uint32_t* word);
void read_no_input(uint32_t* word);

// In record mode, writes the recording to "replay<stage>_<character + 1>.dat"
// as a map record's input tail. Returns 1 when the file was written whole; 0
// outside record mode or on any failure.
int write_replay_file();
