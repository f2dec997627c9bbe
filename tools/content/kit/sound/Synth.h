// The kit's small synthesiser: the game's effects are sums of layers, each an oscillator or a noise source
// with an ADSR envelope, a pitch glide, optional FM, vibrato and tremolo, and a resonant filter whose
// cut-off glides; a feedback echo may follow. Everything is computed in double precision from the patch
// and a seed, so the same patch gives the same samples on every run.
//
//   synth::Patch p;
//   p.layers.push_back(synth::tone(synth::Wave::Triangle, 880, 1320, 0.08).gate(0.1).adsr(0.002, 0.12, 0, 0.05));
//   p.layers.push_back(synth::noise(synth::Filter::BandPass, 4000, 1500, 0.06).gain(0.3));
//   std::vector<float> mono = synth::render(p, 44100, /*seed=*/7);
#pragma once

#include <cstdint>
#include <vector>

namespace content::synth {

enum class Wave { Sine, Triangle, Saw, Square, Noise, Crackle };
enum class Filter { None, LowPass, HighPass, BandPass };

// A value that moves from `from` to `to` in `seconds`, starting `delay` seconds into the layer;
// exponentially (equal ratios in equal times), as pitches and cut-offs are heard.
struct Glide {
    double from = 440, to = 440, seconds = 0, delay = 0;
    double at(double t) const;
};

// Attack to full level, decay to `sustain`, held until the gate closes, then released to silence. With no
// sustain the sound is struck: it rings through its decay (to -60 dB) whatever the gate.
struct Envelope {
    double attack = 0.002, decay = 0.1, sustain = 0.0, release = 0.05;
    double at(double t, double gate) const;
    double end(double gate) const;  // when it has fallen silent
};

struct Layer {
    Wave wave = Wave::Sine;
    Glide pitch;          // Hz; for noise the filter alone colours it, for crackle it is the clicks a second
    double start = 0;     // seconds into the effect
    double length = 0.2;  // the gate, seconds
    Envelope env;
    double level = 1;
    double pulseWidth = 0.5;                // square waves
    double fmRatio = 0;                     // a sine modulator at pitch × ratio (0: none)
    Glide fmIndex{0, 0};                    // its depth in radians
    Filter filter = Filter::None;
    Glide cutoff{2000, 2000};
    double q = 0.707;
    double vibratoHz = 0, vibratoSemitones = 0;
    double tremoloHz = 0, tremoloDepth = 0;  // depth 0..1
    double detuneCents = 0;                  // a second oscillator this far above (0: none)

    // Builders, so a patch reads as one line a layer.
    Layer& at(double seconds) { start = seconds; return *this; }
    Layer& gate(double seconds) { length = seconds; return *this; }
    Layer& adsr(double a, double d, double s, double r) { env = {a, d, s, r}; return *this; }
    Layer& gain(double g) { level = g; return *this; }
    Layer& fm(double ratio, double index0, double index1, double seconds) {
        fmRatio = ratio;
        fmIndex = {index0, index1, seconds, 0};
        return *this;
    }
    Layer& filtered(Filter f, double from, double to, double seconds, double resonance = 0.707) {
        filter = f;
        cutoff = {from, to, seconds, 0};
        q = resonance;
        return *this;
    }
    Layer& vibrato(double hz, double semitones) { vibratoHz = hz; vibratoSemitones = semitones; return *this; }
    Layer& tremolo(double hz, double depth) { tremoloHz = hz; tremoloDepth = depth; return *this; }
    Layer& detune(double cents) { detuneCents = cents; return *this; }
    Layer& width(double w) { pulseWidth = w; return *this; }
    Layer& glideDelay(double seconds) { pitch.delay = seconds; return *this; }
};

// An oscillator gliding from `from` to `to` Hz in `seconds`.
Layer tone(Wave wave, double from, double to = 0, double seconds = 0);
// Noise through a filter whose cut-off glides from `from` to `to` Hz in `seconds`.
Layer noise(Filter filter, double from, double to = 0, double seconds = 0, double resonance = 0.707);
// A two-operator FM bell: a sine at `hz` modulated at `ratio` times it, the brightness dying away.
Layer bell(double hz, double ratio, double index, double seconds);

struct Patch {
    std::vector<Layer> layers;
    double echoSeconds = 0, echoFeedback = 0, echoMix = 0;  // a feedback delay after the sum (0: none)
    // Saturation of the sum (0: none): its peaks are rounded off (tanh), so a blast or a knock is as loud
    // with a lower peak, and gains grit. The larger, the harder.
    double drive = 0;
};

// The patch as mono samples, until every layer and the echo have died away (at most 4 s). The last
// milliseconds fade to exact silence.
std::vector<float> render(const Patch& patch, int sampleRate, uint32_t seed);

}  // namespace content::synth
