// Control of the headless back end: virtual clock, scripted keys, recorded
// message boxes and injectable faults. Used by orvel-headless, tests and tools.
// Areas with faults of their own (render device, sound device) keep them in
// host/headless_<area>.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HeadlessMessageBox {
    std::string caption;
    std::string text;
};

// Back to a fresh state: no window, empty queue, clock 0, no keys, no faults.
void headless_reset();

// Clock. A frame begins when the message loop finds the queue empty; the first
// clock read of a frame returns the clock as it is and every later read first
// advances it by 1 ms, so an idle frame lasts 17 ms.
void headless_set_clock(uint32_t ms);
void headless_advance_clock(uint32_t ms);
uint32_t headless_clock();

// Frames: counted from 0 as the loop starts them.
uint32_t headless_frames_started();
// After this many frames the window is sent a close message (the orderly
// shut-down), or the quit message when no window exists. 0: no limit.
void headless_set_frame_limit(uint32_t frames);
// Called just before frame `frame` begins, after its key events were taken.
using HeadlessFrameHook = void (*)(uint32_t frame);
void headless_set_frame_hook(HeadlessFrameHook hook);
// Called once when the frame limit is reached, before the close message.
void headless_set_limit_hook(HeadlessFrameHook hook);

// Keys: an event applies before the frame with that number.
void headless_add_key_event(uint32_t frame, bool down, int virtual_key);
// Parses a key script ("FRAME down KEY" / "FRAME up KEY", '#' comments).
// Returns false and sets *error on a malformed line.
bool headless_load_key_script(const std::string& text, std::string* error);
// Sets a key's state immediately, as if its message had just been taken.
void headless_set_key(int virtual_key, bool down);

// Window.
bool headless_window_created();
bool headless_window_shown();
const std::string& headless_window_title();

// Message boxes shown so far, oldest first.
const std::vector<HeadlessMessageBox>& headless_message_boxes();

// Faults.
void headless_fail_file_open(const std::string& name);   // every open of this name fails
void headless_fail_alloc_at(uint32_t nth);               // the nth allocation from now fails; 0: none
void headless_fail_window_creation(bool fail);

// Files written by the game, by name (for tests that check a write happened).
uint32_t headless_file_writes(const std::string& name);
