#include "sound/Loudness.h"

#include <algorithm>
#include <numbers>

namespace content {

namespace {

// The analogue filters behind BS.1770's K-weighting at 48 kHz, so other rates weight alike.
constexpr double kShelfHz = 1681.974450955533, kShelfGainDb = 3.999843853973347, kShelfQ = 0.7071752369554196;
constexpr double kShelfMidExponent = 0.4996667741545416;
constexpr double kHighPassHz = 38.13547087602444, kHighPassQ = 0.5003270373238773;
constexpr double kLoudnessOffset = -0.691;
constexpr double kAbsoluteGate = -70.0, kRelativeGate = -10.0;

struct BiquadState {
    Biquad c;
    double z1 = 0, z2 = 0;  // transposed direct form II
    double step(double x) {
        const double y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }
};

double loudnessOf(double meanSquare) {
    return meanSquare > 0 ? kLoudnessOffset + 10.0 * std::log10(meanSquare) : kSilence;
}

// Per frame, the K-weighted squares summed over the channels (every channel weighs 1 for mono and stereo).
// `extra` frames of silence follow the sound (the filters ring on); a looped sound runs through the filters
// once first so they start as they would on its second turn.
std::vector<double> weightedEnergy(const std::vector<float>& x, int channels, int rate, bool looped, std::size_t extra) {
    const std::size_t n = x.size() / static_cast<std::size_t>(channels);
    std::vector<double> e(n + extra, 0.0);
    for (int c = 0; c < channels; ++c) {
        BiquadState shelf{kWeightingShelf(rate)}, highPass{kWeightingHighPass(rate)};
        if (looped)
            for (std::size_t i = 0; i < n; ++i) highPass.step(shelf.step(x[i * channels + c]));
        for (std::size_t i = 0; i < n + extra; ++i) {
            const double v = highPass.step(shelf.step(i < n ? x[i * channels + c] : 0.0));
            e[i] += v * v;
        }
    }
    return e;
}

// The loudest window of `width` frames, its end moved `hop` frames at a time. A looped sound's windows wrap;
// otherwise a window may start before the sound (silence there) and ends at the latest at the array's end.
double loudestWindow(const std::vector<double>& prefix, std::size_t n, std::size_t width, std::size_t hop, bool looped) {
    if (width == 0 || n == 0) return kSilence;
    const std::size_t total = prefix.size() - 1;
    auto sum = [&](std::size_t from, std::size_t to) { return prefix[to] - prefix[from]; };
    double best = 0;
    if (looped) {
        for (std::size_t start = 0; start < n; start += hop) {
            double s = 0;
            std::size_t left = width, at = start;
            while (left > 0) {  // a window longer than the loop goes round more than once
                const std::size_t run = std::min(left, n - at);
                s += sum(at, at + run);
                left -= run;
                at = (at + run) % n;
            }
            best = std::max(best, s);
        }
    } else {
        for (std::size_t end = std::min(hop, total); ; end = std::min(end + hop, total)) {
            best = std::max(best, sum(end > width ? end - width : 0, end));
            if (end == total) break;
        }
    }
    return loudnessOf(best / static_cast<double>(width));
}

}  // namespace

Biquad kWeightingShelf(int sampleRate) {
    const double k = std::tan(std::numbers::pi * kShelfHz / sampleRate);
    const double vh = std::pow(10.0, kShelfGainDb / 20.0), vb = std::pow(vh, kShelfMidExponent);
    const double a0 = 1.0 + k / kShelfQ + k * k;
    Biquad q;
    q.b0 = (vh + vb * k / kShelfQ + k * k) / a0;
    q.b1 = 2.0 * (k * k - vh) / a0;
    q.b2 = (vh - vb * k / kShelfQ + k * k) / a0;
    q.a1 = 2.0 * (k * k - 1.0) / a0;
    q.a2 = (1.0 - k / kShelfQ + k * k) / a0;
    return q;
}

Biquad kWeightingHighPass(int sampleRate) {
    const double k = std::tan(std::numbers::pi * kHighPassHz / sampleRate);
    const double a0 = 1.0 + k / kHighPassQ + k * k;
    Biquad q;  // the numerator stays 1, -2, 1 as the standard writes it
    q.b0 = 1.0;
    q.b1 = -2.0;
    q.b2 = 1.0;
    q.a1 = 2.0 * (k * k - 1.0) / a0;
    q.a2 = (1.0 - k / kHighPassQ + k * k) / a0;
    return q;
}

double truePeak(const std::vector<float>& x, int channels, bool looped) {
    // Four phases of a windowed-sinc interpolator, 12 taps each, every phase summing to 1.
    constexpr int kPhases = 4, kTaps = 12, kLength = kPhases * kTaps;
    static const std::vector<double> kFilter = [] {
        std::vector<double> h(kLength);
        const double centre = (kLength - 1) / 2.0;
        for (int i = 0; i < kLength; ++i) {
            const double t = (i - centre) / kPhases;
            const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / kLength) +
                             0.08 * std::cos(4 * std::numbers::pi * (i + 0.5) / kLength);  // Blackman
            h[i] = sinc * w;
        }
        for (int p = 0; p < kPhases; ++p) {
            double s = 0;
            for (int k = 0; k < kTaps; ++k) s += h[k * kPhases + p];
            for (int k = 0; k < kTaps; ++k) h[k * kPhases + p] /= s;
        }
        return h;
    }();
    if (channels <= 0) return 0;
    const std::size_t n = x.size() / static_cast<std::size_t>(channels);
    if (n == 0) return 0;
    double peak = 0;
    // One channel at a time, with the kTaps - 1 samples before each output in front: the loop's end (a
    // looped sound) or silence; a sound with silence after it rings kTaps samples past its end.
    const std::size_t head = kTaps - 1, outputs = looped ? n : n + kTaps;
    std::vector<double> line(head + outputs, 0.0);
    for (int c = 0; c < channels; ++c) {
        std::fill(line.begin(), line.end(), 0.0);
        for (std::size_t i = 0; i < n; ++i) line[head + i] = x[i * channels + c];
        if (looped)
            for (std::size_t k = 0; k < head; ++k) line[head - 1 - k] = x[((n - 1 - k % n) % n) * channels + c];
        for (std::size_t m = 0; m < outputs; ++m) {
            const double* at = &line[head + m];  // at[-k] is the sample k before m
            for (int p = 0; p < kPhases; ++p) {
                double y = 0;
                for (int k = 0; k < kTaps; ++k) y += kFilter[k * kPhases + p] * at[-k];
                peak = std::max(peak, std::abs(y));
            }
        }
    }
    return peak;
}

