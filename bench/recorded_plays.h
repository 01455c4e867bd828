// The twenty recorded plays, each replayed by the game on the headless back
// end as the title's recorded play runs it (a stage starts with the score, HP
// and specials its digest before it ended with), for the benchmarks that look
// at what players see.
#pragma once
#include <cstdint>
#include <string>

constexpr int RECORDED_PLAY_SLOTS = 20;

// "C-S", as the stages are named in play (character 0 or 1, stage 1..10).
std::string slot_name(int slot);
// Slot from "C-S"; -1 when it names none.
int slot_from_name(const std::string& name);

// Replays the slot in the current directory (which must hold data.dat and
// map.dat) until its play scene ends, calling before_frame(frame) just before
// each frame begins and after_present(frame) once the frame is shown. Returns
// the frame in which play ended, or 0 when it never started.
uint32_t replay_recorded_play(int slot, void (*before_frame)(uint32_t), void (*after_present)(uint32_t));
