// The synthesiser's building blocks: oscillators, noise, envelopes and a few
// filters, mixed into a float buffer at SYNTH_RATE and finished into 16-bit
// samples. Every voice fades in and out over a few milliseconds, so nothing
// starts or stops with a click.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/content_wave.h"

using Signal = std::vector<double>;

enum class Wave { SINE, TRIANGLE, SQUARE, SAW, PULSE25 };

struct Envelope {
    double attack = 0.004;   // seconds to full level
    double hold = 0.0;       // seconds at full level
    double decay = 1e9;      // time constant of the exponential fall after the hold
    double release = 0.01;   // closing fade at the end of the voice
};

struct Tone {
    Wave wave = Wave::SINE;
    double freq = 440.0;                            // at the start
    double freq_end = 0.0;                          // 0: steady; else an exponential sweep to it
    double vibrato_hz = 0.0, vibrato_depth = 0.0;   // depth as a frequency ratio (0.01 = 1 %)
    double amp = 0.5;
    Envelope env;
};

struct Noise {
    double amp = 0.5;
    double lowpass = 8000.0, lowpass_end = 0.0;   // one-pole cutoff in Hz, optional sweep
    double highpass = 0.0;
    Envelope env;
};

Signal silence(double seconds);
int samples_for(double seconds);
// Adds a voice starting at t0 lasting dur seconds; the sample index wraps
// modulo the buffer when wrap is set (loops render their tails into the start).
void add_tone(Signal& s, double t0, double dur, const Tone& tone, bool wrap = false);
void add_noise(Signal& s, double t0, double dur, const Noise& noise, uint32_t seed, bool wrap = false);
double envelope_at(const Envelope& e, double t, double dur);

// One-pole filters. With wrap the signal is a loop: a first pass settles the
// filter on the loop's end, so the filtered loop still joins without a step.
void lowpass(Signal& s, double cutoff, bool wrap = false);
void highpass(Signal& s, double cutoff, bool wrap = false);
// A resonant band-pass (peak gain 1) at centre Hz with quality q: a vowel formant.
Signal bandpass(const Signal& s, double centre, double q);
// A short feedback echo for space; wrap keeps a loop seamless.
void echo(Signal& s, double delay, double feedback, double mix, bool wrap = false);
// Fades the first and last seconds in and out (a guard against clicks).
void fade_edges(Signal& s, double seconds);
// Scales the signal so its largest sample is peak (0..1).
void normalise(Signal& s, double peak);
std::vector<int16_t> to_pcm16(const Signal& s);

double note_hz(int midi);
// "A4", "C#5", "Bb3" to a MIDI number; -1 for a rest ("-").
int note_number(const char* name);
