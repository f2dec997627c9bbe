// The kit's sound making, apart from the bundle: the loudness meter against the reference signals of
// loudness metering (known K-weighting coefficients, sines of known level, the two gates, true peak between
// samples), the synthesiser's same-samples-every-run promise, and the music: note data with a chord
// progression, a bass line and a melody per file, rendered through FluidSynth the same twice, as a loop
// whose end runs into its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "sound/Loudness.h"
#include "util/Manifest.h"
#include "sound/Music.h"
#include "sound/SoundEffects.h"
#include "sound/SoundFeatures.h"
#include "sound/Synth.h"

namespace {

// A 997 Hz sine (the meters' reference tone) in both channels at `dbfs` (its peak), `seconds` long.
void appendReferenceSine(std::vector<float>* stereo, double dbfs, double seconds, int rate) {
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    const std::size_t start = stereo->size() / 2, n = static_cast<std::size_t>(std::lround(seconds * rate));
    for (std::size_t i = 0; i < n; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 997.0 * (start + i) / rate));
        stereo->push_back(v);
        stereo->push_back(v);
    }
}

struct LevelCase {
    const char* what;
    std::vector<std::pair<double, double>> parts;  // {dBFS, seconds}
    double integrated;                             // LUFS
};

// The largest step between neighbouring samples of one channel inside a loop, and the step across its join.
struct LoopSteps {
    double inside = 0, join = 0, mean = 0;
};
LoopSteps loopSteps(const std::vector<float>& interleaved, int channels) {
    LoopSteps s;
    const std::size_t n = interleaved.size() / channels;
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += interleaved[i * channels + c];
            if (i > 0)
                s.inside = std::max(s.inside, std::abs(double(interleaved[i * channels + c]) - interleaved[(i - 1) * channels + c]));
        }
        s.join = std::max(s.join, std::abs(double(interleaved[c]) - interleaved[(n - 1) * channels + c]));
        s.mean = std::max(s.mean, std::abs(sum / n));
    }
    return s;
}

}  // namespace

TEST(SoundKitLoudness, KWeightingAt48kHzIsTheStandardsFilter) {
    // The coefficients the standard publishes for 48 kHz; the kit designs them from the analogue filters.
    const content::Biquad shelf = content::kWeightingShelf(48000), highPass = content::kWeightingHighPass(48000);
    EXPECT_NEAR(shelf.b0, 1.53512485958697, 1e-6);
    EXPECT_NEAR(shelf.b1, -2.69169618940638, 1e-6);
    EXPECT_NEAR(shelf.b2, 1.19839281085285, 1e-6);
    EXPECT_NEAR(shelf.a1, -1.69065929318241, 1e-6);
    EXPECT_NEAR(shelf.a2, 0.73248077421585, 1e-6);
    EXPECT_EQ(highPass.b0, 1.0);
    EXPECT_EQ(highPass.b1, -2.0);
    EXPECT_EQ(highPass.b2, 1.0);
    EXPECT_NEAR(highPass.a1, -1.99004745483398, 1e-6);
    EXPECT_NEAR(highPass.a2, 0.99007225036621, 1e-6);
}

TEST(SoundKitLoudness, ReferenceSignalsReadTheirKnownLoudness) {
    // The reference cases of loudness metering (stereo, 48 kHz; the steady ones shortened, which changes
    // nothing for a steady sine).
    const std::vector<LevelCase> cases = {
        {"a steady sine at -23 dBFS", {{-23, 4}}, -23.0},
        {"a steady sine at -33 dBFS", {{-33, 4}}, -33.0},
        {"quiet ends under the relative gate", {{-36, 10}, {-23, 60}, {-36, 10}}, -23.0},
        {"near-silence under the absolute gate", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, -23.0},
        {"three levels averaged by energy", {{-26, 20}, {-20, 20.1}, {-26, 20}}, -23.0},
    };
    for (const LevelCase& c : cases) {
        std::vector<float> stereo;
        for (const auto& [dbfs, seconds] : c.parts) appendReferenceSine(&stereo, dbfs, seconds, 48000);
        const content::Loudness l = content::measureLoudness(stereo, 2, 48000);
        EXPECT_NEAR(l.integrated, c.integrated, 0.1) << c.what;
    }
    // One channel alone is 3 dB quieter than the same sine in both.
    std::vector<float> mono;
    for (int i = 0; i < 48000 * 2; ++i) mono.push_back(static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 997.0 * i / 48000)));
    EXPECT_NEAR(content::measureLoudness(mono, 1, 48000).integrated, -20.0 - 3.01, 0.1);
}

