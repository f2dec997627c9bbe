// The bundle the build made: sounds decode through the platform codec and play on the loopback device, two
// effects differ in pitch, the movie has pictures and sound, the test bundle holds its four levels, and the
// ball colours share one texture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "BundleData.h"
#include "HeadlessGL.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "play/MapReader.h"
#include "platform/AudioCodec.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/StreamingPlayer.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sound/SimpleAudioEngine.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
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

// The seven ball-colour sheets, plain and "-hd", share one texture member that each names, so a chain of
// any colours draws from one texture: loaded as the game loads them (each sheet with its own image member's
// name, which the archive no longer holds), all 840 roll frames come with that texture, inside it and
// apart from each other.
TEST(BuiltBundle, TheBallColourSheetsShareOneTexture) {
    AutoreleasePool pool;
    auto gl = obeltest::headlessGL();
    ASSERT_TRUE(gl);
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_CONTENT_BUNDLE_DIR);
    const std::string imageAr = resourceArchivePath("image.ar");
    ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(imageAr));
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const std::string suffix : {"", "-hd"}) {
        const int scale = suffix.empty() ? 1 : 2;
        for (int c = 1; c <= 7; ++c) {
            const std::string sheet = "colorpack" + std::to_string(c);
            EXPECT_EQ(ArchiveLoader::singleton()->getData(sheet + suffix + ".png", imageAr)->length(), 0u) << sheet;
            addArchiveFrameName(frames, sheet + suffix + ".plist", sheet + suffix + ".png", imageAr);
        }
        CCTexture2D* shared =
            CCTextureCache::sharedTextureCache()->textureForKey(archiveTextureKey("colorpack" + suffix + ".png", imageAr));
        ASSERT_NE(shared, nullptr) << suffix;
        std::vector<CGRect> rects;
        for (int c = 1; c <= 7; ++c)
            for (int f = 0; f < 120; ++f) {
                const std::string name = std::to_string(c) + "_" + std::to_string(f) + ".png";
                CCSpriteFrame* frame = frames->spriteFrameByName(name);
                ASSERT_NE(frame, nullptr) << name << suffix;
                EXPECT_EQ(frame->texture(), shared) << name << suffix;
                const CGRect r = frame->rectInPixels();
                EXPECT_EQ(r.size.width, 26.0f * scale) << name << suffix;
                EXPECT_EQ(r.size.height, 26.0f * scale) << name << suffix;
                EXPECT_LE(r.origin.x + r.size.width, static_cast<float>(shared->pixelsWide())) << name << suffix;
                EXPECT_LE(r.origin.y + r.size.height, static_cast<float>(shared->pixelsHigh())) << name << suffix;
                rects.push_back(r);
            }
        // Frames are at least the padding apart (a pixel a point), so filtering never reaches a neighbour.
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const CGRect a = rects[i], b = rects[j];
                const bool apart = a.origin.x + a.size.width + scale <= b.origin.x ||
                                   b.origin.x + b.size.width + scale <= a.origin.x ||
                                   a.origin.y + a.size.height + scale <= b.origin.y ||
                                   b.origin.y + b.size.height + scale <= a.origin.y;
                ASSERT_TRUE(apart) << i << " " << j << suffix;
            }
        frames->removeSpriteFrames();
    }
    ArchiveLoader::end();
}
