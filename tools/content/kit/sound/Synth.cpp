/*
 * Turns a patch into mono samples by adding layers into one shared buffer and then treating the
 * sum. The render function sizes the buffer from the latest layer end plus the echo's tail, gives
 * each layer its own noise seed, then applies echo, saturation and the closing fade in that order.
 * A layer's oscillators, filter and noise start fresh each time, so layers meet only in the
 * buffer. Glides and envelopes hold no state and are evaluated at the time since the layer's
 * start.
 */
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace content::synth {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kMaxSeconds = 4.0;

// xorshift32: white noise that is the same on every machine.
struct NoiseRandom {
    // Must not be zero: xorshift maps zero to itself, which would leave a constant -1. The layer
    // renderer replaces a zero seed by 1.
    uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;  // [-1, 1)
    }
    double unit() { return (next() + 1.0) * 0.5; }
};

// The correction that takes the step out of a saw or square edge (PolyBLEP), so high notes do not alias
// into a buzz below them.
double blep(double t, double dt) {
    // Phase t and step dt are in cycles. Just before the wrap the result nears +1 and at the wrap
    // it is -1, so a saw that subtracts it passes through 0 on both sides instead of jumping from
    // 1 to -1.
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

struct Oscillator {
    double phase = 0;
    double step(Wave wave, double hz, double rate, double pulseWidth, double phaseOffset) {
        // At most half a cycle a sample, which also keeps the two correction windows at the ends
        // of the cycle from overlapping.
        const double dt = std::min(hz / rate, 0.5);
        // The offset shifts only this reading and is not added to the stored phase, so modulation
        // never makes the pitch drift.
        double p = phase + phaseOffset;
        p -= std::floor(p);
        double v = 0;
        switch (wave) {
            case Wave::Sine: v = std::sin(kTwoPi * p); break;
            case Wave::Triangle: v = 4.0 * std::abs(p - 0.5) - 1.0; break;
            case Wave::Saw: v = 2.0 * p - 1.0 - blep(p, dt); break;
            case Wave::Square: {
                // The phase counted from the falling edge: with a width of 0.25, p = 0.25 gives q
                // = 0. The rising edge at p = 0 and the falling edge at q = 0 take corrections of
                // opposite sign.
                double q = p + 1.0 - pulseWidth;
                q -= std::floor(q);
                v = (p < pulseWidth ? 1.0 : -1.0) + blep(p, dt) - blep(q, dt);
                break;
            }
            default: break;
        }
        phase += dt;
        phase -= std::floor(phase);
        return v;
    }
};

// A state-variable filter (trapezoidal, stays stable while its cut-off moves every sample).
struct StateVariable {
    double ic1 = 0, ic2 = 0;
    double step(Filter type, double x, double cutoff, double q, double rate) {
        // The tangent grows without bound towards half the sample rate, so the cut-off stops at
        // 0.45 of it (19845 Hz at 44100).
        const double g = std::tan(std::numbers::pi * std::clamp(cutoff, 20.0, 0.45 * rate) / rate);
        const double k = 1.0 / std::max(q, 0.1);
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // Both states are updated only after v1 and v2 have been worked out from their old values.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (type) {
            case Filter::LowPass: return v2;
            case Filter::BandPass: return v1 * k;  // unity gain at the centre
            case Filter::HighPass: return x - k * v1 - v2;
            default: return x;
        }
    }
};

void renderLayer(const Layer& l, std::vector<double>& out, int rate, uint32_t seed) {
    NoiseRandom random{seed ? seed : 1u};
    Oscillator main, second, modulator;
    StateVariable filter;
    // The envelope decides how long the layer runs, so a struck sound may outlast or undercut its
    // gate. The loop also stops at the end of the buffer, which cuts layers that pass the time
    // cap.
    const double end = l.env.end(l.length);
    const std::size_t first = static_cast<std::size_t>(std::lround(l.start * rate));
    const std::size_t count = static_cast<std::size_t>(std::lround(end * rate));
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double hz = l.pitch.at(t);
        if (l.vibratoHz > 0) hz *= std::pow(2.0, l.vibratoSemitones * std::sin(kTwoPi * l.vibratoHz * t) / 12.0);
        double v = 0;
        if (l.wave == Wave::Noise) {
            v = random.next();
        } else if (l.wave == Wave::Crackle) {
            // Clicks of random size at `hz` a second on average: rattles, coins, mechanics.
            v = random.unit() < hz / rate ? random.next() * 6.0 : 0.0;
        } else {
            double offset = 0;
            // The index is in radians and the offset in cycles, hence the division by two pi. The
            // modulator's phase is read directly, and its step is called only to advance it.
            if (l.fmRatio > 0) {
                offset = l.fmIndex.at(t) / kTwoPi * std::sin(kTwoPi * modulator.phase);
                modulator.step(Wave::Sine, hz * l.fmRatio, rate, 0.5, 0);
            }
            v = main.step(l.wave, hz, rate, l.pulseWidth, offset);
            // Halving the sum keeps two oscillators within the range of one.
            if (l.detuneCents != 0)
                v = 0.5 * (v + second.step(l.wave, hz * std::pow(2.0, l.detuneCents / 1200.0), rate, l.pulseWidth, offset));
        }
        if (l.filter != Filter::None) v = filter.step(l.filter, v, l.cutoff.at(t), l.q, rate);
        double a = l.env.at(t, l.length) * l.level;
        // The factor swings between 1 - depth and 1, so tremolo only lowers the level: a depth of
        // 0.5 gives 0.5 to 1.
        if (l.tremoloHz > 0) a *= 1.0 - l.tremoloDepth * (0.5 + 0.5 * std::sin(kTwoPi * l.tremoloHz * t));
        out[first + i] += v * a;
    }
}

}  // namespace

