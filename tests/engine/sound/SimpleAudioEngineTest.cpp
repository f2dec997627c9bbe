/*
 * Plays effects and music through the SimpleAudioEngine facade and checks the result at three
 * depths: what the facade answers, what the manager, buffer manager and OpenAL report, and how
 * loud the rendered samples are. A file name becomes a buffer id, the buffer is played on a
 * source, and the source's id goes back to the caller as the sound id. Nothing is mixed until a
 * test calls render, so positions and source states stand still between calls. The engine and
 * manager are shared instances, so each test ends them before the next one starts.
 */
#include <AL/al.h>

#include "SoundTestSupport.h"
#include "platform/AudioSession.h"
#include "sound/CDAudioManager.h"
#include "sound/CDUtilities.h"
#include "sound/SimpleAudioEngine.h"
#include "support/CCFileUtils.h"
#include "support/SharedInstances.h"

using namespace soundtest;

namespace {
class SimpleAudioEngineTest : public LoopbackTest {
protected:
    // The base set-up runs first because it picks the loopback device, which must be chosen before
    // sharedEngine opens an output. The session is shared by the whole process and is reset so
    // that no test inherits another's state.
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::AudioSession::shared().reset();
        effect = writeTone(dir, "effect.wav", 0.5);
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        // The resolver is global and outlives the test that set it. Left in place, it would send
        // the next test's names to a folder that has been removed.
        CDUtilities::setPathResolver(nullptr);
    }
    // Two different values mean that no source is playing, so a comparison with just one of them
    // would let the other pass as a sound id.
    static bool isSource(CDALuint id) { return id != CD_PLAY_REFUSED && id != CD_SOURCE_NONE; }
    std::string effect;
};
}  // namespace

TEST_F(SimpleAudioEngineTest, SharedEngineCreatesTheManagerAndEndTearsBothDown) {
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    EXPECT_EQ(SimpleAudioEngine::sharedEngine(), sae);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    EXPECT_FALSE(sae->mute());
    EXPECT_TRUE(sae->enabled());
    EXPECT_TRUE(sae->willPlayBackgroundMusic());
    SimpleAudioEngine::end();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
    EXPECT_EQ(SimpleAudioEngine::bufferManager(), nullptr);
    EXPECT_NE(SimpleAudioEngine::sharedEngine(), nullptr);  // made again on demand
    // The call above has just made a new engine and manager, so this teardown has something to end
    // and must reach the manager without SimpleAudioEngine::end().
    SharedInstances::resetAll();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
}

// Deleting the file between the two plays proves the reuse: a second load would find nothing and
// the play would be refused.
TEST_F(SimpleAudioEngineTest, AnEffectIsLoadedOnceAndPlayedAgainFromItsBuffer) {
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    CDALuint first = sae->playEffect(effect);
    ASSERT_TRUE(isSource(first));
    EXPECT_EQ(SimpleAudioEngine::bufferManager()->loadedCount(), 1u);
    std::vector<float> out = render(4096);
    EXPECT_GT(platform::rmsOfChannel(out, 0, kRamp), 0.15);
    std::filesystem::remove(effect);  // the second play needs only the buffer
    CDALuint second = sae->playEffect(effect, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(isSource(second));
    EXPECT_NE(second, first);  // the next source of group 0
    EXPECT_EQ(SimpleAudioEngine::bufferManager()->loadedCount(), 1u);
    // With false the manager only looks the name up and loads nothing. Ids start at 0, so 0 is a
    // valid buffer and -1 means not loaded.
    EXPECT_EQ(SimpleAudioEngine::bufferManager()->bufferForFile(effect, false), 0);
    // Starts at 1 so that a query that writes nothing fails the check below.
    ALint looping = 1;
    alGetSourcei(second, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_FALSE);  // effects never loop
    sae->stopEffect(second);
    sae->stopEffect(first);
    // These 1024 frames are thrown away, so the silence is measured well after the stops and not
    // across them.
    render(1024);
    out = render(2048);
    EXPECT_LT(platform::rmsOfChannel(out, 0), 0.001);
}

// A failed load must leave no entry under the name. If it did, the last play would find that entry
// and stay refused although the file now exists.
TEST_F(SimpleAudioEngineTest, AMissingEffectIsRefusedAndTriedAgainLater) {
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    std::string later = dir.file("later.wav");
    EXPECT_EQ(sae->playEffect(later), CD_PLAY_REFUSED);
    EXPECT_EQ(SimpleAudioEngine::bufferManager()->loadedCount(), 0u);
    sae->stopEffect(CD_PLAY_REFUSED);  // harmless
    writeTone(dir, "later.wav");
    EXPECT_TRUE(isSource(sae->playEffect(later)));
}

TEST_F(SimpleAudioEngineTest, PreloadAndUnloadEffects) {
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    sae->preloadEffect(effect);
    CDBufferManager* bm = SimpleAudioEngine::bufferManager();
    EXPECT_EQ(bm->bufferForFile(effect, false), 0);
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    EXPECT_TRUE(engine->validateBufferId(0));
    sae->unloadEffect(effect);
    EXPECT_EQ(bm->bufferForFile(effect, false), -1);
    EXPECT_FALSE(engine->validateBufferId(0));
    // Asking for a source loads the file again after the unload, and the lowest free id is handed
    // out once more. Code that keeps a buffer id across an unload may therefore end up with
    // another sound.
    Ref<CDSoundSource> s = sae->soundSourceForFile(effect);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->soundId(), 0);  // the freed id again
    EXPECT_EQ(sae->soundSourceForFile(dir.file("none.wav")), nullptr);
}

