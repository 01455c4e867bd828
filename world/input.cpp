/*
 * Supplies the player's input word from the keys or from a recorded buffer, and saves a recording
 * to a file. The live and recording readers go through the body's own input function, so replacing
 * that function affects both, while playback takes its byte straight from the buffer. Playback and
 * recording share one cursor that advances once per call, which keeps a replay in step with the
 * updates it was recorded in.
 */
#include "world/input.h"

#include <cstdio>

#include "host/host.h"
#include "platform/app.h"
#include "platform/keys.h"
#include "world/actor.h"
#include "world/scene.h"

int32_t g_input_cursor = 0;

// The order must match the play mode values, since read_player_input uses the mode as the index.
const InputReader g_input_readers[3] = {read_live_input, read_playback_input, read_and_record_input};

namespace {

bool held(int32_t slot) { return (g_keys[slot].current & 0x80) != 0; }

}   // namespace

void read_player_input(ActorBody* body) {
    const int32_t mode = g_play_mode >= 0 && g_play_mode < 3 ? g_play_mode : PLAY_MODE_LIVE;
    g_input_readers[mode](body);
}

void read_live_input(ActorBody* body) { body->input_fn(&body->input); }

void read_playback_input(ActorBody* body) {
    // The cursor stays inside the buffer whatever the record's length, so an
    // empty recording reads its zeroed first byte and no further.
    const bool inside = g_input_record && g_input_cursor >= 0 && g_input_cursor < INPUT_RECORD_SIZE;
    body->input = inside ? g_input_record[g_input_cursor] : 0;
    g_input_cursor += 1;
    // With a length of 3, the third call reads byte 2, moves the cursor to 3, sets it back to 2
    // and clears the stage.
    if (g_input_cursor > g_input_length - 1) {
        g_input_cursor = g_input_length > 0 ? g_input_length - 1 : 0;
        set_stage_cleared();
    }
}

void read_and_record_input(ActorBody* body) {
    body->input_fn(&body->input);
    // Updates with no input store a zero byte as well, because playback uses up one byte per call.
    if (g_input_record && g_input_cursor >= 0 && g_input_cursor < INPUT_RECORD_SIZE)
        g_input_record[g_input_cursor] = static_cast<uint8_t>(body->input);
    g_input_cursor += 1;
    // A recording longer than the buffer keeps overwriting its last byte.
    if (g_input_cursor > INPUT_RECORD_SIZE - 1) g_input_cursor = INPUT_RECORD_SIZE - 1;
}

void read_keyboard_input(uint32_t* word) {
    // One direction at most; each later test wins: Up, then Down, Left, Right.
    uint32_t byte = 0;
    if (held(KEY_RIGHT)) byte = INPUT_RIGHT;
    if (held(KEY_LEFT)) byte = INPUT_LEFT;
    if (held(KEY_DOWN)) byte = INPUT_DOWN;
    if (held(KEY_UP)) byte = INPUT_UP;
    if (key_pressed(KEY_ATTACK)) byte |= INPUT_ATTACK;
    if (key_pressed(KEY_JUMP)) byte |= INPUT_JUMP;
    if (key_pressed(KEY_SPECIAL)) byte |= INPUT_SPECIAL;
    *word = byte;
}

void read_no_input(uint32_t* word) { *word = 0; }

int write_replay_file() {
    if (g_play_mode != PLAY_MODE_RECORD || !g_input_record) return 0;
    // Adds up to 100 bytes past the cursor, which load_map zeroed, so a replay runs on without
    // input before it clears the stage: cursor 250 writes 350 bytes.
    int32_t count = g_input_cursor + 100;
    if (count > INPUT_RECORD_SIZE) count = INPUT_RECORD_SIZE;
    if (count < 0) count = 0;
    char name[64];
    std::snprintf(name, sizeof name, "replay%d_%d.dat", g_stage, g_character + 1);
    HostFile file = host_file_open(name, HOST_FILE_WRITE_TRUNCATE);
    if (!file) return 0;
    const uint32_t n = static_cast<uint32_t>(count);
    // Low byte first, the order read_le32 in the map loader expects: 350 becomes 5E 01 00 00.
    const uint8_t header[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 24)};
    const bool ok = host_file_write(file, header, 4) == 4 && host_file_write(file, g_input_record, n) == n;
    host_file_close(file);
    return ok ? 1 : 0;
}
