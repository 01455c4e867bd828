// The 28 effects, one recipe each. Each is short, starts and ends at silence,
// and is finished to a peak well below full scale, since the game mixes
// effects and music without any volume control of its own.
#include <cmath>

#include "tools/synth.h"

namespace {

// All four values are in seconds, in the order attack, hold, decay, release. A decay of 1e9 in the
// recipes means practically no fall after the hold.
Envelope env(double attack, double hold, double decay, double release) {
    Envelope e;
    e.attack = attack;
    e.hold = hold;
    e.decay = decay;
    e.release = release;
    return e;
}

// An f_end of 0 keeps the pitch steady. Vibrato stays off unless the recipe sets it on the
// returned tone.
Tone tone(Wave w, double f, double f_end, double amp, Envelope e) {
    Tone t;
    t.wave = w;
    t.freq = f;
    t.freq_end = f_end;
    t.amp = amp;
    t.env = e;
    return t;
}

// An lp_end of 0 keeps the low-pass cutoff at lp; any other value sweeps it there over the voice,
// which is how recipes brighten or darken a noise.
Noise noise(double amp, double lp, double lp_end, double hp, Envelope e) {
    Noise n;
    n.amp = amp;
    n.lowpass = lp;
    n.lowpass_end = lp_end;
    n.highpass = hp;
    n.env = e;
    return n;
}

// A bell-like note: a sine with two quieter inharmonic partials.
void bell(Signal& s, double t0, double dur, double f, double amp, double decay) {
    add_tone(s, t0, dur, tone(Wave::SINE, f, 0, amp, env(0.002, 0, decay, 0.02)));
    add_tone(s, t0, dur, tone(Wave::SINE, f * 2.76, 0, amp * 0.3, env(0.002, 0, decay * 0.4, 0.02)));
    // The top partial is left out when it would reach 9000 Hz, which keeps it clear of half the
    // sample rate. A bell at 1318.5 Hz has it at about 7120 Hz; one at 1975.5 Hz would need about
    // 10668 Hz and goes without.
    if (f * 5.4 < 9000)
        add_tone(s, t0, dur, tone(Wave::SINE, f * 5.4, 0, amp * 0.12, env(0.002, 0, decay * 0.2, 0.02)));
}

// A short cry: a buzzing voice whose pitch falls, shaped by three vowel
// formants, with a breathy onset.
Signal cry(double f0, double f1, double dur, const double formants[3]) {
    Signal src = silence(dur);
    // Hold, decay and release scale with dur, so a shorter cry keeps its shape. At 0.34 s the hold
    // and the release are 0.085 s each.
    Tone t = tone(Wave::SAW, f0, f1, 0.5, env(0.012, dur * 0.25, dur * 0.35, dur * 0.25));
    t.vibrato_hz = 11;
    t.vibrato_depth = 0.025;
    add_tone(src, 0, dur, t);
    add_noise(src, 0, dur * 0.4, noise(0.25, 5000, 0, 500, env(0.004, 0, 0.03, 0.04)), 7);
    Signal s = silence(dur);
    const double gain[3] = {1.0, 0.7, 0.3};
    for (int k = 0; k < 3; k++) {
        // Each formant filters the same source and the results are summed. Filtering one after
        // another would leave little, because each band removes what the next one passes.
        Signal band = bandpass(src, formants[k], 6.0);
        for (size_t i = 0; i < s.size(); i++) s[i] += band[i] * gain[k];
    }
    return s;
}

Signal gem_sound() {
    Signal s = silence(0.45);
    // The second bell starts at 0.07 s while the first still rings to 0.18 s, and it ends exactly
    // with the buffer: 0.07 + 0.38 = 0.45.
    bell(s, 0.0, 0.18, 1318.5, 0.5, 0.08);
    bell(s, 0.07, 0.38, 1975.5, 0.5, 0.12);
    return s;
}

Signal heal_sound() {
    Signal s = silence(0.8);
    const double notes[4] = {523.25, 659.25, 783.99, 1046.5};
    // Each note starts 0.08 s after the one before, but all end together at 0.8 s, so they pile up
    // into a chord.
    for (int i = 0; i < 4; i++)
        add_tone(s, 0.08 * i, 0.8 - 0.08 * i, tone(Wave::TRIANGLE, notes[i], 0, 0.35, env(0.01, 0.05, 0.25, 0.1)));
    // The shimmer lies an octave above the last note (2 x 1046.5 Hz) and fades in slowly beneath
    // the arpeggio.
    Tone sh = tone(Wave::SINE, 2093.0, 0, 0.08, env(0.2, 0.1, 0.2, 0.2));
    sh.vibrato_hz = 9;
    sh.vibrato_depth = 0.01;
    add_tone(s, 0.1, 0.7, sh);
    return s;
}

Signal bullet_burst_sound() {
    Signal s = silence(0.36);
    // The chirps start at 1400, 1280 and 1160 Hz and all fall to 260 Hz. The last begins at 0.14 s
    // and ends at 0.34 s, inside the buffer.
    for (int i = 0; i < 3; i++)
        add_tone(s, 0.07 * i, 0.2, tone(Wave::SQUARE, 1400 - 120 * i, 260, 0.3, env(0.002, 0, 0.07, 0.03)));
    lowpass(s, 5000);
    return s;
}

Signal rumble_sound() {
    // Requested on every update of a shake and restarted whenever it has
    // ended, so it holds a steady level and only dips briefly at its ends.
    Signal s = silence(0.6);
    // Attack and hold reach 0.48 s and the closing fade starts at 0.5 s; the huge decay keeps the
    // level flat in between. A normal decay would make the repeated rumble pulse.
    add_noise(s, 0, 0.6, noise(1.0, 180, 0, 25, env(0.03, 0.45, 1e9, 0.1)), 3);
    add_tone(s, 0, 0.6, tone(Wave::SINE, 45, 38, 0.5, env(0.03, 0.45, 1e9, 0.1)));
    return s;
}

Signal attack_sound() {
    Signal s = silence(0.16);
    // The cutoff opens from 1500 to 6000 Hz while the level falls, so the swish grows brighter as
    // it fades.
    add_noise(s, 0, 0.16, noise(0.8, 1500, 6000, 600, env(0.02, 0, 0.05, 0.05)), 4);
    add_tone(s, 0, 0.06, tone(Wave::SQUARE, 600, 1100, 0.12, env(0.002, 0, 0.03, 0.02)));
    return s;
}

Signal orb_arrive_sound() {
    Signal s = silence(0.32);
    Tone t = tone(Wave::SINE, 330, 660, 0.5, env(0.005, 0.1, 0.1, 0.08));
    t.vibrato_hz = 14;
    t.vibrato_depth = 0.02;
    add_tone(s, 0, 0.32, t);
    // An octave above the main tone at both ends of the sweep, but without its vibrato, so the two
    // drift slightly against each other.
    add_tone(s, 0, 0.32, tone(Wave::SINE, 660, 1320, 0.15, env(0.005, 0.05, 0.08, 0.08)));
    return s;
}

Signal latch_sound() {
    Signal s = silence(0.2);
    add_noise(s, 0, 0.03, noise(0.8, 7000, 0, 1500, env(0.001, 0, 0.008, 0.01)), 6);
    // The second tick has its own seed and lower cutoffs, so it does not repeat the first. The
    // ring below starts with it at 0.06 s.
    add_noise(s, 0.06, 0.03, noise(0.8, 6000, 0, 1200, env(0.001, 0, 0.008, 0.01)), 16);
    add_tone(s, 0.06, 0.14, tone(Wave::SINE, 2100, 0, 0.25, env(0.001, 0, 0.03, 0.03)));
    add_tone(s, 0.06, 0.14, tone(Wave::SINE, 3150, 0, 0.1, env(0.001, 0, 0.02, 0.03)));
    return s;
}

Signal block_break_sound() {
    Signal s = silence(0.32);
    add_noise(s, 0, 0.3, noise(1.0, 5000, 600, 120, env(0.002, 0.01, 0.07, 0.05)), 7);
    add_tone(s, 0, 0.12, tone(Wave::SINE, 160, 70, 0.6, env(0.002, 0, 0.04, 0.03)));
    // Two quieter chips follow the main crunch, at 0.09 and 0.16 s, each with its own seed.
    add_noise(s, 0.09, 0.05, noise(0.5, 8000, 0, 2000, env(0.001, 0, 0.01, 0.02)), 77);
    add_noise(s, 0.16, 0.05, noise(0.35, 8000, 0, 2000, env(0.001, 0, 0.01, 0.02)), 78);
    return s;
}

Signal impact_sound() {
    Signal s = silence(0.22);
    // The drop from 140 to 48 Hz carries the weight of the thud; the noise below lasts only 0.05 s
    // and marks the moment of contact.
    add_tone(s, 0, 0.22, tone(Wave::SINE, 140, 48, 0.9, env(0.002, 0.01, 0.06, 0.05)));
    add_noise(s, 0, 0.05, noise(0.5, 1800, 400, 80, env(0.001, 0, 0.015, 0.02)), 8);
    return s;
}

Signal orb_hit_sound() {
    Signal s = silence(0.22);
    bell(s, 0, 0.22, 1760, 0.5, 0.05);
    // The bell at 1760 Hz has no top partial (5.4 x 1760 is over 9000), so this sine, about 1.41
    // times the base, adds the glassy colour.
    add_tone(s, 0, 0.22, tone(Wave::SINE, 2489, 0, 0.25, env(0.001, 0, 0.04, 0.03)));
    return s;
}

Signal explosion_sound() {
    Signal s = silence(0.95);
    add_noise(s, 0, 0.95, noise(1.0, 4000, 150, 30, env(0.003, 0.03, 0.25, 0.2)), 10);
    // The low sine stops at 0.6 s, leaving the darkening noise to carry the tail to 0.95 s.
    add_tone(s, 0, 0.6, tone(Wave::SINE, 90, 35, 0.6, env(0.003, 0.02, 0.15, 0.1)));
    return s;
}

Signal hurt_first_character_sound() {
    const double ah[3] = {750, 1200, 2500};   // "ah", a lower voice
    return cry(260, 165, 0.34, ah);
}

Signal fanfare_sound() {
    Signal s = silence(1.7);
    struct N {
        double t, d;
        int note;
    };
    // Start and length in seconds, then the MIDI note. The last note ends at 1.06 + 0.64 = 1.7 s,
    // the buffer's full length, so a longer one needs a longer buffer.
    const N notes[] = {{0.00, 0.14, 72}, {0.15, 0.14, 72}, {0.30, 0.14, 72}, {0.45, 0.30, 76},
                       {0.76, 0.14, 74}, {0.91, 0.14, 76}, {1.06, 0.64, 79}};
    for (const N& x : notes) {
        Tone t = tone(Wave::SAW, note_hz(x.note), 0, 0.25, env(0.012, x.d * 0.6, 0.3, 0.05));
        // Only the last note, at 0.64 s, is long enough for vibrato; the next longest is 0.30 s.
        if (x.d > 0.5) t.vibrato_hz = 5.5, t.vibrato_depth = 0.006;
        add_tone(s, x.t, x.d, t);
        add_tone(s, x.t, x.d, tone(Wave::SQUARE, note_hz(x.note - 12), 0, 0.12, env(0.012, x.d * 0.6, 0.3, 0.05)));
    }
    // These two notes, E4 and C4, join the last melody note (79, with its octave 67 below, both G)
    // to make the closing C major chord.
    add_tone(s, 1.06, 0.64, tone(Wave::TRIANGLE, note_hz(64), 0, 0.2, env(0.02, 0.3, 0.3, 0.15)));
    add_tone(s, 1.06, 0.64, tone(Wave::TRIANGLE, note_hz(60), 0, 0.2, env(0.02, 0.3, 0.3, 0.15)));
    lowpass(s, 3500);
    echo(s, 0.11, 0.3, 0.25);
    return s;
}

Signal game_over_sound() {
    Signal s = silence(2.6);
    struct N {
        double t, d;
        int note;
    };
    // G4, F4, E flat 4, C4. The last note ends at 2.55 s, just inside the 2.6 s buffer.
    const N notes[] = {{0.0, 0.4, 67}, {0.45, 0.4, 65}, {0.9, 0.4, 63}, {1.35, 1.2, 60}};
    for (const N& x : notes) {
        Tone t = tone(Wave::TRIANGLE, note_hz(x.note), 0, 0.4, env(0.02, 0.1, 0.5, 0.15));
        t.vibrato_hz = 4.5;
        t.vibrato_depth = 0.004;
        add_tone(s, x.t, x.d, t);
        add_tone(s, x.t, x.d, tone(Wave::PULSE25, note_hz(x.note - 12), 0, 0.12, env(0.02, 0.1, 0.4, 0.15)));
    }
    // Doubles the pitch of the last note's pulse (60 - 12 = 48) with a slower attack, so the
    // ending swells.
    add_tone(s, 1.35, 1.2, tone(Wave::SINE, note_hz(48), 0, 0.3, env(0.05, 0.3, 0.5, 0.3)));
    lowpass(s, 2500);
    echo(s, 0.18, 0.35, 0.3);
    return s;
}

Signal boss_cry_sound() {
    Signal src = silence(0.85);
    Tone t = tone(Wave::SAW, 118, 72, 0.5, env(0.08, 0.25, 0.25, 0.2));
    t.vibrato_hz = 23;
    t.vibrato_depth = 0.06;
    add_tone(src, 0, 0.85, t);
    // Half the saw's frequency at both ends (118 to 72 against 59 to 36), so it stays an octave
    // below throughout. It has no vibrato of its own and steadies the growl.
    add_tone(src, 0, 0.85, tone(Wave::SQUARE, 59, 36, 0.25, env(0.08, 0.25, 0.25, 0.2)));
    add_noise(src, 0, 0.85, noise(0.4, 1500, 400, 60, env(0.08, 0.25, 0.25, 0.2)), 14);
    Signal s = silence(0.85);
    const double oh[3] = {420, 800, 2400};   // a roaring "oh"
    const double gain[3] = {1.0, 0.6, 0.2};
    for (int k = 0; k < 3; k++) {
        Signal band = bandpass(src, oh[k], 4.0);
        for (size_t i = 0; i < s.size(); i++) s[i] += band[i] * gain[k];
    }
    // Some of the unfiltered source is added back, because the formant bands alone would lose most
    // of the low rumble near 59 Hz.
    for (size_t i = 0; i < s.size(); i++) s[i] += src[i] * 0.15;
    lowpass(s, 2500);
    return s;
}

Signal pillar_land_sound() {
    Signal s = silence(0.4);
    add_tone(s, 0, 0.4, tone(Wave::SINE, 90, 38, 0.9, env(0.002, 0.02, 0.09, 0.08)));
    add_noise(s, 0, 0.35, noise(0.7, 2500, 300, 100, env(0.002, 0.01, 0.08, 0.08)), 15);
    // The late grit starts at 0.12 s, after the thump has begun to fall, so it is heard as debris
    // and not as part of the landing.
    add_noise(s, 0.12, 0.08, noise(0.3, 5000, 0, 1500, env(0.001, 0, 0.02, 0.03)), 115);
    return s;
}

Signal cursor_sound() {
    Signal s = silence(0.05);
    add_tone(s, 0, 0.05, tone(Wave::SQUARE, 1318.5, 0, 0.3, env(0.002, 0.015, 0.02, 0.015)));
    lowpass(s, 6000);
    return s;
}

Signal pause_sound() {
    Signal s = silence(0.24);
    add_tone(s, 0, 0.1, tone(Wave::SQUARE, 659.25, 0, 0.3, env(0.003, 0.04, 0.05, 0.02)));
    // Starts 0.01 s before the first note ends, so the fades overlap without a gap. 987.77 /
    // 659.25 is close to 1.5, a fifth.
    add_tone(s, 0.09, 0.15, tone(Wave::SQUARE, 987.77, 0, 0.3, env(0.003, 0.04, 0.05, 0.04)));
    lowpass(s, 4000);
    return s;
}

Signal hurt_second_character_sound() {
    const double eh[3] = {600, 1900, 2900};   // "eh", a higher voice
    // Shares cry with the first character's sound; the higher pitch, the other formants and the
    // slightly shorter length tell the two apart.
    return cry(470, 320, 0.3, eh);
}

Signal boss_hit_sound() {
    Signal s = silence(0.2);
    add_noise(s, 0, 0.15, noise(0.9, 6000, 1200, 300, env(0.001, 0.005, 0.04, 0.04)), 19);
    add_tone(s, 0, 0.2, tone(Wave::SQUARE, 260, 120, 0.3, env(0.001, 0.01, 0.05, 0.04)));
    // A steady high sine gives the metallic edge and ends at 0.12 s, before the square knock does
    // at 0.2 s.
    add_tone(s, 0, 0.12, tone(Wave::SINE, 1900, 0, 0.15, env(0.001, 0, 0.03, 0.03)));
    lowpass(s, 7000);
    return s;
}

Signal rise_sound() {
    Signal s = silence(0.6);
    Tone t = tone(Wave::PULSE25, 180, 760, 0.3, env(0.02, 0.4, 0.2, 0.1));
    t.vibrato_hz = 16;
    t.vibrato_depth = 0.03;
    add_tone(s, 0, 0.6, t);
    lowpass(s, 3000);
    return s;
}

Signal drop_away_sound() {
    Signal s = silence(0.6);
    Tone t = tone(Wave::PULSE25, 760, 110, 0.3, env(0.005, 0.2, 0.2, 0.15));
    t.vibrato_hz = 12;
    t.vibrato_depth = 0.02;
    add_tone(s, 0, 0.6, t);
    lowpass(s, 3000);
    return s;
}

Signal warp_sound() {
    Signal s = silence(0.55);
    for (int i = 0; i < 3; i++) {
        // Three copies slightly out of tune, starting at 400, 405.2 and 410.4 Hz with vibrato at
        // 25, 29 and 33 Hz. Their beating against each other makes the shimmer.
        Tone t = tone(Wave::SINE, 400 * (1.0 + 0.013 * i), 1600 * (1.0 + 0.011 * i), 0.25, env(0.03, 0.2, 0.15, 0.15));
        t.vibrato_hz = 25 + 4 * i;
        t.vibrato_depth = 0.04;
        add_tone(s, 0, 0.55, t);
    }
    add_noise(s, 0, 0.55, noise(0.15, 6000, 0, 2500, env(0.05, 0.2, 0.1, 0.15)), 22);
    return s;
}

Signal boss_death_sound() {
    Signal s = silence(2.2);
    // The bursts start at 0, 0.32, 0.64 and 0.96 s with levels 1.0, 0.85, 0.7 and 0.55. Each has
    // its own seed, and the last ends at 2.06 s within the 2.2 s buffer.
    for (int i = 0; i < 4; i++)
        add_noise(s, 0.32 * i, 1.1, noise(1.0 - 0.15 * i, 3500, 160, 30, env(0.003, 0.03, 0.28, 0.25)),
                  230 + uint32_t(i));
    add_tone(s, 0, 2.2, tone(Wave::SAW, 220, 40, 0.18, env(0.01, 0.4, 0.6, 0.4)));
    add_tone(s, 0, 1.4, tone(Wave::SINE, 80, 30, 0.5, env(0.003, 0.2, 0.4, 0.2)));
    lowpass(s, 4000);
    return s;
}

Signal boss_action_sound() {
    Signal s = silence(0.32);
    // The cutoff rises from 600 to 2500 Hz behind a slow attack for the whoosh; the falling sine
    // below supplies the stomp.
    add_noise(s, 0, 0.3, noise(0.8, 600, 2500, 80, env(0.04, 0.05, 0.08, 0.08)), 24);
    add_tone(s, 0.02, 0.28, tone(Wave::SINE, 110, 55, 0.6, env(0.003, 0.03, 0.07, 0.06)));
    return s;
}

Signal warper_hit_sound() {
    Signal s = silence(0.26);
    Signal a = silence(0.26), b = silence(0.26);
    add_tone(a, 0, 0.26, tone(Wave::SINE, 900, 500, 1.0, env(0.001, 0.02, 0.06, 0.05)));
    add_tone(b, 0, 0.26, tone(Wave::SINE, 1370, 1700, 1.0, env(0.001, 0.02, 0.06, 0.05)));
    // Multiplying two sines leaves their sum and difference: 900 and 1370 Hz become 470 and 2270
    // Hz at the start. The envelopes multiply too, so the zap dies away twice as fast as either
    // tone.
    for (size_t i = 0; i < s.size(); i++) s[i] = a[i] * b[i];
    add_noise(s, 0, 0.05, noise(0.4, 8000, 0, 2000, env(0.001, 0, 0.015, 0.02)), 25);
    return s;
}

Signal special_first_character_sound() {
    Signal s = silence(0.75);
    add_noise(s, 0, 0.3, noise(0.8, 2500, 9000, 1500, env(0.05, 0.05, 0.07, 0.1)), 26);
    bell(s, 0.12, 0.63, 2637, 0.35, 0.2);
    // A fifth above the first bell (3951 / 2637 is about 1.5) and quicker to fade. Both start at
    // 0.12 s, under the swish, and end with the buffer.
    bell(s, 0.12, 0.63, 3951, 0.2, 0.15);
    echo(s, 0.09, 0.3, 0.3);
    return s;
}

Signal special_second_character_sound() {
    Signal s = silence(0.85);
    const int chord[3] = {57, 64, 69};
    for (int c : chord) {
        // The chord A3, E4, A4 has no third, and each note slides up exactly one octave. It ends
        // at 0.5 s, overlapping the burst that starts at 0.45 s.
        add_tone(s, 0, 0.5, tone(Wave::SAW, note_hz(c), note_hz(c + 12), 0.2, env(0.1, 0.3, 0.1, 0.08)));
    }
    add_noise(s, 0.45, 0.4, noise(0.9, 5000, 300, 60, env(0.002, 0.02, 0.1, 0.1)), 27);
    add_tone(s, 0.45, 0.4, tone(Wave::SINE, 140, 50, 0.5, env(0.002, 0.02, 0.1, 0.1)));
    lowpass(s, 5000);
    return s;
}

// A sound's recipe: what it is, how it is made and the peak it is finished to.
struct SoundRecipe {
    const char* description;
    Signal (*make)();
    double peak;   // 0 for the music, which its own mix brings to its level
};

// The index is the sound number the game requests, so entries must not be reordered, and the music
// must stay at SYNTH_MUSIC. A missing entry would leave a null make function for make_sound to
// call.
const SoundRecipe RECIPES[SYNTH_SOUND_COUNT] = {
    {"gem: two bright bell notes a fifth apart, E6 then B6", gem_sound, 0.55},
    {"heal: a soft triangle arpeggio rising C5-E5-G5-C6 over a shimmer", heal_sound, 0.6},
    {"bullet burst: three quick laser chirps falling from 1.4 kHz", bullet_burst_sound, 0.5},
    {"rumble: low filtered noise over a 45 Hz throb, held steady", rumble_sound, 0.5},
    {"attack: a swish of band-limited noise with a short rising blip", attack_sound, 0.5},
    {"orb arrive: a sine that bends up an octave and wobbles into place", orb_arrive_sound, 0.5},
    {"latch: a metallic click-clack, two ticks and a small ring", latch_sound, 0.5},
    {"block break: a crunch of falling noise with a low knock and chips", block_break_sound, 0.6},
    {"impact: a dull thud, a pitch-dropping sine with a burst of grit", impact_sound, 0.65},
    {"orb hit: a glassy ping with an inharmonic overtone", orb_hit_sound, 0.45},
    {"explosion: a boom, noise closing from bright to dark over a falling low sine", explosion_sound, 0.75},
    {"hurt, first character: a short low \"ah!\" falling in pitch", hurt_first_character_sound, 0.6},
    {"fanfare: a brassy C major call ending on a held chord", fanfare_sound, 0.65},
    {"game over: a slow falling minor phrase ending on a low C", game_over_sound, 0.6},
    {"boss cry: a growling low roar that swells and bends down", boss_cry_sound, 0.65},
    {"pillar land: a heavy stone thump with rattling grit", pillar_land_sound, 0.7},
    {"cursor: a tiny square blip", cursor_sound, 0.25},
    {"pause: two soft square notes rising a fifth", pause_sound, 0.3},
    {"hurt, second character: a short high \"eh!\" falling in pitch", hurt_second_character_sound, 0.55},
    {"boss hit: a hard knock with a metallic edge", boss_hit_sound, 0.6},
    {"rise: a pulse that sweeps up with a tremolo", rise_sound, 0.4},
    {"drop away: a pulse that sweeps down and fades", drop_away_sound, 0.4},
    {"warp: a shimmering sine chorus bending up and away", warp_sound, 0.5},
    {"boss death: a long rolling explosion over a falling tone", boss_death_sound, 0.75},
    {"boss action: a heavy low whoosh with a stomp", boss_action_sound, 0.6},
    {"warper hit: a ring-modulated zap", warper_hit_sound, 0.55},
    {"special, first character: a sharp blade shing with a ringing tail", special_first_character_sound, 0.65},
    {"special, second character: a rising power chord that bursts", special_second_character_sound, 0.7},
    {"music: a 16-bar loop in A minor at 126 beats a minute", make_music, 0.0},
};

}   // namespace

// Unlike make_sound, a number out of range gives an empty text here, not the music's entry.
const char* sound_description(int n) { return n >= 0 && n < SYNTH_SOUND_COUNT ? RECIPES[n].description : ""; }

Signal make_sound(int n) {
    // Any other number is the music, as the game's last sound.
    const SoundRecipe& recipe = RECIPES[n >= 0 && n < SYNTH_SOUND_COUNT ? n : SYNTH_MUSIC];
    Signal s = recipe.make();
    // The music is returned untouched: fading its edges would put a dip at the point where the
    // loop joins. The exact comparison works because 0.0 is a literal marker in the table, not a
    // computed level.
    if (recipe.peak == 0.0) return s;
    // The order matters: the filter can shift the ends away from zero, so the fade follows it, and
    // both can change the largest sample, so scaling to the peak comes last.
    highpass(s, 25);   // no DC offset
    fade_edges(s, 0.003);
    normalise(s, recipe.peak);
    return s;
}
