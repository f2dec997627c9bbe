// What tells two sounds apart, measured: how long a sound lasts, how bright it is (spectral centroid), how
// noisy (spectral flatness), which way its brightness moves, and its pitch track (the strongest partial of
// each frame, where it starts and where it ends). The kit's effects must differ pairwise in at least one of
// them by a step a listener notices.
//
//   const content::SoundFeatures f = content::soundFeatures(pcm);
//   content::featureDistance(a, b)   // >= 1: a listener tells them apart
#pragma once

#include <string>

#include "platform/AudioCodec.h"

namespace content {

struct SoundFeatures {
    double seconds = 0;        // from the first to the last 10 ms frame within 40 dB of the loudest
    double centroidHz = 0;     // energy-weighted over the sounding frames
    double flatness = 0;       // 0 a pure tone .. 1 white noise, energy-weighted over the frames
    double glideSemitones = 0;  // the centroid of the last third against the first third of the sound
    // The pitch track, as MIDI note numbers (69 is A 440 Hz): the strongest partial between 60 Hz and 5 kHz
    // of each frame, averaged by energy over the first and the last third of the sound.
    double pitchStart = 0, pitchEnd = 0;
};

SoundFeatures soundFeatures(const platform::PCM16& pcm);

// How far apart two sounds are, in units of a just-noticeable step of the feature that differs most:
// one semitone of brightness, a quarter of the length, 0.1 of flatness, three semitones of glide, and,
// between two tones (flatness under 0.2 both), one semitone of the pitch track's start or end.
double featureDistance(const SoundFeatures& a, const SoundFeatures& b);
// The feature that sets the distance ("brightness", "length", "noise", "glide", "pitch").
std::string distinguishingFeature(const SoundFeatures& a, const SoundFeatures& b);

}  // namespace content
