/*
 * Reduces a sound to a few figures a listener would notice, and measures how far apart two sounds
 * are by them. `soundFeatures` mixes the samples to mono, trims them to the sounding part, takes
 * the spectrum of overlapping frames and averages the frames by energy. `steps` puts the
 * differences between two results on comparable scales; `featureDistance` takes the largest, and
 * `distinguishingFeature` names the one it came from.
 */
#include "sound/SoundFeatures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace content {

namespace {

// Must stay a power of two, as the FFT halves it down to 1. At 44100 Hz a frame lasts about 23 ms
// and a bin is about 43 Hz wide.
constexpr int kSpectrumFrame = 1024;

// An in-place radix-2 FFT of `kSpectrumFrame` points.
void fftInPlace(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    // Puts the input in bit-reversed order, `j` being `i` with its bits mirrored: for 1024 points
    // 1 goes to 512, 2 to 256. Testing `i < j` swaps each pair once; a second swap would undo the
    // first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    // Merges neighbouring transforms of half the length into ones of length `len`, with `wk`
    // stepping round the unit circle.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * wk;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

struct SpectrumFrame {
    double energy = 0, centroid = 0, flatness = 0, pitch = 0;  // pitch: MIDI note of the strongest partial
};

constexpr double kTonal = 0.2;  // flatness under which a sound is heard as a tone with a pitch

}  // namespace

// Empty or silent input returns early with the features as they were constructed.
SoundFeatures soundFeatures(const platform::PCM16& pcm) {
    SoundFeatures f;
    if (pcm.channels <= 0 || pcm.sampleRate <= 0 || pcm.frames() == 0) return f;
    const std::size_t n = pcm.frames();
    std::vector<double> mono(n);
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0;
        for (int c = 0; c < pcm.channels; ++c) s += pcm.samples[i * pcm.channels + c];
        mono[i] = s / pcm.channels / 32768.0;
    }
    // Length: 10 ms frames within 40 dB of the loudest.
    const std::size_t hop = static_cast<std::size_t>(pcm.sampleRate / 100);
    std::vector<double> level;
    for (std::size_t i = 0; i < n; i += hop) {
        double s = 0;
        for (std::size_t j = i; j < std::min(n, i + hop); ++j) s += mono[j] * mono[j];
        level.push_back(s);
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    if (loudest <= 0) return f;
    // The levels are energies, so 40 dB is a ratio of 1e-4. Quiet gaps between the first and last
    // loud frame count as sounding.
    std::size_t first = level.size(), last = 0;
    for (std::size_t i = 0; i < level.size(); ++i)
        if (level[i] >= loudest * 1e-4) first = std::min(first, i), last = i;
    // Counted in whole frames: at 44100 Hz, frames 2 to 31 give 30 * 441 / 44100 = 0.3 s.
    f.seconds = static_cast<double>(last - first + 1) * hop / pcm.sampleRate;

    // Spectra of Hann-windowed frames, half overlapping, over the sounding part.
    const std::size_t from = first * hop, to = std::min(n, (last + 1) * hop);
    std::vector<SpectrumFrame> frames;
    std::vector<std::complex<double>> x(kSpectrumFrame);
    const double binHz = static_cast<double>(pcm.sampleRate) / kSpectrumFrame;
    // Bin 0, the constant offset, is left out, and the top stays below half the sample rate. At
    // 44100 Hz this gives bins 1 to 278.
    const int lowBin = std::max(1, static_cast<int>(50 / binHz)), highBin = std::min(kSpectrumFrame / 2 - 1, static_cast<int>(12000 / binHz));
    for (std::size_t start = from; start < to; start += kSpectrumFrame / 2) {
        for (int i = 0; i < kSpectrumFrame; ++i) {
            const std::size_t at = start + static_cast<std::size_t>(i);
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kSpectrumFrame);
            x[i] = at < n ? mono[at] * w : 0.0;
        }
        fftInPlace(x);
        SpectrumFrame fr;
        double weighted = 0, logSum = 0;
        for (int b = lowBin; b <= highBin; ++b) {
            // The tiny floor keeps the logarithm finite and the energy above zero in a frame of
            // pure silence.
            const double p = std::norm(x[b]) + 1e-18;
            fr.energy += p;
            weighted += p * b * binHz;
            logSum += std::log(p);
        }
        // The strongest partial between 60 Hz and 5 kHz, between bins by a parabola through its neighbours.
        const int pitchLow = std::max(2, static_cast<int>(60 / binHz)), pitchHigh = std::min(kSpectrumFrame / 2 - 2, static_cast<int>(5000 / binHz));
        int peak = pitchLow;
        for (int b = pitchLow; b <= pitchHigh; ++b)
            if (std::norm(x[b]) > std::norm(x[peak])) peak = b;
        const double l = std::log(std::norm(x[peak - 1]) + 1e-18), c = std::log(std::norm(x[peak]) + 1e-18),
                     r = std::log(std::norm(x[peak + 1]) + 1e-18);
        // The shift leans towards the stronger neighbour: logs 1, 3, 2 give 0.5 * -1 / -3, about
        // +0.17 bin. Equal values, as in silence, have no curvature and would divide by zero.
        const double shift = (l - 2 * c + r) < 0 ? 0.5 * (l - r) / (l - 2 * c + r) : 0.0;
        fr.pitch = 69 + 12 * std::log2((peak + shift) * binHz / 440.0);
        const double bins = highBin - lowBin + 1;
        fr.centroid = weighted / fr.energy;
        // Geometric mean over arithmetic mean of the bin powers: near 1 for an even spectrum, near
        // 0 when a few bins hold the energy.
        fr.flatness = std::exp(logSum / bins) / (fr.energy / bins);
        frames.push_back(fr);
    }
    double energy = 0, centroid = 0, flatness = 0;
    // Weighting by energy keeps a long quiet tail from outvoting the loud part.
    for (const SpectrumFrame& fr : frames) energy += fr.energy, centroid += fr.energy * fr.centroid, flatness += fr.energy * fr.flatness;
    if (energy <= 0) return f;
    f.centroidHz = centroid / energy;
    f.flatness = flatness / energy;
    // The glide: brightness of the last third against the first (energy-weighted within each).
    const std::size_t third = std::max<std::size_t>(1, frames.size() / 3);
    auto brightness = [&](std::size_t a, std::size_t b) {
        double e = 0, c = 0;
        for (std::size_t i = a; i < b; ++i) e += frames[i].energy, c += frames[i].energy * frames[i].centroid;
        return e > 0 ? c / e : 0.0;
    };
    const double early = brightness(0, third), late = brightness(frames.size() - third, frames.size());
    // Positive when the sound gets brighter: a centroid that doubles reads +12.
    if (early > 0 && late > 0) f.glideSemitones = 12 * std::log2(late / early);
    auto pitch = [&](std::size_t a, std::size_t b) {
        double e = 0, p = 0;
        for (std::size_t i = a; i < b; ++i) e += frames[i].energy, p += frames[i].energy * frames[i].pitch;
        return e > 0 ? p / e : 0.0;
    };
    f.pitchStart = pitch(0, third);
    f.pitchEnd = pitch(frames.size() - third, frames.size());
    return f;
}

