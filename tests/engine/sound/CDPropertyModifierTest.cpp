/*
 * Checks the curve arithmetic on its own first, then the modifiers that carry a curve's result
 * into a live target. The first two tests need no sound device. The fixture tests reach the engine
 * and the background music through the shared audio manager, which is ended after each test
 * because it outlives a single test body. Progress is fed in by hand: values below 1 move the
 * property along the curve, and 1 lands on the end value and, when asked, stops the target.
 */
#include <AL/al.h>

#include <cmath>

#include "SoundTestSupport.h"
#include "platform/AudioSession.h"
#include "sound/CDAudioManager.h"
#include "sound/CDPropertyModifier.h"

using namespace soundtest;

namespace {
// A new object starts with one reference, and adopt takes that one over without adding another, so
// the object dies with the returned Ref.
Ref<CDFloatInterpolator> interpolator(int type, float s, float e) {
    auto* i = new CDFloatInterpolator();
    i->init(type, s, e);
    return Ref<CDFloatInterpolator>::adopt(i);
}

template <class M>
Ref<M> modifier(NSObject* target, int type, float s, float e) {
    auto* m = new M();
    m->init(target, type, s, e);
    return Ref<M>::adopt(m);
}
}  // namespace

TEST(CDFloatInterpolator, CurveValues) {
    // The expected values are worked out by hand. Smooth step at 0.25 gives 0.0625 × 2.5 =
    // 0.15625. The rising exponential at 0.5 gives 2^−5 − 0.001 = 0.03025 of the range 0.8, so 0.2
    // becomes 0.2242. The falling one has 2^−5 of its range left at the same point.
    struct Case { int type; float s, e, t, expected; } cases[] = {
        {kCDCurveLinear, 1.0f, 0.0f, 0.0f, 1.0f},
        {kCDCurveLinear, 1.0f, 0.0f, 0.25f, 0.75f},
        {kCDCurveLinear, 0.2f, 1.0f, 0.5f, 0.6f},
        {kCDCurveSmoothStep, 0.0f, 1.0f, 0.5f, 0.5f},
        {kCDCurveSmoothStep, 0.0f, 1.0f, 0.25f, 0.15625f},  // t²(3−2t)
        {kCDCurveSmoothStep, 2.0f, 0.0f, 0.75f, 2.0f - 2.0f * 0.84375f},
        {kCDCurveExponential, 0.2f, 1.0f, 0.0f, 0.2f},  // up: stays at the start at t = 0
        {kCDCurveExponential, 0.2f, 1.0f, 0.5f, 0.2f + (0.03125f - 0.001f) * 0.8f},
        {kCDCurveExponential, 1.0f, 0.0f, 0.5f, 0.03125f},  // down: 1 − 2^−5 of the way
        {kCDCurveExponential, 1.0f, 0.0f, 0.0f, 1.0f},
        {kCDCurveExponential, 0.5f, 0.5f, 0.3f, 0.5f},  // equal ends take the down branch
        {7, 0.3f, 0.8f, 0.5f, 0.0f},                     // unknown curve: 0 ...
        {7, 0.3f, 0.8f, 1.0f, 0.8f},                     // ... until the end
        {kCDCurveLinear, 0.3f, 0.8f, 1.0f, 0.8f},
        {kCDCurveSmoothStep, 0.3f, 0.8f, 1.5f, 0.8f},
        {kCDCurveExponential, 0.2f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(interpolator(c.type, c.s, c.e)->interpolate(c.t), c.expected, 1e-6)
            << "type " << c.type << " " << c.s << "→" << c.e << " at " << c.t;
    }
    // The bare rising formula would end at 0.2 + 0.999 × 0.8 = 0.9992, so exact equality shows
    // that progress 1 answers the end value itself.
    EXPECT_EQ(interpolator(kCDCurveExponential, 0.2f, 1.0f)->interpolate(1.0f), 1.0f);  // exactly
    // NaN fails every ordered comparison; the result must still be the end value and not a NaN
    // passed on as a gain.
    EXPECT_EQ(interpolator(kCDCurveLinear, 0.2f, 1.0f)->interpolate(NAN), 1.0f);
}

TEST(CDPropertyModifier, InitKeepsBothValuesAndSettersReachTheInterpolator) {
    Ref<NSObject> target = Ref<NSObject>::adopt(new NSObject());
    auto m = modifier<CDPropertyModifier>(target, kCDCurveLinear, 0.3f, 0.8f);
    EXPECT_FLOAT_EQ(m->startValue(), 0.3f);
    EXPECT_FLOAT_EQ(m->endValue(), 0.8f);
    EXPECT_FALSE(m->stopTargetWhenComplete());
    EXPECT_EQ(target->retainCount(), 2u);  // the modifier keeps its target
    m->setStartValue(0.0f);
    m->setEndValue(1.0f);
    m->setInterpolationType(kCDCurveSmoothStep);
    // Reading through the interpolator shows that the setters changed the values it works with,
    // not a separate copy.
    EXPECT_EQ(m->interpolator()->start(), 0.0f);
    EXPECT_EQ(m->interpolator()->end(), 1.0f);
    EXPECT_EQ(m->interpolationType(), kCDCurveSmoothStep);
    EXPECT_EQ(m->_getTargetProperty(), 0.0f);  // the base class has no property
    m->modify(0.5f);
    EXPECT_TRUE(m->_allowableType() == typeid(NSObject));
    m.reset();
    EXPECT_EQ(target->retainCount(), 1u);
}

class PropertyModifierOnAudio : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::AudioSession::shared().reset();
    }
    void TearDown() override { CDAudioManager::end(); }
};

