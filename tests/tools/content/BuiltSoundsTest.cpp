// The sound files the build made, decoded as the game decodes them: every file's loudness and true peak in
// its band, music loops that join without a click and differ from each other, effects that a listener
// tells apart, and the game's busiest mix (music, a combo clear and the end-star run, at the volumes the
// sound manager sets) played through the engine on the loopback device, under full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "sound/Loudness.h"
#include "util/Manifest.h"
#include "sound/Music.h"
#include "sound/SoundEffects.h"
#include "sound/SoundFeatures.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/StreamingPlayer.h"
#include "sound/SimpleAudioEngine.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"

namespace {

std::string builtSound(const std::string& name) { return std::string(OBEL_CONTENT_BUNDLE_DIR) + "/" + name; }

std::vector<std::string> manifestNames(const std::string& kind) {
    content::Manifest manifest;
    std::string error;
    EXPECT_TRUE(content::readManifest(std::string(OBEL_SOURCE_DIR) + "/tools/content/manifest.txt", &manifest, &error)) << error;
    std::vector<std::string> names;
    for (const content::Entry* e : manifest.ofKind(kind)) names.push_back(e->name);
    return names;
}

platform::PCM16 decodedSound(const std::string& name) {
    platform::PCM16 pcm;
    std::string error;
    EXPECT_TRUE(platform::decodeAudioFile(builtSound(name), pcm, &error)) << name << ": " << error;
    return pcm;
}

// The end-star run of a won level: one "endstar.mp3" every tick, its pitch rising from 1 to 1.5.
constexpr float kStarTick = 0.03f;
constexpr int kStarTicks = 60;
// The highest pitch the game gives a combo clear.
constexpr float kTopComboPitch = 1.6f;

}  // namespace

TEST(BuiltSounds, EveryFileSitsInItsLoudnessBandUnderTheTruePeakCeiling) {
    const std::vector<std::string> music = manifestNames("music"), effects = manifestNames("sound");
    ASSERT_EQ(music.size(), 8u);
    ASSERT_EQ(effects.size(), 97u);
    // The music's target sits under the quietest effect, so an effect is heard over the music.
    EXPECT_LT(content::kMusicLoudness + content::kMusicLoudnessTolerance, content::kEffectLoudnessLow);
    for (const std::string& name : music) {
        const platform::PCM16 pcm = decodedSound(name);
        const content::Loudness l = content::measureLoudness(pcm, true);
        EXPECT_NEAR(content::soundLoudness(pcm, true), content::kMusicLoudness, content::kMusicLoudnessTolerance) << name;
        EXPECT_LT(l.truePeak, content::kTruePeakCeiling) << name << ": " << content::toDecibels(l.truePeak) << " dBTP";
    }
    for (const std::string& name : effects) {
        const platform::PCM16 pcm = decodedSound(name);
        const double loudness = content::soundLoudness(pcm, false);
        EXPECT_GE(loudness, content::kEffectLoudnessLow) << name;
        EXPECT_LE(loudness, content::kEffectLoudnessHigh) << name;
        const double peak = content::measureLoudness(pcm).truePeak;
        EXPECT_LT(peak, content::kTruePeakCeiling) << name << ": " << content::toDecibels(peak) << " dBTP";
    }
}

