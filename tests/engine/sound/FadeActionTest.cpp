/*
 * Runs whole fades through the action manager, from the static fade calls down to the volume or
 * gain they change. The fixture installs its own manager as the shared one, and time passes only
 * when a test calls update, so frame counts can be checked. The first update starts a fade at
 * progress 0, and later ones move it on until the action finishes and leaves the manager.
 */
#include "SoundTestSupport.h"
#include "actions/CCActionManager.h"
#include "platform/AudioSession.h"
#include "sound/CDAudioManager.h"
#include "sound/CDXPropertyModifierAction.h"

using namespace soundtest;

namespace {
// The lambda that hands out the shared manager captures nothing, so it finds the fixture's manager
// through this pointer.
CCActionManager* gManager = nullptr;

// Fades run in an action manager stepped by hand, one 1/60 s frame at a time.
class FadeActionTest : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::AudioSession::shared().reset();
        manager = Ref<CCActionManager>::adopt(new CCActionManager());
        gManager = manager;
        CCActionManager::setSharedManagerSource([] { return gManager; });
        music = writeTone(dir, "music.wav", 3.0);
    }
    void TearDown() override {
        // Running actions go first, while their targets still exist; the audio manager that owns
        // the music and the engine ends last.
        manager->removeAllActions();
        CCActionManager::setSharedManagerSource(nullptr);
        gManager = nullptr;
        CDAudioManager::end();
    }
    // Steps frames until the target has no more actions (at most `cap`); answers the frames stepped.
    int runOut(NSObject* target, int cap = 1000) {
        int n = 0;
        // The cap keeps a fade that does not finish from hanging the test; the caller then sees
        // the cap as the frame count.
        while (manager->numberOfRunningActionsInTarget(target) > 0 && n < cap) {
            manager->update(1.0f / 60.0f);
            ++n;
        }
        return n;
    }
    Ref<CCActionManager> manager;
    std::string music;
};
}  // namespace

TEST_F(FadeActionTest, LinearMusicFadeOutFallsEachFrameAndPausesAtTheEnd) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->playBackgroundMusic(music, true);
    CDLongAudioSource* bg = am->backgroundMusic();
    CDXPropertyModifierAction::fadeBackgroundMusic(2.0f, 0.0f, kCDCurveLinear, true);
    ASSERT_EQ(manager->numberOfRunningActionsInTarget(bg), 1u);
    manager->update(1.0f / 60.0f);  // the first step is progress 0
    EXPECT_FLOAT_EQ(bg->volume(), 1.0f);
    float last = bg->volume();
    int frames = 0;
    while (manager->numberOfRunningActionsInTarget(bg) > 0 && frames < 1000) {
        manager->update(1.0f / 60.0f);
        ++frames;
        EXPECT_LT(bg->volume(), last);
        last = bg->volume();
    }
    // Two seconds at 60 frames make 120 steps; one more or less allows for rounding in the summed
    // frame times.
    EXPECT_NEAR(frames, 120, 1);
    EXPECT_EQ(bg->volume(), 0.0f);
    EXPECT_FALSE(bg->isPlaying());
}

TEST_F(FadeActionTest, AHandSetVolumeAbandonsTheFade) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->playBackgroundMusic(music, true);
    CDLongAudioSource* bg = am->backgroundMusic();
    CDXPropertyModifierAction::fadeBackgroundMusic(2.0f, 0.0f, kCDCurveLinear, true);
    for (int i = 0; i < 10; ++i) manager->update(1.0f / 60.0f);
    // Ten updates make nine steps of progress, so the fade stands at 1 − 9/120 = 0.925. A volume
    // of 0.7 is not what it wrote, and it must give up without pausing the music.
    bg->setVolume(0.7f);
    manager->update(1.0f / 60.0f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(bg), 0u);
    EXPECT_FLOAT_EQ(bg->volume(), 0.7f);
    EXPECT_TRUE(bg->isPlaying());
}

TEST_F(FadeActionTest, ExponentialEffectsFadeUpStartsAtTheStartAndEndsExactly) {
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    engine->setMasterGain(0.2f);
    CDXPropertyModifierAction::fadeSoundEffects(1.0f, 1.0f, kCDCurveExponential, false);
    manager->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.2f);
    runOut(engine);
    // Exact equality matters here, since the bare exponential would stop slightly short of 1.
    EXPECT_EQ(engine->masterGain(), 1.0f);
}

TEST_F(FadeActionTest, AnEffectFadeStopsItsSource) {
    CDSoundEngine* engine = CDAudioManager::sharedManager()->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, music));
    Ref<CDSoundSource> s = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(s->play());
    CDXPropertyModifierAction::fadeSoundEffect(0.5f, 0.0f, kCDCurveSmoothStep, true, s);
    // Half a second is 30 steps; the starting frame is counted too, which the tolerance takes in.
    EXPECT_NEAR(runOut(s), 30, 1);
    EXPECT_EQ(s->gain(), 0.0f);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(FadeActionTest, ACopiedFadeSharesItsModifier) {
    Ref<NSObject> target = Ref<NSObject>::adopt(new NSObject());
    auto* m = new CDPropertyModifier();
    m->init(target, kCDCurveLinear, 0.0f, 1.0f);
    Ref<CDXPropertyModifierAction> a = CDXPropertyModifierAction::actionWithDuration(1.0f, m);
    // The action holds its own reference, so the modifier outlives this release.
    m->release();
    Ref<CDXPropertyModifierAction> c = Ref<CDXPropertyModifierAction>::adopt(a->copy());
    // The pointers are compared: the copy works on the same modifier, so a change through one
    // action shows in the other.
    EXPECT_EQ(c->modifier(), a->modifier());
    EXPECT_FLOAT_EQ(c->duration(), 1.0f);
}