namespace {

// Differences without sign, in units meant to weigh alike: one semitone of brightness or pitch, a
// length ratio of 1.25, 0.1 of flatness, 3 semitones of glide.
struct Steps {
    double brightness, length, noise, glide, pitch;
};
Steps steps(const SoundFeatures& a, const SoundFeatures& b) {
    Steps s{};
    s.brightness = a.centroidHz > 0 && b.centroidHz > 0 ? std::abs(12 * std::log2(a.centroidHz / b.centroidHz)) : 0;
    // The logarithm makes the order of the sounds irrelevant: 0.5 s against 0.4 s is one step
    // either way. A length that is not positive counts as no difference.
    s.length = a.seconds > 0 && b.seconds > 0 ? std::abs(std::log(a.seconds / b.seconds)) / std::log(1.25) : 0;
    s.noise = std::abs(a.flatness - b.flatness) / 0.1;
    s.glide = std::abs(a.glideSemitones - b.glideSemitones) / 3.0;
    // A noise has no pitch to compare: its strongest partial wanders.
    s.pitch = a.flatness < kTonal && b.flatness < kTonal
                  ? std::max(std::abs(a.pitchStart - b.pitchStart), std::abs(a.pitchEnd - b.pitchEnd))
                  : 0.0;
    return s;
}

}  // namespace

double featureDistance(const SoundFeatures& a, const SoundFeatures& b) {
    const Steps s = steps(a, b);
    // The maximum, not a sum: one clear difference sets sounds apart, while several slight ones do
    // not add up.
    return std::max({s.brightness, s.length, s.noise, s.glide, s.pitch});
}

std::string distinguishingFeature(const SoundFeatures& a, const SoundFeatures& b) {
    const Steps s = steps(a, b);
    // Exact comparison works because `m` is one of these same values, computed again from the same
    // input. Ties go to the earlier test, so identical sounds answer "brightness".
    const double m = featureDistance(a, b);
    if (m == s.brightness) return "brightness";
    if (m == s.length) return "length";
    if (m == s.noise) return "noise";
    if (m == s.glide) return "glide";
    return "pitch";
}

}  // namespace content