TEST(BuiltSounds, MusicLoopsJoinWithoutAClickAndDifferFromEachOther) {
    std::vector<platform::PCM16> loops;
    for (const std::string& name : manifestNames("music")) {
        const platform::PCM16 pcm = decodedSound(name);
        ASSERT_EQ(pcm.channels, 2) << name;
        // The loop's length to a millisecond: no codec padding to leave a gap in the beat at every turn.
        const double loop = content::composeMusic(name).seconds() * pcm.sampleRate;
        ASSERT_NEAR(static_cast<double>(pcm.frames()), loop, 0.001 * pcm.sampleRate) << name;
        // The step from the last sample to the first is no larger than the largest step inside the loop, and
        // the loop carries no offset from silence.
        const std::size_t n = pcm.frames();
        for (int c = 0; c < 2; ++c) {
            int inside = 0;
            double sum = 0;
            for (std::size_t i = 0; i < n; ++i) {
                sum += pcm.samples[i * 2 + c];
                if (i > 0) inside = std::max(inside, std::abs(pcm.samples[i * 2 + c] - pcm.samples[(i - 1) * 2 + c]));
            }
            const int join = std::abs(pcm.samples[c] - pcm.samples[(n - 1) * 2 + c]);
            EXPECT_LE(join, inside) << name << " channel " << c;
            EXPECT_LT(std::abs(sum / n), 0.001 * 32768) << name << " channel " << c << ": a DC offset";
        }
        for (std::size_t k = 0; k < loops.size(); ++k)
            EXPECT_NE(loops[k].samples, pcm.samples) << name << " sounds the same as another music file";
        loops.push_back(pcm);
    }
}

TEST(BuiltSounds, EveryTwoEffectsDifferByAStepAListenerHears) {
    // Each effect's features: length, brightness, noisiness and brightness glide. Two effects closer than
    // one just-noticeable step of every feature would be the same sound to a player.
    constexpr double kNearest = 1.0;
    std::map<std::string, content::SoundFeatures> features;
    for (const std::string& name : manifestNames("sound")) features[name] = content::soundFeatures(decodedSound(name));
    std::multimap<double, std::string> pairs;
    for (auto a = features.begin(); a != features.end(); ++a) {
        for (auto b = std::next(a); b != features.end(); ++b) {
            const double d = content::featureDistance(a->second, b->second);
            EXPECT_GE(d, kNearest) << a->first << " and " << b->first << " sound alike";
            pairs.emplace(d, a->first + " / " + b->first + " (" + content::distinguishingFeature(a->second, b->second) + ")");
        }
    }
    // The nearest pairs, for whoever tunes a patch.
    int shown = 0;
    for (auto it = pairs.begin(); it != pairs.end() && shown < 5; ++it, ++shown)
        std::printf("near effects: %s, %.2f steps\n", it->second.c_str(), it->first);
}

TEST(BuiltSounds, TheBusiestMixStaysUnderFullScale) {
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    MainQueue::setMainThread();
    platform::AudioSession::shared().reset();
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    SoundManager::setSwitchStore(MemorySoundSwitchStore::store());  // both switches on: full volumes
    SoundManager* sound = SoundManager::singleton();
    const int rate = platform::loopbackRate();
    const std::size_t tick = static_cast<std::size_t>(std::lround(kStarTick * rate));
    double loudest = 0;
    for (const std::string& music : manifestNames("music")) {
        SoundManager::soundSink()->playBackgroundMusic(music, true);
        platform::renderLoopback(static_cast<std::size_t>(rate / 2));  // into the loop
        // The last clear of a level is a top combo, and the end-star run starts with it.
        sound->effect("ballclearcombo.mp3", kTopComboPitch);
        sound->effect("happy12.mp3");
        double peak = 0;
        for (int i = 0; i < kStarTicks; ++i) {
            sound->effect("endstar.mp3", 1.0f + 0.5f * static_cast<float>(i) / kStarTicks);
            for (float v : platform::renderLoopback(tick)) peak = std::max(peak, static_cast<double>(std::abs(v)));
        }
        for (float v : platform::renderLoopback(static_cast<std::size_t>(rate))) peak = std::max(peak, static_cast<double>(std::abs(v)));
        EXPECT_LT(peak, 1.0) << music;
        std::printf("busiest mix over %s: peak %.3f\n", music.c_str(), peak);
        loudest = std::max(loudest, peak);
        SoundManager::soundSink()->stopBackgroundMusic();
    }
    EXPECT_GT(loudest, 0.1);  // the mix was heard at all
    SoundManager::end();
    SoundManager::setSwitchStore(nullptr);
    SimpleAudioEngine::end();
}