TEST(SoundKitLoudness, AShortSoundIsJudgedByItsLoudest400Ms) {
    // 100 ms of a -20 dBFS sine in both channels and silence around it: the loudest 400 ms window holds a
    // quarter of a -20 LUFS signal's energy, -26.02 LUFS; looped, a window sees it wrap round to the same.
    std::vector<float> burst;
    appendReferenceSine(&burst, -20, 0.1, 48000);
    const content::Loudness alone = content::measureLoudness(burst, 2, 48000);
    EXPECT_NEAR(alone.momentaryMax, -20.0 + 10 * std::log10(0.25), 0.15);
    EXPECT_EQ(alone.integrated, content::kSilence);  // no whole 400 ms block inside the sound
    std::vector<float> padded = burst;
    padded.resize(48000 * 2, 0.0f);  // one second, the burst at its start
    EXPECT_NEAR(content::measureLoudness(padded, 2, 48000, true).momentaryMax, -20.0 + 10 * std::log10(0.25), 0.15);
    // Silence has no loudness.
    EXPECT_EQ(content::measureLoudness(std::vector<float>(4800, 0.0f), 2, 48000).momentaryMax, content::kSilence);
}

TEST(SoundKitLoudness, TruePeakFindsThePeakBetweenSamples) {
    // A sine at a quarter of the sample rate, its samples at 45 degrees: every sample is 0.707 of its peak.
    for (const double amplitude : {0.5, 0.9}) {
        std::vector<float> x;
        for (int i = 0; i < 4800; ++i)
            x.push_back(static_cast<float>(amplitude * std::sin(std::numbers::pi / 2 * i + std::numbers::pi / 4)));
        const content::Loudness l = content::measureLoudness(x, 1, 48000, true);
        EXPECT_NEAR(l.samplePeak, amplitude * std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(content::toDecibels(l.truePeak), content::toDecibels(amplitude), 0.2) << amplitude;
    }
    // A lone sample: the values between it and its silent neighbours stay under it, so its true peak is
    // itself (the sample peak bounds the figure from below).
    std::vector<float> impulse(64, 0.0f);
    impulse[32] = 0.5f;
    EXPECT_LT(content::truePeak(impulse, 1), 0.5);
    EXPECT_GT(content::truePeak(impulse, 1), 0.45);
    EXPECT_EQ(content::measureLoudness(impulse, 1, 48000).truePeak, 0.5);
}

TEST(SoundKitLoudness, SetLoudnessHitsTheTargetOrTheCeiling) {
    std::vector<float> a;
    appendReferenceSine(&a, -30, 1.0, 44100);
    content::setLoudness(a, 2, 44100, false, -18.0, content::kTruePeakCeiling);
    EXPECT_NEAR(content::soundLoudness(a, 2, 44100, false), -18.0, 0.01);
    // A target a sine cannot reach under the ceiling stops at the ceiling.
    std::vector<float> b;
    appendReferenceSine(&b, -30, 1.0, 44100);
    content::setLoudness(b, 2, 44100, false, 0.0, content::kTruePeakCeiling);
    EXPECT_NEAR(content::measureLoudness(b, 2, 44100).truePeak, content::kTruePeakCeiling, 1e-3);
}

TEST(SoundKitSynth, APatchRendersTheSameSamplesEveryTime) {
    const content::EffectDesign d = content::effectDesign("bomb.mp3");  // noise, crackle, filters, drive
    const std::vector<float> a = content::synth::render(d.patch, 44100, 7), b = content::synth::render(d.patch, 44100, 7);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // The seed is the noise's: another seed, other samples of the same length.
    const std::vector<float> c = content::synth::render(d.patch, 44100, 8);
    EXPECT_EQ(c.size(), a.size());
    EXPECT_NE(c, a);
    // The last sample is silence: a cut tail never clicks.
    EXPECT_EQ(a.back(), 0.0f);
}

TEST(SoundKitSynth, EveryEffectOfTheManifestHasADesignOfItsKind) {
    // Names the game plays with their kinds; a name the kit does not know still sounds, as "other".
    const std::vector<std::pair<const char*, const char*>> kinds = {
        {"bulletleave.mp3", "shot"},    {"ballhitball.mp3", "hit"},  {"ballclear.mp3", "pop"},
        {"ballclearcombo.mp3", "clear"}, {"endWarning.mp3", "warning"}, {"levelgold.mp3", "coin"},
        {"menuClick1.mp3", "button"},   {"dage1.mp3", "boss"},       {"biggun.mp3", "cannon"},
        {"no-such-effect.mp3", "other"},
    };
    for (const auto& [name, kind] : kinds) EXPECT_EQ(content::effectKind(name), kind) << name;
    // Every "sound" entry of the manifest has its own design, and the kit designs nothing else.
    content::Manifest manifest;
    std::string error;
    ASSERT_TRUE(content::readManifest(std::string(OBEL_SOURCE_DIR) + "/tools/content/manifest.txt", &manifest, &error)) << error;
    std::set<std::string> listed;
    for (const content::Entry* e : manifest.ofKind("sound")) listed.insert(e->name);
    const std::vector<std::string> designed = content::designedEffects();
    EXPECT_EQ(std::set<std::string>(designed.begin(), designed.end()), listed);
}

TEST(SoundKitMusic, EveryPieceHasChordsBassAndMelodyOfItsOwn) {
    std::set<std::vector<int>> melodies;
    for (const std::string& name : content::composedMusic()) {
        const content::Piece p = content::composeMusic(name);
        std::set<int> melodyKeys, bassKeys;
        std::set<double> chordOnsets;
        for (const content::Note& n : p.notes) {
            // Every note starts inside the loop; one held over its end sounds on over the start, as the
            // render wraps it.
            EXPECT_GE(n.beat, 0) << name;
            EXPECT_LT(n.beat, p.beats()) << name;
            EXPECT_LE(n.beats, 4.0) << name;
            if (n.channel == 0) melodyKeys.insert(n.key);
            if (n.channel == 2) bassKeys.insert(n.key);
            if (n.channel == 1) chordOnsets.insert(n.beat);
        }
        EXPECT_GE(melodyKeys.size(), 5u) << name;  // a tune, not a drone
        EXPECT_GE(bassKeys.size(), 3u) << name;    // the bass follows the chords
        EXPECT_GE(chordOnsets.size(), 8u) << name;
        EXPECT_TRUE(std::all_of(bassKeys.begin(), bassKeys.end(), [&](int k) { return k < *melodyKeys.begin(); }))
            << name << ": the bass sits under the melody";
        std::vector<int> melody;
        for (const content::Note& n : p.notes)
            if (n.channel == 0) melody.push_back(n.key);
        melodies.insert(melody);
    }
    EXPECT_EQ(melodies.size(), content::composedMusic().size()) << "two files share a melody";
}

TEST(SoundKitMusic, RenderIsTheSameTwiceAndItsLoopJoinsWithoutAClick) {
    const content::Piece piece = content::composeMusic("boss_bg.mp3");
    std::vector<float> a, b;
    std::string error;
    ASSERT_TRUE(content::renderLoop(piece, OBEL_SOUND_FONT, content::kMusicSampleRate, &a, &error)) << error;
    ASSERT_TRUE(content::renderLoop(piece, OBEL_SOUND_FONT, content::kMusicSampleRate, &b, &error)) << error;
    EXPECT_EQ(a, b);
    // Exactly the piece's length, as two channels.
    EXPECT_EQ(a.size(), 2 * static_cast<std::size_t>(std::llround(piece.seconds() * content::kMusicSampleRate)));
    const LoopSteps s = loopSteps(a, 2);
    EXPECT_GT(s.inside, 0.0);
    EXPECT_LE(s.join, s.inside);
    EXPECT_LT(s.mean, 1e-5);  // no offset to thump when the music starts or stops
}

TEST(SoundKitMusic, AMissingSoundFontIsAnError) {
    std::vector<float> out;
    std::string error;
    EXPECT_FALSE(content::renderLoop(content::composeMusic("bg1.m4a"), "/nonexistent/none.sf2", 44100, &out, &error));
    EXPECT_NE(error.find("none.sf2"), std::string::npos) << error;
}

TEST(SoundKitFeatures, DistanceCountsTheFeatureThatDiffersMost) {
    content::SoundFeatures a{0.2, 1000, 0.1, 0}, b = a;
    EXPECT_EQ(content::featureDistance(a, b), 0.0);
    b.centroidHz = 1000 * std::pow(2.0, 2 / 12.0);  // two semitones brighter
    EXPECT_NEAR(content::featureDistance(a, b), 2.0, 1e-9);
    EXPECT_EQ(content::distinguishingFeature(a, b), "brightness");
    b = a;
    b.seconds = 0.2 * 1.25 * 1.25;  // two steps longer
    EXPECT_NEAR(content::featureDistance(a, b), 2.0, 1e-9);
    EXPECT_EQ(content::distinguishingFeature(a, b), "length");
    b = a;
    b.glideSemitones = -9;
    EXPECT_NEAR(content::featureDistance(a, b), 3.0, 1e-9);
    EXPECT_EQ(content::distinguishingFeature(a, b), "glide");
}

TEST(SoundKitFeatures, PitchTrackFollowsAToneAndIgnoresNoise) {
    auto render = [](const content::synth::Layer& layer) {
        content::synth::Patch p;
        p.layers.push_back(layer);
        const std::vector<float> mono = content::synth::render(p, 44100, 3);
        return content::toPCM16(mono, 1, 44100);
    };
    using content::synth::Wave;
    const content::SoundFeatures a440 = content::soundFeatures(render(content::synth::tone(Wave::Sine, 440).gate(0.5).adsr(0.01, 0.1, 1, 0.05)));
    EXPECT_NEAR(a440.pitchStart, 69, 0.2);
    EXPECT_NEAR(a440.pitchEnd, 69, 0.2);
    EXPECT_LT(a440.flatness, 0.05);
    // A semitone up is one step away, by its pitch (the brightness moves with it).
    const content::SoundFeatures bFlat = content::soundFeatures(render(content::synth::tone(Wave::Sine, 466.16).gate(0.5).adsr(0.01, 0.1, 1, 0.05)));
    EXPECT_NEAR(content::featureDistance(a440, bFlat), 1.0, 0.1);
    // An octave glide upwards: the track starts low and ends high.
    const content::SoundFeatures glide = content::soundFeatures(render(content::synth::tone(Wave::Sine, 440, 880, 0.6).gate(0.6).adsr(0.01, 0.1, 1, 0.05)));
    EXPECT_LT(glide.pitchStart, 72);
    EXPECT_GT(glide.pitchEnd, 78);
    // White noise: flat, and its wandering peak does not count as a pitch.
    const content::SoundFeatures hiss = content::soundFeatures(render(content::synth::noise(content::synth::Filter::None, 1000).gate(0.5).adsr(0.01, 0.1, 1, 0.05)));
    EXPECT_GT(hiss.flatness, 0.4);
    content::SoundFeatures otherHiss = hiss;
    otherHiss.pitchStart += 12;
    EXPECT_EQ(content::featureDistance(hiss, otherHiss), 0.0);
}
