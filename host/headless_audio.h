// Control of the headless sound device: its faults, and the capture of its
// mixed output. The mix advances with the virtual clock (host/headless.h):
// output frame n is the sound at n / 44,100 s of virtual time after the reset,
// so a frame of 17 ms holds 749 or 750 frames of sound. The clock's wrap is
// followed; a clock set back goes on from there without adding time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Back to a fresh state: no faults, nothing captured, the mix at time 0 of the
// clock as it is now. headless_reset calls it.
void headless_audio_reset();

// Faults.
void headless_audio_fail_device(bool fail);   // no audio device: creation fails
void headless_audio_fail_cooperative_level(bool fail);
void headless_audio_fail_buffer_at(uint32_t nth);   // the nth buffer made from now fails; 0: none
void headless_audio_lose_buffers();                 // every existing buffer is lost now

// Capture in memory, for tests: from now on mixed output is kept.
void headless_audio_capture(bool on);
// Interleaved left/right samples kept so far; index 2n is frame n's left sample.
const std::vector<int16_t>& headless_audio_captured();

// Arranges for the run's mixed output to be written to path as a WAVE file
// (44,100 Hz, 16-bit stereo). The file is written by headless_audio_finish,
// which also runs at exit if nobody called it.
void headless_audio_out(const std::string& path);
// Mixes up to the present virtual time and completes the file (a failure is
// reported on stderr). Safe to call more than once.
void headless_audio_finish();
