// The bundle the build made: sounds decode through the platform codec and play on the loopback device, two
// effects differ in pitch, the movie has pictures and sound, and the test bundle holds its four levels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "BundleData.h"
#include "app/ArchiveLoader.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "play/MapReader.h"
#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/StreamingPlayer.h"
#include "sound/SimpleAudioEngine.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"
#include "support/NSData.h"

namespace {

std::string bundleFile(const std::string& name) { return std::string(OBEL_CONTENT_BUNDLE_DIR) + "/" + name; }

// The strongest frequency between 100 and 4000 Hz of the first 0.15 s (a DFT on a 2 Hz grid).
double dominantPitch(const platform::PCM16& pcm) {
    const std::size_t n = std::min<std::size_t>(pcm.frames(), static_cast<std::size_t>(pcm.sampleRate * 0.15));
    double best = 0, bestF = 0;
    for (double f = 100; f <= 4000; f += 2) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double s = pcm.samples[i * pcm.channels];
            const double a = 2 * 3.14159265358979323846 * f * i / pcm.sampleRate;
            re += s * std::cos(a);
            im += s * std::sin(a);
        }
        if (re * re + im * im > best) best = re * re + im * im, bestF = f;
    }
    return bestF;
}

}  // namespace

TEST(BuiltBundle, EffectsDecodeWithTheirOwnPitch) {
    platform::PCM16 first, other;
    ASSERT_TRUE(platform::decodeAudioFile(bundleFile("menuClick1.mp3"), first));
    ASSERT_TRUE(platform::decodeAudioFile(bundleFile("ballclear.mp3"), other));
    const double a = dominantPitch(first), b = dominantPitch(other);
    // Effect 0 and effect 10 of the manifest: 220 Hz and ten quarter tones above.
    EXPECT_NEAR(a, content::effectPitch(0), 6);
    EXPECT_NEAR(b, content::effectPitch(10), 8);
    EXPECT_GT(b / a, 1.25);
    // Neighbouring effects still differ by a quarter tone.
    EXPECT_GT(content::effectPitch(1) / content::effectPitch(0), 1.028);
}

TEST(BuiltBundle, AnEffectAndAMusicFilePlayOnTheLoopbackDevice) {
    platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    platform::StreamingPlayer::setDefaultDrive(platform::StreamingPlayer::Drive::Manual);
    MainQueue::setMainThread();
    platform::AudioSession::shared().reset();
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    const CDALuint id = sae->playEffect(bundleFile("ballclear.mp3"));
    EXPECT_NE(id, CD_PLAY_REFUSED);
    EXPECT_NE(id, CD_SOURCE_NONE);
    std::vector<float> out = platform::renderLoopback(4096);
    EXPECT_GT(platform::rmsOfChannel(out, 0, 512), 0.05);
    sae->stopEffect(id);
    platform::renderLoopback(4096);  // the effect has ended
    sae->playBackgroundMusic(bundleFile("bg1.m4a"), true);
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    out = platform::renderLoopback(8192);
    EXPECT_GT(platform::rmsOfChannel(out, 0, 4096), 0.05);
    SimpleAudioEngine::end();
}

TEST(BuiltBundle, TheMovieHasASoundTrack) {
    platform::PCM16 pcm;
    std::string error;
    ASSERT_TRUE(platform::decodeAudioFile(bundleFile("start.mov"), pcm, &error)) << error;
    EXPECT_GT(pcm.frames(), static_cast<std::size_t>(pcm.sampleRate));  // more than a second
}

TEST(BuiltBundle, TheTestBundleHoldsItsFourLevels) {
    AutoreleasePool pool;
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_TEST_BUNDLE_DIR);
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("map.ar")));
    MapDiffcultyReader::endSignleton();
    NewGameModeReader::endSignleton();
    for (int l = 0; l <= 3; ++l) {
        EXPECT_GT(ArchiveLoader::singleton()->getData(levelPathFileName(0, l), resourceArchivePath("map.ar"))->length(), 0u);
        EXPECT_EQ(NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(0, l)->getGuideKind(), 2) << l;
    }
    MapDiffcultyInfo* win = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, 1);
    EXPECT_EQ(win->colorInfo()->color_start1(), 1);
    EXPECT_EQ(win->colorInfo()->color_end1(), 1);
    // The "plain" level 0-3 is the "win" level without its background pictures.
    MapDiffcultyInfo* plain = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(0, 3);
    EXPECT_EQ(plain->colorInfo()->color_end1(), 1);
    for (const char* picture : {"0-3/0-3.jpg", "0-3/0-3-hd.jpg"})
        EXPECT_EQ(ArchiveLoader::singleton()->getData(picture, resourceArchivePath("map.ar"))->length(), 0u) << picture;
    EXPECT_GT(ArchiveLoader::singleton()->getData("0-1/0-1.jpg", resourceArchivePath("map.ar"))->length(), 0u);
    EXPECT_EQ(ArchiveLoader::singleton()->getData(levelPathFileName(0, 4), resourceArchivePath("map.ar"))->length(), 0u);
    ArchiveLoader::end();
    MapDiffcultyReader::endSignleton();
    NewGameModeReader::endSignleton();
}
