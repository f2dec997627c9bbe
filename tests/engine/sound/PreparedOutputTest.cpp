// An output opened ahead of the engine (the audio manager's creation on a worker opens the device, the slow
// part, before the main thread makes the engine): the next engine takes it, a second one prepared replaces the
// first and closes it, and one that no engine took is closed when the manager ends or the shared instances are
// torn down, whatever was configured in between. The outputs are silent ones that follow the frames, so each
// output still open mixes one block on every frame step: the blocks of a step count the open outputs.
#include <atomic>
#include <chrono>
#include <thread>

#include "SoundTestSupport.h"
#include "sound/CDAudioManager.h"
#include "sound/CDSoundEngine.h"
#include "support/MainQueue.h"
#include "support/SharedInstances.h"

using namespace soundtest;

namespace {

class PreparedOutputs : public LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::setAudioOutputMode(platform::AudioOutputMode::Silent);
        platform::setAudioFollowsFrames(true);
        platform::setSilentMixObserver([this] { ++blocks; });
    }
    void TearDown() override {
        CDAudioManager::end();
        CDSoundEngine::discardPreparedOutput();
        MainQueue::drain();
        platform::setSilentMixObserver(nullptr);
        platform::setAudioFollowsFrames(false);
        platform::setAudioOutputMode(platform::AudioOutputMode::Loopback);
    }
    // The outputs open now: the blocks one frame step mixes.
    int openOutputs() {
        blocks = 0;
        platform::advanceAudio(1.0 / 60.0);
        return blocks.load();
    }
    // Waits until the creation's worker has opened its output, without finishing the creation (the main
    // thread's part) and without joining the worker here: answers the outputs then open.
    int waitForTheCreationsOutput() {
        int open = 0;
        for (int i = 0; i < 2000 && (open = openOutputs()) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return open;
    }
    std::atomic<int> blocks{0};
};

}  // namespace

TEST_F(PreparedOutputs, ASecondPreparedOutputClosesTheFirst) {
    ASSERT_EQ(openOutputs(), 0);
    CDSoundEngine::prepareOutput();
    EXPECT_EQ(openOutputs(), 1);
    CDSoundEngine::prepareOutput();
    EXPECT_EQ(openOutputs(), 1) << "the first prepared output was left open";
    CDSoundEngine::prepareOutput();
    EXPECT_EQ(openOutputs(), 1);
    CDSoundEngine::discardPreparedOutput();
    EXPECT_EQ(openOutputs(), 0);
    CDSoundEngine::discardPreparedOutput();  // nothing left to discard
    EXPECT_EQ(openOutputs(), 0);
}

// The engine plays on the output prepared for it and opens none of its own; its end closes it. The next
// engine, with nothing prepared, opens its own.
TEST_F(PreparedOutputs, TheNextEngineTakesThePreparedOutput) {
    CDSoundEngine::prepareOutput();
    {
        Ref<CDSoundEngine> engine = Ref<CDSoundEngine>::adopt(new CDSoundEngine());
        engine->init();
        EXPECT_TRUE(engine->functioning());
        EXPECT_EQ(openOutputs(), 1);
        CDSoundEngine::discardPreparedOutput();
        EXPECT_EQ(openOutputs(), 1) << "the output the engine took is the engine's";
    }
    EXPECT_EQ(openOutputs(), 0);
    Ref<CDSoundEngine> engine = Ref<CDSoundEngine>::adopt(new CDSoundEngine());
    engine->init();
    EXPECT_TRUE(engine->functioning());
    EXPECT_EQ(openOutputs(), 1);
}

// A creation whose worker opened the device but whose main-thread half never ran: ending the manager, or the
// teardown of every shared instance, closes that output, with or without a configure in between; nothing is
// made from it afterwards. A creation that does finish after a configure takes the output it prepared.
TEST_F(PreparedOutputs, AnOutputOpenedByAnUnfinishedCreationIsClosedWhenItEnds) {
    enum class End { ManagerEnds, ConfigureThenManagerEnds, SharedInstancesTornDown, ConfigureThenFinish };
    for (const End end : {End::ManagerEnds, End::ConfigureThenManagerEnds, End::SharedInstancesTornDown,
                          End::ConfigureThenFinish}) {
        SCOPED_TRACE(static_cast<int>(end));
        CDAudioManager::initAsynchronously(kAMModeEffectsPlusMusic);
        ASSERT_EQ(waitForTheCreationsOutput(), 1) << "the worker prepared the output";
        ASSERT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialising);
        if (end == End::ConfigureThenManagerEnds || end == End::ConfigureThenFinish)
            CDAudioManager::configure(kAMModeEffectsOnly);
        if (end == End::ConfigureThenFinish) {
            CDAudioManager::waitForAsynchronousInit();
            ASSERT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
            EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kAMModeEffectsOnly);
            EXPECT_EQ(openOutputs(), 1) << "the manager's engine plays on the output its worker prepared";
            CDAudioManager::end();
        } else if (end == End::SharedInstancesTornDown) {
            SharedInstances::resetAll();
        } else {
            CDAudioManager::end();
        }
        EXPECT_EQ(openOutputs(), 0);
        MainQueue::drain();
        EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
        EXPECT_EQ(openOutputs(), 0);
    }
}