// Holds the first value through the delay and the last one after the glide. Halfway from 880 to
// 1760 the result is 880 * 2^0.5, about 1245, not the arithmetic middle 1320.
double Glide::at(double t) const {
    if (t <= delay) return from;
    if (seconds <= 0) return to;
    const double x = std::min((t - delay) / seconds, 1.0);
    if (from <= 0 || to <= 0) return from + (to - from) * x;  // a depth that starts or ends at zero
    return from * std::pow(to / from, x);
}

double Envelope::at(double t, double gate) const {
    if (t < 0) return 0;
    auto held = [&](double u) {
        if (u < attack) return attack > 0 ? u / attack : 1.0;
        // Falls to -60 dB of the way to `sustain` in `decay` seconds, and on.
        return sustain + (1.0 - sustain) * (decay > 0 ? std::exp(-6.9 * (u - attack) / decay) : 0.0);
    };
    if (sustain <= 0) {
        // Struck: the decay runs its course whatever the gate, the last fifth of it tapering to silence.
        const double end = attack + decay;
        if (t >= end) return 0;
        // With a decay of 0.1 s the taper covers the last 0.02 s and stands at one half 0.01 s
        // before the end. The small floor avoids dividing by a zero decay.
        return held(t) * std::min(1.0, (end - t) / (0.2 * std::max(decay, 1e-6)));
    }
    if (t < gate) return held(t);
    if (release <= 0) return 0;
    const double x = (t - gate) / release;
    if (x >= 1) return 0;
    // Release starts from the level reached when the gate closed, even in mid-attack, so there is
    // no jump. Halfway through, an eighth of that level is left.
    return held(gate) * (1 - x) * (1 - x) * (1 - x);
}

// Has to agree with the moment the envelope above reaches zero, since it sets both the layer's
// loop and the buffer's length.
double Envelope::end(double gate) const { return sustain <= 0 ? attack + decay : gate + release; }

Layer tone(Wave wave, double from, double to, double seconds) {
    Layer l;
    l.wave = wave;
    l.pitch = {from, to > 0 ? to : from, seconds, 0};
    return l;
}

Layer noise(Filter filter, double from, double to, double seconds, double resonance) {
    Layer l;
    l.wave = Wave::Noise;
    l.filter = filter;
    l.cutoff = {from, to > 0 ? to : from, seconds, 0};
    l.q = resonance;
    return l;
}

Layer bell(double hz, double ratio, double index, double seconds) {
    Layer l = tone(Wave::Sine, hz);
    // Zero sustain makes the bell struck, so its decay alone sets how long it rings.
    l.gate(seconds).adsr(0.001, seconds, 0, 0.05);
    l.fm(ratio, index, index * 0.1, seconds * 0.8);
    return l;
}

std::vector<float> render(const Patch& patch, int rate, uint32_t seed) {
    double seconds = 0;
    for (const Layer& l : patch.layers) seconds = std::max(seconds, l.start + l.env.end(l.length));
    // The tail lasts until the repeats fall to a thousandth: a feedback of 0.5 takes about 10
    // repeats, or 2 s at 0.2 s each. The 0.95 limit keeps the logarithm away from zero.
    if (patch.echoSeconds > 0 && patch.echoFeedback > 0 && patch.echoMix > 0)
        seconds += patch.echoSeconds * std::log(0.001) / std::log(std::min(patch.echoFeedback, 0.95));
    seconds = std::min(seconds, kMaxSeconds);
    std::vector<double> mix(static_cast<std::size_t>(std::lround(seconds * rate)) + 1, 0.0);
    uint32_t layerSeed = seed * 2654435761u + 12345u;
    for (const Layer& l : patch.layers) {
        // Seeds follow a layer's position, so inserting a layer changes the noise of those after
        // it.
        layerSeed = layerSeed * 1664525u + 1013904223u;
        renderLayer(l, mix, rate, layerSeed);
    }
    if (patch.echoSeconds > 0 && patch.echoMix > 0) {
        // At least one sample, because the loop reads the delay line before writing the current
        // place.
        const std::size_t d = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(patch.echoSeconds * rate)));
        std::vector<double> line(mix.size(), 0.0);
        for (std::size_t i = 0; i < mix.size(); ++i) {
            const double delayed = i >= d ? line[i - d] : 0.0;
            // Stores the dry sample plus earlier repeats, so it must come before the echo is added
            // to the mix. A click of 1 with feedback 0.5 and mix 0.3 repeats at 0.3, 0.15, 0.075.
            line[i] = mix[i] + patch.echoFeedback * delayed;
            mix[i] += patch.echoMix * delayed;
        }
    }
    if (patch.drive > 0) {
        // Dividing by the peak makes the effect independent of the layers' levels and brings the
        // loudest sample to exactly 1 in size. With a drive of 2, half the peak comes out at about
        // 0.79. A silent mix is left alone, avoiding 0/0.
        double peak = 0;
        for (double v : mix) peak = std::max(peak, std::abs(v));
        if (peak > 0)
            for (double& v : mix) v = std::tanh(patch.drive * v / peak) / std::tanh(patch.drive);
    }
    // The last 5 ms fade out, so a cut tail never clicks.
    const std::size_t fade = std::min(mix.size(), static_cast<std::size_t>(rate / 200));
    for (std::size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
    return std::vector<float>(mix.begin(), mix.end());
}

}  // namespace content::synth