// The facade remembers the last value it was given and compares new ones with that, not with the
// manager. After the direct change below, the facade holds true and the manager false, and
// repeating true does not bring them together.
TEST_F(SimpleAudioEngineTest, MuteAndEnabledAreSentOncePerChange) {
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    CDAudioManager* am = CDAudioManager::sharedManager();
    sae->setMute(true);
    EXPECT_TRUE(am->mute());
    am->setMute(false);    // behind the facade's back
    sae->setMute(true);    // unchanged for the facade: nothing is sent
    EXPECT_FALSE(am->mute());
    sae->setEnabled(false);
    EXPECT_FALSE(am->enabled());
    EXPECT_EQ(sae->playEffect(effect), CD_PLAY_REFUSED);
    sae->setEnabled(true);
    EXPECT_TRUE(isSource(sae->playEffect(effect)));
}

TEST_F(SimpleAudioEngineTest, EffectsVolumeIsTheMasterGainAndOnlyTheRestoredGainWhileMuted) {
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    sae->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(sae->effectsVolume(), 0.5f);
    ALfloat listener = 0;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.5f);
    sae->setMute(true);
    sae->setEffectsVolume(0.0f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    // The gain that comes back is the 0.0 set during the mute, not the 0.5 from before it: a
    // volume set while muted replaces the value to restore.
    sae->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    sae->setEffectsVolume(1.0f);
    EXPECT_TRUE(isSource(sae->playEffect(effect)));
    std::vector<float> out = render(4096);
    EXPECT_GT(platform::rmsOfChannel(out, 0, kRamp), 0.15);
}

TEST_F(SimpleAudioEngineTest, BackgroundMusicThroughTheFacade) {
    std::string music = writeTone(dir, "music.wav", 2.0);
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    sae->preloadBackgroundMusic(music);
    EXPECT_FALSE(sae->isBackgroundMusicPlaying());
    sae->playBackgroundMusic(music);
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    // -1 repeats without end and is the default of playBackgroundMusic; passing false, as at the
    // end of this test, gives 0, a single pass.
    EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->numberOfLoops(), -1);
    std::vector<float> out = render(4096);
    EXPECT_GT(platform::rmsOfChannel(out, 0, kRamp), 0.15);
    sae->setBackgroundMusicVolume(0.0f);
    EXPECT_FLOAT_EQ(sae->backgroundMusicVolume(), 0.0f);
    render(1024);
    out = render(2048);
    EXPECT_LT(platform::rmsOfChannel(out, 0), 0.001);
    sae->setBackgroundMusicVolume(1.0f);
    sae->pauseBackgroundMusic();
    EXPECT_FALSE(sae->isBackgroundMusicPlaying());
    sae->resumeBackgroundMusic();
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    sae->rewindBackgroundMusic();
    // No frame is rendered between the rewind and this reading, so the count shows the new
    // position and not playing time since.
    EXPECT_LT(CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer()->framesPlayed(), 10u);
    sae->stopBackgroundMusic();
    EXPECT_FALSE(sae->isBackgroundMusicPlaying());
    sae->playBackgroundMusic(music, false);
    EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->numberOfLoops(), 0);
}

