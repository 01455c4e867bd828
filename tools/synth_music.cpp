// The stage music: 16 bars in A minor at 126 beats a minute, 30.5 seconds.
// At 22,050 Hz a sixteenth note is exactly 2,625 samples, so the loop is a
// whole number of samples; every voice is rendered modulo the loop length,
// so the tails of the last bar sound over the first and the loop is seamless.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/synth.h"

namespace {

constexpr int STEP_SAMPLES = 2625;   // one sixteenth at 126 bpm
constexpr int STEPS_PER_BAR = 16;
constexpr int BARS = 16;
constexpr double STEP = double(STEP_SAMPLES) / SYNTH_RATE;

// Lead melody, one string per bar: note:length-in-sixteenths.
const char* const MELODY[BARS] = {
    "A4:4 C5:2 E5:2 A5:4 G5:2 E5:2",
    "F5:4 E5:2 C5:2 A4:6 C5:2",
    "E5:4 G5:2 E5:2 C5:4 D5:2 E5:2",
    "D5:6 B4:2 G4:6 -:2",
    "A4:2 B4:2 C5:2 E5:2 A5:4 B5:2 C6:2",
    "A5:4 F5:4 C5:4 F5:4",
    "G5:4 D5:2 B4:2 G5:4 A5:2 B5:2",
    "G#5:8 E5:4 B4:4",
    "C6:4 A5:4 F5:4 A5:4",
    "B5:4 G5:4 D5:4 G5:4",
    "E5:2 G5:2 B5:2 E6:2 D6:4 B5:4",
    "C6:6 B5:2 A5:8",
    "A5:2 G5:2 F5:2 E5:2 F5:4 A5:4",
    "G5:2 F5:2 E5:2 D5:2 B4:4 D5:4",
    "E5:4 G#5:4 B5:4 D6:4",
    "E6:8 B5:4 G#5:4",
};

// Chord of each bar as three MIDI notes (root position, octave 3).
const int CHORDS[BARS][3] = {
    {57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59},
    {53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}, {52, 56, 59},
};

double at(int bar, int step) { return (bar * STEPS_PER_BAR + step) * STEP; }

void kick(Signal& s, double t) {
    Tone k;
    k.wave = Wave::SINE;
    k.freq = 130;
    k.freq_end = 42;
    k.amp = 0.7;
    k.env.attack = 0.002;
    k.env.decay = 0.07;
    k.env.release = 0.04;
    add_tone(s, t, 0.2, k, true);
}

void snare(Signal& s, double t, uint32_t seed, double amp) {
    Noise n;
    n.amp = amp;
    n.lowpass = 6000;
    n.highpass = 900;
    n.env.attack = 0.001;
    n.env.decay = 0.05;
    n.env.release = 0.04;
    add_noise(s, t, 0.16, n, seed, true);
    Tone body;
    body.freq = 190;
    body.freq_end = 150;
    body.amp = amp * 0.5;
    body.env.attack = 0.001;
    body.env.decay = 0.04;
    body.env.release = 0.03;
    add_tone(s, t, 0.1, body, true);
}

void hat(Signal& s, double t, uint32_t seed, double len, double amp) {
    Noise n;
    n.amp = amp;
    n.lowpass = 12000;
    n.highpass = 6000;
    n.env.attack = 0.001;
    n.env.decay = len * 0.35;
    n.env.release = len * 0.4;
    add_noise(s, t, len, n, seed, true);
}

// Lead: a saw and a quieter square an octave down, with a late vibrato.
void add_lead_bar(Signal& lead, int bar) {
    int step = 0;
    const char* p = MELODY[bar];
    while (*p) {
        char name[8] = {};
        int k = 0;
        while (*p && *p != ':' && k < 7) name[k++] = *p++;
        int len = std::atoi(++p);
        while (*p && *p != ' ') p++;
        while (*p == ' ') p++;
        int note = note_number(name);
        if (note >= 0) {
            double dur = len * STEP;
            Tone t;
            t.wave = Wave::SAW;
            t.freq = note_hz(note);
            t.amp = 0.16;
            t.vibrato_hz = 5.5;
            t.vibrato_depth = len >= 6 ? 0.006 : 0.0;
            t.env.attack = 0.008;
            t.env.hold = dur * 0.3;
            t.env.decay = 0.35;
            t.env.release = 0.03;
            add_tone(lead, at(bar, step), dur * 0.95, t, true);
            t.wave = Wave::SQUARE;
            t.freq = note_hz(note - 12);
            t.amp = 0.06;
            add_tone(lead, at(bar, step), dur * 0.95, t, true);
        }
        step += len;
    }
}

// Bass: eighth notes on the root, the octave on the off-beats of beat 4.
void add_bass_bar(Signal& s, int bar) {
    int root = CHORDS[bar][0] - 24;
    for (int e = 0; e < 8; e++) {
        int n = (e == 3 || e == 7) ? root + 12 : root;
        Tone b;
        b.wave = Wave::TRIANGLE;
        b.freq = note_hz(n);
        b.amp = 0.45;
        b.env.attack = 0.004;
        b.env.hold = 0.05;
        b.env.decay = 0.12;
        b.env.release = 0.03;
        add_tone(s, at(bar, e * 2), 2 * STEP * 0.9, b, true);
        b.wave = Wave::PULSE25;
        b.amp = 0.07;
        add_tone(s, at(bar, e * 2), 2 * STEP * 0.9, b, true);
    }
}

// Arpeggio: sixteenths over the chord an octave up, soft narrow pulse.
void add_arpeggio_bar(Signal& s, int bar) {
    static const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int i = 0; i < STEPS_PER_BAR; i++) {
        Tone a;
        a.wave = Wave::PULSE25;
        a.freq = note_hz(CHORDS[bar][pattern[i % 8]] + 12);
        a.amp = 0.05;
        a.env.attack = 0.003;
        a.env.decay = 0.05;
        a.env.release = 0.02;
        add_tone(s, at(bar, i), STEP * 0.9, a, true);
    }
}

// Drums: kick on 1 and 3 (and a push before 3), snare on 2 and 4, hats on the
// eighths, a snare fill into the loop's start.
void add_drums_bar(Signal& s, int bar) {
    kick(s, at(bar, 0));
    kick(s, at(bar, 8));
    if (bar % 2 == 1) kick(s, at(bar, 6));
    snare(s, at(bar, 4), 1000u + uint32_t(bar), 0.45);
    snare(s, at(bar, 12), 2000u + uint32_t(bar), 0.45);
    for (int h = 0; h < 8; h++) hat(s, at(bar, h * 2), 3000u + uint32_t(bar * 8 + h), h == 7 ? 0.16 : 0.05, 0.22);
    if (bar == BARS - 1)
        for (int f = 13; f < 16; f++) snare(s, at(bar, f), 4000u + uint32_t(f), 0.3);
}

}   // namespace

Signal make_music() {
    Signal s(size_t(STEP_SAMPLES) * STEPS_PER_BAR * BARS, 0.0);
    Signal lead(s.size(), 0.0);
    // Bar by bar, each voice in turn: the order the samples are summed in.
    for (int bar = 0; bar < BARS; bar++) {
        add_lead_bar(lead, bar);
        add_bass_bar(s, bar);
        add_arpeggio_bar(s, bar);
        add_drums_bar(s, bar);
    }
    lowpass(lead, 3800, true);
    echo(lead, STEP * 3, 0.3, 0.25, true);
    for (size_t i = 0; i < s.size(); i++) s[i] += lead[i];
    highpass(s, 30, true);
    normalise(s, 0.5);
    return s;
}
