/*
 * Building blocks for synthesised sound, working on buffers of doubles at SYNTH_RATE. Tones and
 * noise are added into an existing buffer under an envelope, then filters, echo, fades and
 * levelling shape it, and to_pcm16 makes the final samples. Where a function takes wrap, the
 * buffer is treated as a loop, so that what runs past its end carries on at its start.
 */
#include "tools/synth_dsp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr double TWO_PI = 6.283185307179586;

// Band-limited step correction for the square and saw edges.
double poly_blep(double t, double dt) {
    // Just after an edge the correction rises from -1 to 0 within one sample's phase; just before
    // the edge it climbs from 0 to 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Expects phase from 0 up to but not including 1, and dt as the phase advance per sample, which
// sets the width of the edge correction.
double oscillator(Wave w, double phase, double dt) {
    switch (w) {
    case Wave::SINE: return std::sin(TWO_PI * phase);
    case Wave::TRIANGLE: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Wave::SAW: return 2.0 * phase - 1.0 - poly_blep(phase, dt);
    case Wave::SQUARE:
    case Wave::PULSE25: {
        double duty = w == Wave::SQUARE ? 0.5 : 0.25;
        double v = phase < duty ? 1.0 : -1.0;
        v += poly_blep(phase, dt);
        // Shifts the phase so that the falling edge lands on 0, where poly_blep expects it: with
        // duty 0.25, phase 0.25 becomes 1.0 and wraps to 0.
        double p2 = phase + (1.0 - duty);
        if (p2 >= 1.0) p2 -= 1.0;
        v -= poly_blep(p2, dt);
        return v - (2.0 * duty - 1.0);   // no DC offset for the narrow pulse
    }
    }
    return 0.0;
}
}   // namespace

int samples_for(double seconds) { return int(seconds * SYNTH_RATE + 0.5); }

Signal silence(double seconds) { return Signal(size_t(samples_for(seconds)), 0.0); }

// Linear attack, flat hold, then an exponential fall to 1/e after each decay time. The release is
// a cosine fade inside dur, not after it, so the sound reaches zero at its end. An attack or
// release of zero skips its division.
double envelope_at(const Envelope& e, double t, double dur) {
    if (t < 0.0 || t >= dur) return 0.0;
    double v;
    if (t < e.attack)
        v = t / e.attack;
    else if (t < e.attack + e.hold)
        v = 1.0;
    else
        v = std::exp(-(t - e.attack - e.hold) / e.decay);
    double left = dur - t;
    if (left < e.release) v *= 0.5 - 0.5 * std::cos(3.141592653589793 * left / e.release);
    return v;
}

// The phase is accumulated sample by sample, so sweeps and vibrato bend the pitch without a jump
// in the wave. Without wrap, samples outside the buffer are dropped.
void add_tone(Signal& s, double t0, double dur, const Tone& tone, bool wrap) {
    int start = samples_for(t0), n = samples_for(dur);
    double phase = 0.0, f = tone.freq;
    // A constant ratio per sample makes the sweep even in pitch: from 400 to 1600 Hz, the halfway
    // point is 800.
    double step = tone.freq_end > 0.0 ? std::pow(tone.freq_end / tone.freq, 1.0 / n) : 1.0;
    for (int i = 0; i < n; i++) {
        double t = double(i) / SYNTH_RATE;
        double fi = f;
        if (tone.vibrato_depth > 0.0) fi *= 1.0 + tone.vibrato_depth * std::sin(TWO_PI * tone.vibrato_hz * t);
        double dt = fi / SYNTH_RATE;
        double v = oscillator(tone.wave, phase, dt) * tone.amp * envelope_at(tone.env, t, dur);
        phase += dt;
        phase -= std::floor(phase);
        f *= step;
        long at = long(start) + i;
        if (wrap) at %= long(s.size());
        if (at >= 0 && at < long(s.size())) s[size_t(at)] += v;
    }
}

// The noise comes from a generator started from the seed, so the same arguments give the same
// samples.
void add_noise(Signal& s, double t0, double dur, const Noise& nz, uint32_t seed, bool wrap) {
    int start = samples_for(t0), n = samples_for(dur);
    uint32_t r = seed * 2654435761u + 12345u;
    double lp = 0.0, lp2 = 0.0, hp_in = 0.0, hp = 0.0;
    double cut = nz.lowpass;
    double cut_step = nz.lowpass_end > 0.0 ? std::pow(nz.lowpass_end / nz.lowpass, 1.0 / n) : 1.0;
    double hp_a = nz.highpass > 0.0 ? 1.0 / (1.0 + TWO_PI * nz.highpass / SYNTH_RATE) : 0.0;
    for (int i = 0; i < n; i++) {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        double white = double(r) / 2147483648.0 - 1.0;
        // Recomputed for each sample because the cutoff may sweep. Two equal stages in a row give
        // a steeper cut than one.
        double a = 1.0 - std::exp(-TWO_PI * cut / SYNTH_RATE);
        lp += a * (white - lp);
        lp2 += a * (lp - lp2);
        double v = lp2;
        if (hp_a > 0.0) {
            hp = hp_a * (hp + v - hp_in);
            hp_in = v;
            v = hp;
        }
        cut *= cut_step;
        double t = double(i) / SYNTH_RATE;
        long at = long(start) + i;
        if (wrap) at %= long(s.size());
        if (at >= 0 && at < long(s.size())) s[size_t(at)] += v * nz.amp * envelope_at(nz.env, t, dur);
    }
}