TEST_F(PropertyModifierOnAudio, LongAudioSourceFaderFadesVolumeAndPausesAtTheEnd) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->playBackgroundMusic(writeTone(dir, "music.wav", 2.0), true);
    CDLongAudioSource* music = am->backgroundMusic();
    auto fader = modifier<CDLongAudioSourceFader>(music, kCDCurveLinear, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    EXPECT_TRUE(fader->_allowableType() == typeid(CDLongAudioSource));
    float last = 1.0f;
    // Step 0 is left out because the volume would still equal 1 and the strict comparison would
    // fail. Step 120 is progress 1, which pauses the music, so it is checked apart.
    for (int step = 1; step < 120; ++step) {
        fader->modify(static_cast<float>(step) / 120.0f);
        EXPECT_LT(music->volume(), last);
        last = music->volume();
        EXPECT_TRUE(music->isPlaying());
    }
    fader->modify(1.0f);
    EXPECT_EQ(music->volume(), 0.0f);
    EXPECT_FALSE(music->isPlaying());  // paused
}

TEST_F(PropertyModifierOnAudio, EngineFaderAndSourceModifiersChangeTheirProperty) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    CDSoundEngine* engine = am->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, writeTone(dir, "fx.wav", 0.5)));
    // The sound loops, so it cannot run out by itself before the fader stops it.
    CDALuint id = engine->playSound(0, 0, 1, 0, 1, true);
    ASSERT_NE(id, CD_PLAY_REFUSED);

    auto engineFader = modifier<CDSoundEngineFader>(engine, kCDCurveLinear, 1.0f, 0.0f);
    engineFader->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    EXPECT_FLOAT_EQ(engineFader->_getTargetProperty(), 0.5f);
    engineFader->setStopTargetWhenComplete(true);
    engineFader->modify(1.0f);
    EXPECT_EQ(engine->masterGain(), 0.0f);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);  // every sound stopped
    // The finished fade left the master gain at 0; the source checks start again from full gain.
    engine->setMasterGain(1.0f);

    Ref<CDSoundSource> source = engine->soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    // Each row pairs a modifier with the getter of the property it should change. Halfway the
    // values are 0.6 for gain, 0 for pan and 1.5 for pitch.
    struct Case { Ref<CDPropertyModifier> m; float (CDSoundSource::*read)() const; float s, e; } cases[] = {
        {modifier<CDSoundSourceFader>(source, kCDCurveLinear, 1.0f, 0.2f), &CDSoundSource::gain, 1.0f, 0.2f},
        {modifier<CDSoundSourcePanner>(source, kCDCurveLinear, -1.0f, 1.0f), &CDSoundSource::pan, -1.0f, 1.0f},
        {modifier<CDSoundSourcePitchBender>(source, kCDCurveLinear, 1.0f, 2.0f), &CDSoundSource::pitch, 1.0f, 2.0f},
    };
    for (auto& c : cases) {
        EXPECT_TRUE(c.m->_allowableType() == typeid(CDSoundSource));
        c.m->modify(0.5f);
        EXPECT_NEAR(((*source).*c.read)(), (c.s + c.e) / 2, 1e-6);
        EXPECT_NEAR(c.m->_getTargetProperty(), (c.s + c.e) / 2, 1e-6);
        // The source has to be playing before the last step, since the previous row's completion
        // stopped it.
        ASSERT_TRUE(source->play());
        c.m->setStopTargetWhenComplete(true);
        c.m->modify(1.0f);
        EXPECT_FLOAT_EQ(((*source).*c.read)(), c.e);
        EXPECT_FALSE(source->isPlaying());
    }
}
