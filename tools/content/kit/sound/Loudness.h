// Loudness of a sound as a listener hears it, after EBU R128 / ITU-R BS.1770: K-weighting (a high shelf
// of about +4 dB above 1.7 kHz and a high-pass at 38 Hz), mean square per channel, 400 ms blocks; and the
// true peak, the highest value of the signal between its samples (four times oversampled).
//
//   const content::Loudness l = content::measureLoudness(pcm);              // an effect, silence around it
//   const content::Loudness m = content::measureLoudness(pcm, /*looped=*/true);  // a music loop
//   l.momentaryMax   // LUFS of the loudest 400 ms
//   m.integrated     // LUFS over the whole file, gated at -70 LUFS and 10 LU below the ungated mean
//
// Every figure is in LUFS (dB) except the peaks, which are linear (1.0 is full scale). A sound with no
// block above the absolute gate, or no sound at all, answers `kSilence` for its loudness figures.
// Deterministic: double precision throughout, no state beyond one call.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/AudioCodec.h"

namespace content {

inline constexpr double kSilence = -200.0;

struct Loudness {
    double integrated = kSilence;    // gated, over every 400 ms block (75 % overlap)
    double momentaryMax = kSilence;  // the loudest 400 ms window, in 10 ms steps
    double shortTermMax = kSilence;  // the loudest 3 s window, in 10 ms steps
    double samplePeak = 0;           // largest |sample|
    double truePeak = 0;             // largest |value| of the signal four times oversampled
    double seconds = 0;
};

// Planar or interleaved float samples in [-1, 1]. `looped`: the sound repeats without end (music), so the
// filters start in their steady state and windows wrap around the end; otherwise silence surrounds the
// sound, and a window may reach past its ends (an effect shorter than 400 ms still has a momentary figure).
Loudness measureLoudness(const std::vector<float>& interleaved, int channels, int sampleRate, bool looped = false);
Loudness measureLoudness(const platform::PCM16& pcm, bool looped = false);

// The two K-weighting stages as biquads for a sample rate (b0, b1, b2, a1, a2; a0 is 1), designed from the
// analogue filters so every rate measures alike.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
Biquad kWeightingShelf(int sampleRate);
Biquad kWeightingHighPass(int sampleRate);

// The true peak alone (linear), for a caller that scales a signal under a ceiling.
double truePeak(const std::vector<float>& interleaved, int channels, bool looped = false);

inline double toDecibels(double linear) { return linear > 0 ? 20.0 * std::log10(linear) : kSilence; }

}  // namespace content