TEST_F(SimpleAudioEngineTest, CompressedEffectsAndMusicPlay) {
    // The fixtures are encoded on the spot, so a build of the codec library without these encoders
    // skips the test instead of failing it.
    if (!platform::hasAudioEncoder("libmp3lame") || !platform::hasAudioEncoder("aac")) GTEST_SKIP();
    std::string mp3 = dir.file("shot.mp3"), m4a = dir.file("bg.m4a");
    ASSERT_TRUE(platform::encodeAudioFile(mp3, platform::makeTone(660, 0.5, 44100, 1)));
    ASSERT_TRUE(platform::encodeAudioFile(m4a, platform::makeTone(220, 1.0, 44100, 2)));
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    EXPECT_TRUE(isSource(sae->playEffect(mp3)));
    sae->playBackgroundMusic(m4a, true);
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    std::vector<float> out = render(8192);
    // Skips 4096 frames instead of the usual ramp, since MP3 and AAC encoders put padding ahead of
    // the first real sample.
    EXPECT_GT(platform::rmsOfChannel(out, 0, 4096), 0.2);  // both at once
}

// A sound id is the bare source id, with nothing to tell one play from the next. A caller who
// keeps an id for long can silence an effect it never started.
TEST_F(SimpleAudioEngineTest, AStaleSoundIdStopsTheEffectThatReusedItsSource) {
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    std::string longer = writeTone(dir, "long.wav", 2.0);
    CDALuint first = sae->playEffect(longer);
    // Together with the first play this makes 32. Nothing is rendered, so none of the two-second
    // tones can end and free its source early.
    for (int i = 1; i < 32; ++i) ASSERT_TRUE(isSource(sae->playEffect(longer)));
    CDALuint reused = sae->playEffect(longer);  // the 33rd takes the first one's source
    EXPECT_EQ(reused, first);
    ALint state = 0;
    alGetSourcei(reused, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    sae->stopEffect(first);
    alGetSourcei(reused, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
}

TEST_F(SimpleAudioEngineTest, FileNamesGoThroughTheResolver) {
    std::string folder = dir.path();
    // The folder is captured by value because the resolver is still installed after this body
    // returns, until TearDown clears it. Names with a slash pass through unchanged.
    CDUtilities::setPathResolver([folder](const std::string& name) {
        return name.find('/') == std::string::npos ? folder + "/" + name : name;
    });
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    EXPECT_TRUE(isSource(sae->playEffect("effect.wav")));
    EXPECT_EQ(SimpleAudioEngine::bufferManager()->bufferForFile("effect.wav", false), 0);  // keyed by the name given
    sae->playBackgroundMusic("effect.wav", false);
    EXPECT_TRUE(sae->isBackgroundMusicPlaying());
    EXPECT_EQ(CDAudioManager::sharedManager()->backgroundMusic()->audioSourceFilePath(), "effect.wav");
}

TEST_F(SimpleAudioEngineTest, BareNamesAreFoundInTheBundleWithoutResolutionVariants) {
    std::string bundle = dir.file("bundle");
    std::filesystem::create_directories(bundle);
    writeTone(dir, "bundle/shot.wav", 0.25);
    writeTone(dir, "bundle/shot-hd.wav", 1.0);  // never chosen for a sound
    CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("shot.wav"), bundle + "/shot.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("absent.wav"), "");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath(effect), effect);  // absolute: as given
    SimpleAudioEngine* sae = SimpleAudioEngine::sharedEngine();
    EXPECT_TRUE(isSource(sae->playEffect("shot.wav")));
    // The length tells which file was loaded: 0.25 s is the plain one, while the -hd one would
    // give 1.0 s.
    EXPECT_NEAR(CDAudioManager::sharedManager()->soundEngine()->bufferDurationInSeconds(0), 0.25f, 1e-4f);
    EXPECT_EQ(sae->playEffect("absent.wav"), CD_PLAY_REFUSED);
}