void lowpass(Signal& s, double cutoff, bool wrap) {
    double a = 1.0 - std::exp(-TWO_PI * cutoff / SYNTH_RATE), y = 0.0;
    // This first pass writes nothing; it only brings y to its value at the end of the loop, so
    // that the start follows on without a click.
    if (wrap)
        for (double v : s) y += a * (v - y);
    for (double& v : s) v = y += a * (v - y);
}

void highpass(Signal& s, double cutoff, bool wrap) {
    double a = 1.0 / (1.0 + TWO_PI * cutoff / SYNTH_RATE), y = 0.0, x0 = 0.0;
    if (wrap)
        for (double v : s) {
            y = a * (y + v - x0);
            x0 = v;
        }
    for (double& v : s) {
        y = a * (y + v - x0);
        x0 = v;
        v = y;
    }
}

// A two-pole filter with unit gain at the centre; a higher q narrows the band. The input is left
// as it is.
Signal bandpass(const Signal& s, double centre, double q) {
    double w = TWO_PI * centre / SYNTH_RATE, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Signal out(s.size(), 0.0);
    for (size_t i = 0; i < s.size(); i++) {
        double y = b0 * s[i] + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values must be shifted before the newer ones are overwritten.
        x2 = x1, x1 = s[i], y2 = y1, y1 = y;
        out[i] = y;
    }
    return out;
}

// The echoes build up in wet, and s stays dry until the last loop, so the feedback never picks up
// mixed output. With wrap, the delay must not exceed the loop's length.
void echo(Signal& s, double delay, double feedback, double mix, bool wrap) {
    size_t d = size_t(samples_for(delay));
    Signal wet(s.size(), 0.0);
    // Two passes over a loop let the echo of its end reach its start.
    int passes = wrap ? 2 : 1;
    for (int pass = 0; pass < passes; pass++)
        for (size_t i = 0; i < s.size(); i++) {
            double prev;
            if (i >= d)
                prev = s[i - d] + wet[i - d] * feedback;
            else if (wrap)
                prev = s[s.size() + i - d] + wet[s.size() + i - d] * feedback;
            else
                prev = 0.0;
            wet[i] = prev;
        }
    for (size_t i = 0; i < s.size(); i++) s[i] += wet[i] * mix;
}

void fade_edges(Signal& s, double seconds) {
    size_t n = size_t(samples_for(seconds));
    // A short signal gets two fades that meet in the middle: 10 samples with a fade of 8 use 5 at
    // each end.
    if (n * 2 > s.size()) n = s.size() / 2;
    for (size_t i = 0; i < n; i++) {
        double g = double(i) / double(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

void normalise(Signal& s, double peak) {
    double m = 0.0;
    for (double v : s) m = std::fmax(m, std::fabs(v));
    // Silence has no peak to scale and stays unchanged.
    if (m > 0.0)
        for (double& v : s) v *= peak / m;
}

std::vector<int16_t> to_pcm16(const Signal& s) {
    std::vector<int16_t> out;
    out.reserve(s.size());
    for (double v : s) {
        double x = std::round(v * 32767.0);
        // Clipping is symmetric, so -32768 is never produced.
        if (x > 32767.0) x = 32767.0;
        if (x < -32767.0) x = -32767.0;
        out.push_back(int16_t(x));
    }
    return out;
}

// Note 69 is 440 Hz and every 12 notes double it, so 81 gives 880.
double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Takes a letter from A to G in either case, an optional # or b, and an octave. A leading '-'
// gives -1 instead of a note.
int note_number(const char* name) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (name[0] == '-') return -1;
    int n = base[(name[0] | 0x20) - 'a'];
    const char* p = name + 1;
    if (*p == '#')
        n++, p++;
    else if (*p == 'b')
        n--, p++;
    // C4 gives 0 + 12 * 5 = 60, and Bb3 gives 11 - 1 + 12 * 4 = 58.
    return n + 12 * (std::atoi(p) + 1);
}
