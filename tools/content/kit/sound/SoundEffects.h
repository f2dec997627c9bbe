// The game's effects and the loudness every sound file is set to.
//
// Each effect of the manifest has a patch of the kit's synthesiser (`synth::Patch`) written for what it
// tells the player: shots whip, hits knock, pops and clears ring brighter the higher the combo ("happy0"
// to "happy12" climb a major scale), warnings beep without startling, coins chime, explosions and the
// cannon boom. `synthesizeEffect` renders it, sets its loudness inside the effects' band, and keeps its
// true peak under the ceiling.
//
//   const platform::PCM16 pcm = content::synthesizeEffect("ballclear.mp3");
//   content::effectKind("happy3.mp3")   // "happy"
#pragma once

#include <string>
#include <vector>

#include "sound/Synth.h"
#include "platform/AudioCodec.h"

namespace content {

// Levels, in LUFS. An effect is judged by how loud it is while it sounds: its sounding part (from the first
// to the last sample above -60 dBFS, so a codec's padding does not count) played looped, its loudest 400 ms
// (a click thus by its own length). Music is judged by its gated integrated loudness, played looped. Music
// sits below every effect, so an effect is heard over it; the effects' band is narrow, so none startles
// against the others.
inline constexpr double kEffectLoudnessLow = -20.0, kEffectLoudnessHigh = -15.0;
inline constexpr double kMusicLoudness = -22.0, kMusicLoudnessTolerance = 1.0;
// Every file's true peak stays under -1 dBTP (linear), room for the codec's ringing.
inline constexpr double kTruePeakCeiling = 0.891;

inline constexpr int kEffectSampleRate = 44100;
// Every effect file lasts at least this long, its sound followed by silence (a file of a few mp3 frames
// fails the format probe of the decoder).
inline constexpr double kEffectMinimumSeconds = 0.3;

// How loud an effect is meant to be inside the band: ticks and clicks lowest, explosions and fanfares
// highest.
enum class EffectWeight { Soft, Normal, Strong };
double effectLoudness(EffectWeight weight);

struct EffectDesign {
    std::string kind;  // "button", "shot", "hit", "pop", "happy", "warning", "coin", "boss", "cannon", ...
    EffectWeight weight = EffectWeight::Normal;
    synth::Patch patch;
};

// The design of an effect by its file name ("ballclear.mp3"); an unknown name gets a plain soft blip of a
// pitch of its own (kind "other").
EffectDesign effectDesign(const std::string& fileName);
std::string effectKind(const std::string& fileName);
// Every effect name the kit has a design for.
std::vector<std::string> designedEffects();

// Rendered mono at `kEffectSampleRate`, its loudness set and its peak under the ceiling.
platform::PCM16 synthesizeEffect(const std::string& fileName);

// The figure a sound's loudness is judged by (LUFS): an effect's loudest 400 ms of its sounding part
// looped, a music file's integrated loudness looped.
double soundLoudness(const std::vector<float>& samples, int channels, int sampleRate, bool music);
double soundLoudness(const platform::PCM16& pcm, bool music);

// Scales `samples` (interleaved) so that its loudness figure reads `target` LUFS, then lowers it further
// when its true peak would pass `ceiling`. Answers the gain applied.
double setLoudness(std::vector<float>& samples, int channels, int sampleRate, bool music, double target,
                   double ceiling);
// Float samples to 16 bits (rounded, clamped).
platform::PCM16 toPCM16(const std::vector<float>& samples, int channels, int sampleRate);

}  // namespace content