Loudness measureLoudness(const std::vector<float>& x, int channels, int rate, bool looped) {
    Loudness r;
    if (channels <= 0 || rate <= 0) return r;
    const std::size_t n = x.size() / static_cast<std::size_t>(channels);
    r.seconds = static_cast<double>(n) / rate;
    for (float v : x) r.samplePeak = std::max(r.samplePeak, static_cast<double>(std::abs(v)));
    r.truePeak = std::max(r.samplePeak, truePeak(x, channels, looped));
    if (n == 0) return r;

    const std::size_t block = static_cast<std::size_t>(std::lround(0.4 * rate));
    const std::size_t shortTerm = static_cast<std::size_t>(std::lround(3.0 * rate));
    const std::size_t hop = static_cast<std::size_t>(std::lround(0.01 * rate));
    const std::vector<double> e = weightedEnergy(x, channels, rate, looped, looped ? 0 : block);
    std::vector<double> prefix(e.size() + 1, 0.0);
    for (std::size_t i = 0; i < e.size(); ++i) prefix[i + 1] = prefix[i] + e[i];
    r.momentaryMax = loudestWindow(prefix, n, block, hop, looped);
    r.shortTermMax = loudestWindow(prefix, n, shortTerm, hop, looped);

    // Gated blocks of 400 ms every 100 ms: whole blocks inside the sound, or every start of a loop.
    const std::size_t step = static_cast<std::size_t>(std::lround(0.1 * rate));
    std::vector<double> blocks;
    for (std::size_t start = 0; looped ? start < n : start + block <= n; start += step) {
        double s = 0;
        if (looped) {
            std::size_t left = block, at = start;
            while (left > 0) {
                const std::size_t run = std::min(left, n - at);
                s += prefix[at + run] - prefix[at];
                left -= run;
                at = (at + run) % n;
            }
        } else {
            s = prefix[start + block] - prefix[start];
        }
        blocks.push_back(s / static_cast<double>(block));
    }
    double sum = 0;
    int count = 0;
    for (double b : blocks)
        if (loudnessOf(b) > kAbsoluteGate) sum += b, ++count;
    if (count == 0) return r;
    const double relative = loudnessOf(sum / count) + kRelativeGate;
    sum = 0;
    count = 0;
    for (double b : blocks)
        if (loudnessOf(b) > kAbsoluteGate && loudnessOf(b) > relative) sum += b, ++count;
    if (count > 0) r.integrated = loudnessOf(sum / count);
    return r;
}

Loudness measureLoudness(const platform::PCM16& pcm, bool looped) {
    std::vector<float> x(pcm.samples.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(pcm.samples[i] / 32768.0);
    return measureLoudness(x, pcm.channels, pcm.sampleRate, looped);
}

}  // namespace content
