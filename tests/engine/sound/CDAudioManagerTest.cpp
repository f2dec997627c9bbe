/*
 * Exercises the shared audio manager against a loopback device, so that what is heard can be
 * measured as numbers instead of listened to. Time passes only as a test renders frames: the
 * fixture mixes a block, then pumps the music player, and that pump refills the stream and notices
 * its end. The manager, the audio session, the notification center and the main queue are
 * process-wide, so the fixture resets or ends them around each test. The order of calls matters
 * throughout: session flags, the configured mode and observers must be set before the manager is
 * first asked for, since asking creates it.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include <thread>

#include "SoundTestSupport.h"
#include "platform/AudioSession.h"
#include "sound/CDAudioManager.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"

using namespace soundtest;

namespace {
// Counts completion calls, so a test can tell a missing call from a repeated one.
class CompletionListener : public NSObject {
public:
    void musicDone() { ++calls; }
    int calls = 0;
};

// Gives each test a fresh manager on the rendered device and one short music file to play.
class AudioManagerTest : public LoopbackTest {
protected:
    // The base set-up runs first, before anything here uses the temporary directory. Resetting the
    // session brings its call counters back to zero, which the interruption test compares against
    // directly. A retry delay of zero lets the activation retries run without waiting. At 44100
    // Hz, 0.3 s gives 13230 frames.
    void SetUp() override {
        LoopbackTest::SetUp();
        platform::AudioSession::shared().reset();
        CDAudioManager::setSessionRetryDelay(0.0);
        music = writeTone(dir, "music.wav", 0.3);  // 13230 frames
    }
    // Ends the manager before draining, so work still queued finds no creation to finish, and then
    // empties the queue so that none of it runs in the next test. The retry delay is a static
    // setting and would otherwise stay at zero.
    void TearDown() override {
        CDAudioManager::end();
        MainQueue::drain();
        CDAudioManager::setSessionRetryDelay(0.5);
    }
    // Renders `frames` in blocks, pumping the music player between blocks; answers the RMS of the last block.
    double play(CDAudioManager* am, std::size_t frames) {
        double last = 0;
        // Whole blocks are rendered, so the count rounds up: 30000 frames take 15 blocks, which is
        // 30720 frames. Only the last block is measured, so a check made after a long run tells
        // what is heard at its end.
        for (std::size_t done = 0; done < frames; done += 2048) {
            std::vector<float> out = render(2048);
            last = platform::rmsOfChannel(out, 0);
            // There is no player when the music file could not be opened. The pump comes after the
            // block, so it sees the buffers that this block used up.
            if (auto* p = am->backgroundMusic()->audioSourcePlayer()) p->pump();
        }
        return last;
    }
    std::string music;
};
}  // namespace

TEST_F(AudioManagerTest, SharedManagerUsesTheDefaultModeAndAnnouncesItself) {
    int notices = 0;
    NSNotificationCenter* nc = NSNotificationCenter::defaultCenter();
    // Registered before the first request for the manager, because the notice is posted during
    // creation. It stays registered across the second request too, so a count of one also shows
    // that the second request made nothing.
    NSObject* token = nc->addObserverForName(kCDN_AudioManagerInitialised, nullptr, [&](NSNotification*) { ++notices; });
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
    CDAudioManager* am = CDAudioManager::sharedManager();
    EXPECT_EQ(CDAudioManager::sharedManager(), am);
    nc->removeObserver(token);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    EXPECT_EQ(am->mode(), kAMModeEffectsPlusMusicIfNoOtherAudio);
    // The default mode found no other audio playing, so it took the category that goes with
    // playing music.
    EXPECT_EQ(platform::AudioSession::shared().category(), platform::AVAudioSessionCategorySoloAmbient);
    EXPECT_TRUE(am->willPlayBackgroundMusic());
    EXPECT_TRUE(am->soundEngine()->functioning());
    EXPECT_EQ(am->backgroundMusic(), am->audioSourceForChannel(0));
    EXPECT_TRUE(am->audioSourceForChannel(0)->backgroundMusic());
    EXPECT_FALSE(am->audioSourceForChannel(1)->backgroundMusic());
    // There are two channels, 0 for the music and 1 beside it; an index past them answers null.
    EXPECT_EQ(am->audioSourceForChannel(2), nullptr);
}

TEST_F(AudioManagerTest, ModesChooseCategoryAndWhetherMusicPlays) {
    // Rows three and four differ only in the other-audio flag, and it alone flips both the
    // category and the permission to play music. Mode 7 gives the same results as that mode for
    // both values of the flag.
    struct Case { int mode; bool otherAudio; const char* category; bool willPlay; } cases[] = {
        {kAMModeEffectsOnly, false, platform::AVAudioSessionCategoryAmbient, false},
        {kAMModeEffectsPlusMusic, true, platform::AVAudioSessionCategorySoloAmbient, true},
        {kAMModeEffectsPlusMusicIfNoOtherAudio, false, platform::AVAudioSessionCategorySoloAmbient, true},
        {kAMModeEffectsPlusMusicIfNoOtherAudio, true, platform::AVAudioSessionCategoryAmbient, false},
        {kAMModeMediaPlayback, false, platform::AVAudioSessionCategoryPlayback, true},
        {kAMModePlayAndRecord, false, platform::AVAudioSessionCategoryPlayAndRecord, true},
        {7, true, platform::AVAudioSessionCategoryAmbient, false},
        {7, false, platform::AVAudioSessionCategorySoloAmbient, true},
    };
    CDAudioManager* am = CDAudioManager::sharedManager();
    for (const Case& c : cases) {
        // The flag is set before the mode, because setting the mode is what reads it. One manager
        // serves all rows, so each row also checks a change from the mode before it.
        platform::AudioSession::shared().setOtherAudioPlaying(c.otherAudio);
        am->setMode(c.mode);
        EXPECT_EQ(am->audioSessionCategory(), c.category) << c.mode;
        EXPECT_EQ(platform::AudioSession::shared().category(), c.category) << c.mode;
        EXPECT_EQ(am->willPlayBackgroundMusic(), c.willPlay) << c.mode;
    }
}

TEST_F(AudioManagerTest, WithOtherAudioPlayingMusicLoadsButNeverStarts) {
    // Set before the manager exists, since its default mode decides at creation whether music may
    // play.
    platform::AudioSession::shared().setOtherAudioPlaying(true);
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->playBackgroundMusic(music, true);
    // Only the start is withheld: the file is open and has a player, yet nothing is heard, and
    // resuming does not get round the refusal.
    EXPECT_EQ(am->backgroundMusic()->state(), kLAS_Loaded);
    EXPECT_NE(am->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    EXPECT_LT(play(am, 8192), 0.001);
    am->resumeBackgroundMusic();
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, ConfiguredModeIsUsedByTheSharedManager) {
    // The mode has to be configured before the first request, which creates the manager with it.
    CDAudioManager::configure(kAMModeEffectsOnly);
    CDAudioManager* am = CDAudioManager::sharedManager();
    EXPECT_EQ(am->mode(), kAMModeEffectsOnly);
    EXPECT_FALSE(am->willPlayBackgroundMusic());
}

// The worker opens the device; the manager is made and announced on the main thread, at the main queue's
// drain, never on the worker.
TEST_F(AudioManagerTest, AsynchronousInitialisationMakesAndAnnouncesTheManagerOnTheMainThread) {
    // Names this thread as the main one, which the observer below tests for.
    MainQueue::setMainThread();
    std::vector<bool> announcedOnMain;
    NSNotificationCenter* nc = NSNotificationCenter::defaultCenter();
    NSObject* token = nc->addObserverForName(kCDN_AudioManagerInitialised, nullptr,
                                             [&](NSNotification*) { announcedOnMain.push_back(MainQueue::isMainThread()); });
    CDAudioManager::initAsynchronously(kAMModeEffectsPlusMusic);
    CDAudioManager::initAsynchronously(kAMModeEffectsOnly);  // already under way: ignored
    // Each turn drains the queue, because the manager is made inside a drained block, and sleeps
    // only when nothing was queued. The limit of 5000 turns, about five seconds of sleeping, turns
    // a creation that never ends into a failed check instead of a hang.
    for (int i = 0; i < 5000 && CDAudioManager::sharedManagerState() != kAMStateInitialised; ++i) {
        if (MainQueue::drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    nc->removeObserver(token);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    // One comparison checks two things: a single element means one announcement, and its value
    // means the main thread made it.
    EXPECT_EQ(announcedOnMain, std::vector<bool>{true});
    // The mode of the first call holds, so the second call changed nothing.
    EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kAMModeEffectsPlusMusic);
    EXPECT_TRUE(CDAudioManager::sharedManager()->soundEngine()->functioning());
}

// Waiting on the main thread finishes the creation there; the queued finish then finds nothing to do.
TEST_F(AudioManagerTest, WaitingForTheAsynchronousInitialisationFinishesItOnTheMainThread) {
    MainQueue::setMainThread();
    int announced = 0;
    NSNotificationCenter* nc = NSNotificationCenter::defaultCenter();
    NSObject* token = nc->addObserverForName(kCDN_AudioManagerInitialised, nullptr, [&](NSNotification*) { ++announced; });
    CDAudioManager::initAsynchronously(kAMModeEffectsPlusMusic);
    CDAudioManager::waitForAsynchronousInit();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    EXPECT_EQ(announced, 1);
    // Runs the finish that the worker posted while the observer is still registered, so a second
    // announcement would be counted.
    MainQueue::drain();
    nc->removeObserver(token);
    EXPECT_EQ(announced, 1);
}

// A worker that waits for the asynchronous creation only waits: the manager is made, counted and announced on
// the main thread at its queue's next drain, never on the waiting worker.
TEST_F(AudioManagerTest, AWorkerWaitingForTheAsynchronousInitialisationLeavesTheCreationToTheMainThread) {
    MainQueue::setMainThread();
    std::vector<bool> announcedOnMain;
    NSNotificationCenter* nc = NSNotificationCenter::defaultCenter();
    NSObject* token = nc->addObserverForName(kCDN_AudioManagerInitialised, nullptr,
                                             [&](NSNotification*) { announcedOnMain.push_back(MainQueue::isMainThread()); });
    CDAudioManager::initAsynchronously(kAMModeEffectsOnly);
    int stateAfterTheWorkersWait = -1;
    // The thread is joined at once, so its write to the plain int is complete before the check
    // reads it. The main thread is blocked in the join and cannot drain meanwhile, which is why
    // the state is still initialising when the wait returns.
    std::thread([&] {
        CDAudioManager::waitForAsynchronousInit();
        stateAfterTheWorkersWait = CDAudioManager::sharedManagerState();
    }).join();
    EXPECT_EQ(stateAfterTheWorkersWait, kAMStateInitialising);
    EXPECT_TRUE(announcedOnMain.empty());
    EXPECT_GE(MainQueue::drain(), 1u);  // the finish the worker posted
    nc->removeObserver(token);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateInitialised);
    EXPECT_EQ(announcedOnMain, std::vector<bool>{true});
    EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kAMModeEffectsOnly);
}

// Ended before the main thread took the device: nothing is made later, and the next manager opens its own.
TEST_F(AudioManagerTest, AnInitialisationEndedBeforeItFinishedMakesNothing) {
    MainQueue::setMainThread();
    CDAudioManager::initAsynchronously(kAMModeEffectsPlusMusic);
    // The worker may or may not have posted its finish by now. The drain that follows runs it if
    // it is there, and the state must stay uninitialised.
    CDAudioManager::end();
    MainQueue::drain();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kAMStateUninitialised);
    EXPECT_TRUE(CDAudioManager::sharedManager()->soundEngine()->functioning());
}

TEST_F(AudioManagerTest, MusicIsHeardAndLoopsForeverPastItsEnd) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->playBackgroundMusic(music, true);
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    EXPECT_GT(play(am, 4096), 0.1);
    // 88200 frames round up to 44 blocks, 90112 frames, or about 6.8 passes of 13230. Sound in the
    // last block therefore shows that the stream was still being refilled long after the file
    // first ended.
    EXPECT_GT(play(am, 44100 * 2), 0.1);  // six passes of the file later
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    am->stopBackgroundMusic();
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    // This block is thrown away, so that any fade left from the stop is over before the level is
    // measured.
    render(1024);
    EXPECT_LT(play(am, 4096), 0.001);
}

TEST_F(AudioManagerTest, MusicPlayedOnceEndsAndTellsTheCompletionListenerOnce) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    Ref<CompletionListener> listener = Ref<CompletionListener>::adopt(new CompletionListener());
    am->setBackgroundMusicCompletionListener(listener.get(), callfunc_selector(CompletionListener::musicDone));
    am->playBackgroundMusic(music, false);
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), 0);
    // Renders 22 blocks, 45056 frames, more than three times the length of the file. The player is
    // pumped many times after the end, and the listener must still have been called just once.
    play(am, 44100);
    EXPECT_EQ(listener->calls, 1);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    EXPECT_LT(play(am, 4096), 0.001);
}

TEST_F(AudioManagerTest, AFinishSeenOnAWorkerReachesTheListenerOnTheMainThread) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    Ref<CompletionListener> listener = Ref<CompletionListener>::adopt(new CompletionListener());
    am->setBackgroundMusicCompletionListener(listener.get(), callfunc_selector(CompletionListener::musicDone));
    am->playBackgroundMusic(music, false);
    platform::StreamingPlayer* player = am->backgroundMusic()->audioSourcePlayer();
    // Twelve blocks are 24576 frames, enough to pass the end at 13230 and pump a few times more.
    // Each worker is joined before the next block, so rendering and pumping never overlap.
    for (int i = 0; i < 12; ++i) {
        render(2048);
        std::thread worker([player] { player->pump(); });
        worker.join();
    }
    // The finish was seen on a worker, so it waits in the main queue. The drain then runs exactly
    // one entry, and that entry makes the call.
    EXPECT_EQ(listener->calls, 0);
    EXPECT_EQ(MainQueue::drain(), 1u);
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(AudioManagerTest, PlayingTheLoadedMusicAgainStartsItFromTheBeginning) {
    // Three seconds are 132300 frames, so the 30720 rendered below stay well short of the end and
    // the position can only fall through a rewind.
    std::string longer = writeTone(dir, "long.wav", 3.0);
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->playBackgroundMusic(longer, true);
    platform::StreamingPlayer* player = am->backgroundMusic()->audioSourcePlayer();
    play(am, 30000);
    EXPECT_GT(player->framesPlayed(), 25000u);
    am->playBackgroundMusic(longer, true);
    EXPECT_EQ(am->backgroundMusic()->audioSourcePlayer(), player);  // same file: rewound, not reopened
    EXPECT_LT(player->framesPlayed(), 10u);
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    play(am, 4096);
    // Two blocks are 4096 frames. A count below 5000 shows that counting began again from zero and
    // did not go on from about 30000.
    EXPECT_LT(player->framesPlayed(), 5000u);
    // Rewind and pause and resume through the manager.
    am->pauseBackgroundMusic();
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    am->resumeBackgroundMusic();
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    am->rewindBackgroundMusic();
    EXPECT_LT(player->framesPlayed(), 10u);
}

TEST_F(AudioManagerTest, ResignBehavioursStopAndResume) {
    // The two flags are what is expected between resigning and returning, and after returning. The
    // category changes to ambient in every row, even where the music plays on.
    struct Case { int behavior; bool playingWhileResigned; bool playingAfterReturn; } cases[] = {
        {kAMResignDoNothing, true, true},
        {kAMResignStopAndResume, false, true},
        {kAMResignStop, false, false},
    };
    // Posting the notifications, instead of calling the manager, also checks that it subscribed to
    // them.
    auto post = [](const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); };
    for (const Case& c : cases) {
        // Taken before the manager of this row is made, so the last check of the loop shows that
        // ending it removed every observer it had added.
        std::size_t observersBefore = NSNotificationCenter::defaultCenter()->observerCount();
        CDAudioManager* am = CDAudioManager::sharedManager();
        am->setResignBehavior(c.behavior, true);
        EXPECT_TRUE(am->isObservingAppEvents());
        am->playBackgroundMusic(music, true);
        ASSERT_TRUE(am->isBackgroundMusicPlaying());
        post("UIApplicationWillResignActiveNotification");
        EXPECT_EQ(platform::AudioSession::shared().category(), platform::AVAudioSessionCategoryAmbient) << c.behavior;
        EXPECT_EQ(am->isBackgroundMusicPlaying(), c.playingWhileResigned) << c.behavior;
        post("UIApplicationDidBecomeActiveNotification");
        EXPECT_EQ(platform::AudioSession::shared().category(), platform::AVAudioSessionCategorySoloAmbient) << c.behavior;
        EXPECT_EQ(am->isBackgroundMusicPlaying(), c.playingAfterReturn) << c.behavior;
        EXPECT_FALSE(am->backgroundMusic()->systemPaused());
        // The playing flag alone would not prove sound, so the rows that play on are measured as
        // well.
        if (c.playingAfterReturn) {
            EXPECT_GT(play(am, 4096), 0.1) << c.behavior;
        }
        post("UIApplicationWillTerminateNotification");
        EXPECT_FALSE(am->isBackgroundMusicPlaying());
        CDAudioManager::end();
        EXPECT_EQ(NSNotificationCenter::defaultCenter()->observerCount(), observersBefore);
    }
}

TEST_F(AudioManagerTest, StopAndResumeDoesNotResumeWhenMusicMayNotPlayOnReturn) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->setResignBehavior(kAMResignStopAndResume, true);
    am->playBackgroundMusic(music, true);
    am->applicationWillResignActive();
    EXPECT_TRUE(am->backgroundMusic()->systemPaused());
    platform::AudioSession::shared().setOtherAudioPlaying(true);  // mode 2 looks again on return
    // The music was paused by the system and would normally resume here, but the mode is evaluated
    // again first and now finds other audio playing.
    am->applicationDidBecomeActive();
    EXPECT_FALSE(am->willPlayBackgroundMusic());
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    // A return without a resign does nothing.
    int calls = platform::AudioSession::shared().categoryCalls();
    // The manager is already active, so this call must leave the session alone; the unchanged
    // count of category calls shows it.
    am->applicationDidBecomeActive();
    EXPECT_EQ(platform::AudioSession::shared().categoryCalls(), calls);
}

TEST_F(AudioManagerTest, InterruptionDropsTheContextAndABadContextPlayBringsItBack) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    CDSoundEngine* e = am->soundEngine();
    // Loaded while the context is still current, so the plays below can fail only for want of a
    // context.
    ASSERT_TRUE(e->loadBuffer(0, music));
    platform::AudioSession& session = platform::AudioSession::shared();
    am->audioSessionResumed();  // an end without a begin does nothing
    EXPECT_EQ(session.activationCalls(), 0);
    am->beginInterruption();
    am->beginInterruption();  // only the first deactivates
    // The deactivation counts as an activation call, and the second begin adds none.
    EXPECT_EQ(session.activationCalls(), 1);
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // A play without a context fails, posts the bad-context notice, and the manager resumes.
    EXPECT_EQ(e->playSound(0, 0, 1, 0, 1, false), CD_SOURCE_NONE);
    // The failed play is lost, not repeated, but its notice is handled before the call returns, so
    // the context is already back here. The next play then gets a real source, neither of the two
    // failure values.
    EXPECT_EQ(alcGetCurrentContext(), e->openALContext());
    EXPECT_TRUE(session.isActive());
    CDALuint id = e->playSound(0, 0, 1, 0, 1, false);
    EXPECT_NE(id, CD_SOURCE_NONE);
    EXPECT_NE(id, CD_PLAY_REFUSED);
}

TEST_F(AudioManagerTest, ResumptionRetriesTheSessionActivation) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    platform::AudioSession& session = platform::AudioSession::shared();
    am->audioSessionInterrupted();
    // Read after the interruption, whose deactivation also counts as a call. From here, three
    // failures and one success make four.
    int before = session.activationCalls();
    session.failNextActivations(3);
    am->endInterruption();
    EXPECT_EQ(session.activationCalls() - before, 4);
    EXPECT_TRUE(session.isActive());
    am->audioSessionInterrupted();
    before = session.activationCalls();
    // More failures than the manager will try: one first attempt and ten retries make eleven.
    session.failNextActivations(50);
    am->audioSessionResumed();
    EXPECT_EQ(session.activationCalls() - before, 11);  // gives up after ten retries
    // The engine's context is made current again even though the session never became active.
    EXPECT_EQ(alcGetCurrentContext(), am->soundEngine()->openALContext());
}

TEST_F(AudioManagerTest, MuteReachesTheEngineAndBothChannels) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->setMute(true);
    EXPECT_TRUE(am->soundEngine()->mute());
    EXPECT_TRUE(am->audioSourceForChannel(0)->mute());
    EXPECT_TRUE(am->audioSourceForChannel(1)->mute());
    am->playBackgroundMusic(music, true);  // muted: loaded, not started
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    // Music that was refused while muted is asked for again after unmuting, and then it is heard.
    am->setMute(false);
    am->playBackgroundMusic(music, true);
    EXPECT_GT(play(am, 4096), 0.1);
    // Muting the source silences music that is already playing. Its volume still reads 1, so the
    // mute is kept apart from the volume and loses no setting.
    am->backgroundMusic()->setMute(true);
    render(1024);
    EXPECT_LT(play(am, 4096), 0.001);
    EXPECT_FLOAT_EQ(am->backgroundMusic()->volume(), 1.0f);
    // Disabling goes further than muting: it stops the music and refuses later plays, even those
    // made directly on the source.
    am->setEnabled(false);
    EXPECT_FALSE(am->soundEngine()->enabled());
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    am->backgroundMusic()->play();  // disabled: refused
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, AMusicFileThatCannotOpenLeavesASilentLoadedSource) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    am->playBackgroundMusic(dir.file("missing.m4a"), true);
    CDLongAudioSource* s = am->backgroundMusic();
    // Loaded here does not mean that there is a player, so code that uses the source must check
    // the player for null. Rewinding does nothing harmful without one, and the volume is kept by
    // the source itself.
    EXPECT_EQ(s->state(), kLAS_Loaded);
    EXPECT_EQ(s->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(s->isPlaying());
    s->rewind();
    s->setVolume(0.5f);
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    am->playBackgroundMusic(music, true);  // a good file afterwards plays
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, BufferManagerReusesFreedIdsLastInFirstOut) {
    CDAudioManager* am = CDAudioManager::sharedManager();
    Ref<CDBufferManager> bm = Ref<CDBufferManager>::adopt(new CDBufferManager());
    bm->initWithEngine(am->soundEngine());
    std::string a = writeTone(dir, "a.wav"), b = writeTone(dir, "b.wav"), c = writeTone(dir, "c.wav"),
                d = writeTone(dir, "d.wav");
    EXPECT_EQ(bm->bufferForFile(a, true), 0);
    EXPECT_EQ(bm->bufferForFile(b, true), 1);
    EXPECT_EQ(bm->bufferForFile(c, true), 2);
    EXPECT_EQ(bm->bufferForFile(a, true), 0);  // already loaded
    // With false as the second argument only files already loaded are found, so this answers -1
    // and uses up no id.
    EXPECT_EQ(bm->bufferForFile(d, false), -1);
    // Frees id 0 and then id 1. The next two loads take them in reverse, so d gets 1 and a gets 0.
    bm->releaseBufferForFile(a);
    bm->releaseBufferForFile(b);
    EXPECT_FALSE(am->soundEngine()->validateBufferId(0));
    EXPECT_EQ(bm->bufferForFile(d, true), 1);  // last freed, first reused
    EXPECT_EQ(bm->bufferForFile(a, true), 0);
    // A failed load consumes no id.
    EXPECT_EQ(bm->bufferForFile(dir.file("missing.wav"), true), -1);
    // Both freed ids are in use again, so a new one is made. It is 3, and would be 4 if the failed
    // load had used one up.
    EXPECT_EQ(bm->bufferForFile(b, true), 3);
    bm->releaseBufferForFile(dir.file("never.wav"));  // unknown: nothing
    // The four are a at 0, d at 1, c at 2 and b at 3.
    EXPECT_EQ(bm->loadedCount(), 4u);
}
