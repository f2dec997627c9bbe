// The mode overlays: the countdown of a time-limit level (label, dial, warning, the answer by the one-star
// score, extra time), the fire cannon's charge bar (charge per removal, drain, eruption, fire shots) and the
// cannon transform, alone and on the level controller; zero totals and needs.
#include <cmath>
#include <filesystem>
#include <string>

#include "LevelTestSupport.h"
#include "anim/AeAnimation.h"
#include "app/GamePropInfo.h"
#include "app/MorvantSettingEngine.h"
#include "play/DpxlLayer.h"
#include "play/EruptLayer.h"
#include "play/TimeLayer.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSNotificationCenter.h"

using namespace leveltest;

namespace {

constexpr float kOverlayFrame = 1.0f / 64;  // exact in binary: sums of frames stay exact

// Counts the posts of one notification while it lives.
class OverlayPostCounter {
public:
    explicit OverlayPostCounter(const char* name)
        : token_(NSNotificationCenter::defaultCenter()->addObserverForName(name, nullptr,
                                                                            [this](NSNotification*) { ++count; })) {}
    ~OverlayPostCounter() { NSNotificationCenter::defaultCenter()->removeObserver(token_); }
    int count = 0;

private:
    Ref<NSObject> token_;
};

class ModeOverlayTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The overlays' animations and the countdown's font, as the game's bundle has them.
        namespace fs = std::filesystem;
        for (const char* f : {"xianshi.json", "xianshi-iphone5.json", "danger-1x-t.json", "danger-1x-t-iphone5.json",
                              "bianshenpao.json", "shijia_xsms.fnt", "shijia_xsms.png"}) {
            std::error_code ec;
            fs::copy_file(fs::path(OBEL_CONTENT_BUNDLE_DIR) / f, fs::path(bundle.dir()) / f,
                          fs::copy_options::overwrite_existing, ec);
            ASSERT_FALSE(ec) << f << ": " << ec.message();
        }
        chooseStartProps(false, false);
    }
    void TearDown() override {
        chooseStartProps(false, false);
        LevelTest::TearDown();
    }

    // Stores the start props under the user-defaults key the game reads and reads them back, as the start
    // of a level finds them.
    static void chooseStartProps(bool onlyUp, bool extraCharge) {
        Ref<GamePropInfo> p = GamePropInfo::create();
        p->setIsOnlyUp(onlyUp);
        p->setAddEruptOneTimes(extraCharge);
        MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
        s->setPropInfo(p);
        s->gamePropInfo()->setInfoNormal();  // what is read next must come from the stored record
        s->getPropInfo();
    }

    // Star scores 1000, 2000, 3000.
    static Value graded() {
        Value d = difficulty(12);
        d.set("key_one_Star_Score", 1000);
        d.set("key_two_Star_Score", 2000);
        d.set("key_three_Star_Score", 3000);
        return d;
    }
    static Value timeMode(double seconds, int mode = 2) {
        return Value::dictionary({{"key_NewGameMode", mode}, {"key_time", seconds}, {"key_eruptNeedTimes", 10}});
    }
    static Value needMode(int need) { return Value::dictionary({{"key_NewGameMode", 0}, {"key_eruptNeedTimes", need}}); }

    // Defines level 0-1 with the mode entry and answers its map.
    MapReader* define(const Value& mode) { return makeLevel(0, 1, false, graded(), mode); }

    // Puts a node on a running scene, so its actions and timers run with frames().
    void stage(CCNode* n) {
        if (!scene) {
            scene = CCScene::node();
            scene->onEnter();
        }
        scene->addChild(n);
    }
    TimeLayer* countdown(const Value& mode) {
        define(mode);
        TimeLayer* t = TimeLayer::layerWithPack(0, 1);
        EXPECT_NE(t, nullptr);
        if (t) stage(t);
        return t;
    }
    // A frame of the level: the scheduler's step (actions), then the frame loop's call.
    static int32_t tick(TimeLayer* t, float dt = kOverlayFrame, int32_t score = 0) {
        frames(1, dt);
        return t->updateRemainSecondAndReturnIsOver(dt, score);
    }

    // A level controller of the mode in play, running, its chains empty and its own frame loop stopped.
    RecordingLayer* controller(const Value& mode) {
        ccScopedRandomSource random(17);
        RecordingLayer* l = newGame(define(mode), false);
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        run(l);
        return inPlayWithEmptyChains(l);
    }

    // A level controller of the mode in play with its chains as set up, running.
    RecordingLayer* playing(const Value& mode) {
        ccScopedRandomSource random(17);
        RecordingLayer* l = newGame(define(mode), false);
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        run(l);
        l->gameState = GameLayer::kStatePlay;
        return l;
    }
    void leaveScene() {
        if (!scene) return;
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }

    // Music volume requests since the last clear: pauses (0) and resumes (above 0).
    int musicVolumes(bool resumed) const {
        int n = 0;
        for (const auto& r : sounds->requests())
            if (r.kind == RecordingSoundSink::Kind::MusicVolume && (r.volume > 0) == resumed) ++n;
        return n;
    }
};

}  // namespace

// ---- the countdown ----------------------------------------------------------------------------------------

TEST_F(ModeOverlayTest, TheLabelReadsMinutesAndZeroPaddedSecondsAndTheDialTheShareLeft) {
    TimeLayer* t = countdown(timeMode(120));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->timeLabel(), nullptr) << "the font did not load";
    ASSERT_NE(t->downTimeSprite(), nullptr);
    EXPECT_EQ(t->totalSecond(), 120.0f);
    EXPECT_EQ(t->timeString(), "2:00");
    // The label and the dial stand in the animation's holders.
    ASSERT_NE(t->dialAnimation(), nullptr);
    EXPECT_EQ(t->dialAnimation()->getSpriteWithFilename("#shijianweizhi"), t->timeLabel());
    EXPECT_EQ(t->dialAnimation()->getSpriteWithFilename("biaopan_h.png"), t->downTimeSprite());

    struct Case {
        float left;
        const char* text;
    } cases[] = {{65.5f, "1:05"}, {9, "0:09"},      {9.99f, "0:09"}, {10, "0:10"},    {59.99f, "0:59"},
                 {60, "1:00"},    {0.99f, "0:00"},  {0, "0:00"},     {-0.01f, "0:00"}, {-75, "0:00"},
                 {600, "10:00"},  {125.f, "2:05"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        t->setRemainSecond(c.left);
        t->setTimeLabel();
        EXPECT_EQ(t->timeString(), c.text);
        EXPECT_EQ(t->timeLabel()->string(), c.text);
        // t ÷ total, none below 0 s; past the total (extra time) above 100 %.
        EXPECT_FLOAT_EQ(t->dialPercentage(), std::max(c.left, 0.0f) / 120.0f * 100.0f);
    }
    for (auto [s, text] : {std::pair{0, "00"}, {9, "09"}, {10, "10"}, {59, "59"}})
        EXPECT_EQ(TimeLayer::changeStringIfGreaterThan10(s), text);
}

TEST_F(ModeOverlayTest, TimeUpAnswersOneAtOrAboveTheOneStarScoreAndTwoBelow) {
    TimeLayer* t = countdown(timeMode(120));
    ASSERT_NE(t, nullptr);
    struct Case {
        float left, dt;
        int32_t score, answer;
    } cases[] = {
        {0, 0.01f, 999, 2},  {0, 0.01f, 1000, 1}, {0, 0.01f, 1001, 1}, {0, 0.01f, 0, 2},
        {0.5f, 0.5f, 0, 0},  // exactly 0 left: not up yet
        {0.02f, 0.01f, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " - " << c.dt << ", score " << c.score);
        t->setRemainSecond(c.left);
        EXPECT_EQ(t->updateRemainSecondAndReturnIsOver(c.dt, c.score), c.answer);
        if (c.answer != 0) {
            EXPECT_FLOAT_EQ(t->remainSecond(), -0.01f);
            EXPECT_EQ(t->timeString(), "0:00");
            EXPECT_EQ(t->dialPercentage(), 0.0f);
        }
    }
}

TEST_F(ModeOverlayTest, OutsideTheTimeLimitModeTheCountdownAnswersZeroAndKeepsItsTime) {
    TimeLayer* t = countdown(timeMode(60, 0));
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->updateRemainSecondAndReturnIsOver(100.0f, 0), 0);
    EXPECT_EQ(t->remainSecond(), 60.0f);
    EXPECT_EQ(t->warningsPlayed(), 0);
}

TEST_F(ModeOverlayTest, TheWarningStartsBelowFiveSecondsRepeatsAfterItsEndPointAndNeverResumesTheMusic) {
    Ref<AeAnimation> danger = AeAnimation::animationWithJsonFile(aeAnimationPath("danger-1x-t.json"));
    ASSERT_TRUE(danger);
    const float length = danger->endPoint();
    ASSERT_GT(length, 4 * kOverlayFrame);

    TimeLayer* t = countdown(timeMode(120));
    ASSERT_NE(t, nullptr);
    SoundManager::singleton();  // its start sets the volumes
    sounds->clear();
    t->setRemainSecond(5.0f + kOverlayFrame);
    EXPECT_EQ(tick(t), 0);
    EXPECT_EQ(t->remainSecond(), 5.0f);  // exactly 5 left: no warning yet
    EXPECT_EQ(t->warningsPlayed(), 0);
    EXPECT_EQ(musicVolumes(false), 0);

    EXPECT_EQ(tick(t), 0);  // just below 5
    EXPECT_EQ(t->warningsPlayed(), 1);
    EXPECT_TRUE(t->isPlayTimeOverEff());
    EXPECT_EQ(musicVolumes(false), 1);  // the music paused

    // The next warning only once the first one's end point has passed.
    const int before = static_cast<int>(std::floor(length / kOverlayFrame)) - 1;
    for (int i = 0; i < before; ++i) tick(t);
    EXPECT_EQ(t->warningsPlayed(), 1);
    for (int i = 0; i < 3; ++i) tick(t);
    EXPECT_EQ(t->warningsPlayed(), 2);
    EXPECT_EQ(musicVolumes(false), 2);

    // Two extra-time balls at 2 s left: 8 s, and no warning until below 5 s again.
    t->setRemainSecond(2.0f);
    t->addRemainSecond();
    t->addRemainSecond();
    EXPECT_EQ(t->remainSecond(), 8.0f);
    EXPECT_EQ(t->timeString(), "0:08");
    const int played = t->warningsPlayed();
    const int toFive = static_cast<int>(3.0f / kOverlayFrame);  // 8 − 3 s = exactly 5 s left
    for (int i = 0; i < toFive; ++i) EXPECT_EQ(tick(t), 0);
    EXPECT_EQ(t->remainSecond(), 5.0f);
    EXPECT_EQ(t->warningsPlayed(), played);
    EXPECT_FALSE(t->isPlayTimeOverEff());
    tick(t);
    EXPECT_EQ(t->warningsPlayed(), played + 1);

    // Up to the end of time the countdown never turns the music back on.
    while (tick(t) == 0) {
    }
    EXPECT_EQ(musicVolumes(true), 0);
}

// The score bar and its bands are drawn over the level controller, so the warning's veil goes on the
// controller's parent (the level's content layer) over the bar, at the bar's z and after it; it leaves with the
// countdown. A countdown without a grandparent keeps its warning.
TEST_F(ModeOverlayTest, TheWarningVeilIsDrawnOverTheScoreBarAndLeavesWithTheCountdown) {
    define(timeMode(120));
    Ref<CCLayer> content = CCLayer::node();
    CCLayer* controllerNode = CCLayer::node();
    CCLayer* bar = CCLayer::node();
    content->addChild(controllerNode, 0);
    content->addChild(bar, 1);
    stage(content.get());
    TimeLayer* t = TimeLayer::layerWithPack(0, 1);
    ASSERT_NE(t, nullptr);
    controllerNode->addChild(t, 100);
    EXPECT_EQ(t->warningHost(), content.get());
    EXPECT_EQ(t->warningVeil(), nullptr);
    t->setRemainSecond(5.0f);
    tick(t);
    ASSERT_EQ(t->warningsPlayed(), 1);
    CCNode* veil = t->warningVeil();
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->parent(), content.get());
    EXPECT_EQ(veil->zOrder(), TimeLayer::kWarningZ);
    EXPECT_EQ(veil->zOrder(), bar->zOrder());
    // Drawn after the bar: later in the content layer's children (the same z keeps the order of adding).
    CCArray* kids = content->children();
    ASSERT_NE(kids, nullptr);
    EXPECT_GT(kids->indexOfObject(veil), kids->indexOfObject(bar));
    // The countdown's end (the level controller removed) takes the veil away at once.
    Ref<CCNode> kept(veil);
    controllerNode->removeFromParentAndCleanup(true);
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_EQ(content->children()->indexOfObject(kept.get()), CC_INVALID_INDEX);

    // On its own (only a parent), the countdown plays the warning on itself.
    TimeLayer* alone = countdown(timeMode(120));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->warningHost(), alone);
    alone->setRemainSecond(5.0f);
    tick(alone);
    ASSERT_NE(alone->warningVeil(), nullptr);
    EXPECT_EQ(alone->warningVeil()->parent(), alone);
}

// The cannon transform keeps one animation file for every screen: a tall window plays the same file (there is
// no "-iphone5" twin of it), not nothing. The time warning has its tall twin, which the tall window plays.
TEST_F(ModeOverlayTest, OnATallWindowTheWarningPlaysItsTwinAndTheCannonTransformItsOneFile) {
    setWindowHeight(568);
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(bundle.dir()) / "danger-1x-t-iphone5.json"));
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(bundle.dir()) / "bianshenpao-iphone5.json"));
    EXPECT_EQ(aeAnimationPath(TimeLayer::kWarningFile), bundle.dir() + "/danger-1x-t-iphone5.json");
    Ref<AeAnimation> danger = AeAnimation::animationWithJsonFile(aeAnimationPath(TimeLayer::kWarningFile));
    Ref<AeAnimation> cannon = AeAnimation::animationWithJsonFile(bundle.dir() + "/bianshenpao.json");
    ASSERT_TRUE(danger);
    ASSERT_TRUE(cannon);
    ASSERT_GT(danger->endPoint(), 4 * kOverlayFrame);

    DpxlLayer* d = DpxlLayer::layerWithBulletColor(3, 5);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->animation(), nullptr);
    EXPECT_FLOAT_EQ(d->delayTime(), cannon->endPoint());

    TimeLayer* t = countdown(timeMode(120));
    ASSERT_NE(t, nullptr);
    t->setRemainSecond(5.0f);
    tick(t);
    ASSERT_EQ(t->warningsPlayed(), 1);
    // The warning lasts its animation's length, not a frame.
    for (int i = 0; i < 3; ++i) tick(t);
    EXPECT_TRUE(t->isPlayTimeOverEff());
    EXPECT_EQ(t->warningsPlayed(), 1);
}

TEST_F(ModeOverlayTest, ExtraTimeMayPassTheTotal) {
    TimeLayer* t = countdown(timeMode(30));
    ASSERT_NE(t, nullptr);
    t->addRemainSecond();
    EXPECT_EQ(t->remainSecond(), 33.0f);
    EXPECT_EQ(t->timeString(), "0:33");
    EXPECT_FLOAT_EQ(t->dialPercentage(), 110.0f);
}

TEST_F(ModeOverlayTest, ATotalOfZeroIsUpAtTheFirstFrameWithoutNaN) {
    TimeLayer* t = countdown(timeMode(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mode(), 2);
    EXPECT_EQ(t->totalSecond(), 0.0f);
    EXPECT_EQ(t->timeString(), "0:00");
    EXPECT_EQ(t->dialPercentage(), 0.0f);
    EXPECT_EQ(t->downTimeSprite()->percentage(), 0.0f);
    EXPECT_EQ(t->updateRemainSecondAndReturnIsOver(0, 1000), 0);  // no time has passed
    EXPECT_EQ(t->updateRemainSecondAndReturnIsOver(kOverlayFrame, 1000), 1);
    EXPECT_EQ(t->updateRemainSecondAndReturnIsOver(kOverlayFrame, 999), 2);
    EXPECT_FALSE(std::isnan(t->dialPercentage()));

    // A level missing from the definitions: no time-limit mode, no time, nothing to divide.
    TimeLayer* missing = TimeLayer::layerWithPack(7, 24);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->totalSecond(), 0.0f);
    EXPECT_EQ(missing->dialPercentage(), 0.0f);
    EXPECT_EQ(missing->updateRemainSecondAndReturnIsOver(kOverlayFrame, 0), 0);
}

TEST_F(ModeOverlayTest, OnlyTimeLimitLevelsGetADialAndItsEndStartsTheWinRun) {
    for (int mode : {0, 1, 2}) {
        RecordingLayer* l = controller(timeMode(60, mode));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->timescore_ != nullptr, mode == 2) << mode;
        if (l->timescore_) {
            EXPECT_EQ(l->timescore_->zOrder(), GameLayer::kZTimeBossLayer);
        }
        leaveScene();
    }
    // Time left: play goes on; a total of 0: the first frame ends the level.
    for (double total : {60.0, 0.0}) {
        RecordingLayer* l = playing(timeMode(total));
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->timescore_, nullptr);
        l->update(kOverlayFrame);
        EXPECT_EQ(l->gameState, total > 0 ? GameLayer::kStatePlay : GameLayer::kStateWon) << total;
        leaveScene();
    }
}

// ---- the charge bar ---------------------------------------------------------------------------------------

TEST_F(ModeOverlayTest, APartialChargeDrainsATenthASecondUnlessOnlyUp) {
    struct Case {
        const char* what;
        bool onlyUp;
        float dt;
        int steps;
        float charge;  // left after the steps; -1: above 0
    } cases[] = {
        {"frames to just before 20 s", false, kOverlayFrame, 1279, -1},
        {"frames to 20 s and one more", false, kOverlayFrame, 1281, 0},
        {"steps of 1.25 s to 18.75 s", false, 1.25f, 15, 0.125f},
        {"steps of 1.25 s to 20 s", false, 1.25f, 16, 0},
        {"only-up, 100 s", true, kOverlayFrame, 6400, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chooseStartProps(c.onlyUp, false);
        define(needMode(5));
        EruptLayer* e = EruptLayer::layerWithPack(0, 1, ccp(40, 60));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->isOnlyUp(), c.onlyUp);
        stage(e);
        frames(1, 0.0f);  // the bar's timer starts its clock
        e->addOneValue();
        e->addOneValue();
        EXPECT_EQ(e->value(), 2.0f);
        frames(c.steps, c.dt);  // the bar steps itself
        if (c.charge < 0) {
            EXPECT_GT(e->value(), 0.0f);
            EXPECT_NEAR(e->value(), 2.0f - c.steps * c.dt / 10, 1e-4f);
        } else {
            EXPECT_EQ(e->value(), c.charge);
        }
        EXPECT_FLOAT_EQ(e->barPercentage(), e->value() / 5 * 100);
        ASSERT_NE(e->jindutiao(), nullptr);
        EXPECT_FLOAT_EQ(e->jindutiao()->percentage(), e->barPercentage());
        EXPECT_FALSE(e->isEruptIng());
        e->removeFromParent();
    }
}

TEST_F(ModeOverlayTest, ARemovalOfTwoOrMoreBallsAddsExactlyOneChargeAndASingleBallNone) {
    RecordingLayer* l = controller(needMode(100));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->eruptLayer_, nullptr);
    EXPECT_EQ(l->eruptLayer_->zOrder(), GameLayer::kZEruptLayer);
    EXPECT_EQ(l->eruptLayer_->spritePosition(), l->mapData->basePos());
    ASSERT_TRUE(l->readyBullet && l->readyBullet->body());
    l->readyBullet->body()->setPosition(ccp(111, 222));
    float charge = 0;
    for (int n : {1, 2, 3, 7, 1}) {
        SCOPED_TRACE(n);
        l->eruptLayer_->setBulletPosition(CGPointZero);
        CCArray* group = CCArray::array();
        for (int i = 0; i < n; ++i) group->addObject(addBall(l, l->path1, 2, 100 + 20 * i));
        l->removeNodes(group, l->path1, 0);
        charge += n >= 2 ? 1 : 0;
        EXPECT_EQ(l->eruptLayer_->value(), charge);
        // The particle's place: the ready ball at the last charge.
        EXPECT_EQ(l->eruptLayer_->bulletPosition(), n >= 2 ? ccp(111, 222) : CGPointZero);
        clearChain(l->path1);
    }
}

TEST_F(ModeOverlayTest, AnEruptionGivesItsFireShotsThenTheBarIsEmptyAndTheBaseGone) {
    for (bool extra : {false, true}) {
        SCOPED_TRACE(extra ? "extra charge" : "plain");
        chooseStartProps(false, extra);
        OverlayPostCounter starts("notification_Erupt_Start");
        RecordingLayer* l = controller(needMode(2));
        ASSERT_NE(l, nullptr);
        EruptLayer* e = l->eruptLayer_;
        ASSERT_NE(e, nullptr);
        const int shots = extra ? 4 : 3;
        EXPECT_EQ(e->totalEruptTimes(), shots);

        e->addOneValue();
        frames(1);
        EXPECT_FALSE(e->isEruptIng());  // half full (and draining)
        e->setBulletPosition(ccp(150, 300));
        e->addOneValue();
        e->addOneValue();  // more than full: the bar stops at the need
        EXPECT_EQ(starts.count, 0);
        frames(1);
        EXPECT_TRUE(e->isEruptIng());
        EXPECT_EQ(e->value(), 2.0f);
        EXPECT_EQ(e->barPercentage(), 100.0f);
        EXPECT_EQ(starts.count, 1);
        EXPECT_EQ(l->gunState, GameLayer::kGunErupt);
        CCNode* base = l->getChildByTag(EruptLayer::kTagCannonBase);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->zOrder(), 2);
        EXPECT_EQ(base->position(), e->spritePosition());
        frames(5);
        EXPECT_EQ(starts.count, 1);  // one start an eruption

        int fired = 0;
        while (l->gunState == GameLayer::kGunErupt && fired < 10) {
            EXPECT_EQ(l->readyBullet->magicEffect(), 52) << fired;  // a bomb bullet in the cannon
            l->addEruptTimes();
            ++fired;
            if (l->gunState == GameLayer::kGunErupt) {
                e->eruptOver();  // a removal in between: the shots are not used up
                EXPECT_TRUE(e->isEruptIng()) << fired;
                EXPECT_NE(l->getChildByTag(EruptLayer::kTagCannonBase), nullptr) << fired;
            }
        }
        EXPECT_EQ(fired, shots);
        EXPECT_FALSE(e->isEruptIng());
        EXPECT_EQ(e->value(), 0.0f);
        EXPECT_EQ(e->eruptTimes(), 0);
        EXPECT_EQ(e->jindutiao()->percentage(), 0.0f);
        EXPECT_EQ(l->getChildByTag(EruptLayer::kTagCannonBase), nullptr);
        frames(3);
        EXPECT_EQ(e->barPercentage(), 0.0f);
        EXPECT_EQ(starts.count, 1);
        leaveScene();
    }
}

TEST_F(ModeOverlayTest, ANeedOfZeroIsFullAtOnceAndEruptsAtTheFirstFrame) {
    struct Case {
        const char* what;
        int pack, level;
    } cases[] = {{"a need of 0", 0, 1}, {"a level missing from the definitions", 7, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        define(needMode(0));
        OverlayPostCounter starts("notification_Erupt_Start");
        EruptLayer* e = EruptLayer::layerWithPack(c.pack, c.level, ccp(40, 60));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->eruptiveValue(), 0.0f);
        EXPECT_EQ(e->barPercentage(), 100.0f);
        EXPECT_EQ(e->jindutiao()->percentage(), 100.0f);
        stage(e);
        frames(1, 0.0f);  // the bar's timer starts its clock
        EXPECT_FALSE(e->isEruptIng());
        frames(1);  // its first step
        EXPECT_TRUE(e->isEruptIng());
        EXPECT_EQ(starts.count, 1);
        EXPECT_EQ(e->barPercentage(), 100.0f);
        e->makeItEruptOver();
        EXPECT_EQ(e->barPercentage(), 100.0f);  // empty is full when nothing is needed
        frames(1);
        EXPECT_EQ(starts.count, 2);  // and the next frame erupts again
        e->removeFromParent();
    }
    leaveScene();
    // On the controller the cannon comes at the first frame.
    RecordingLayer* l = controller(needMode(0));
    ASSERT_NE(l, nullptr);
    frames(1, 0.0f);  // the bar's timer starts its clock
    EXPECT_EQ(l->gunState, GameLayer::kGunNormal);
    frames(1);
    EXPECT_EQ(l->gunState, GameLayer::kGunErupt);
}

// ---- the cannon transform ---------------------------------------------------------------------------------

TEST_F(ModeOverlayTest, TheCannonTransformShowsBothBallsAndLastsItsAnimationsEndPoint) {
    Ref<AeAnimation> file = AeAnimation::animationWithJsonFile(aeAnimationPath("bianshenpao.json"));
    ASSERT_TRUE(file);
    ASSERT_GT(file->endPoint(), 0.0f);
    DpxlLayer* d = DpxlLayer::layerWithBulletColor(3, 5);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->delayTime(), file->endPoint());
    EXPECT_EQ(d->opacity(), 0);  // not darkened
    EXPECT_EQ(d->contentSize(), file->layerSize());
    ASSERT_NE(d->animation(), nullptr);
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (auto [holder, frame] : {std::pair{"#1_0.png_2", "3_0.png"}, {"#1_0.png_0", "5_0.png"}}) {
        auto* ball = dynamic_cast<CCSprite*>(d->animation()->getSpriteWithFilename(holder));
        ASSERT_NE(ball, nullptr) << holder;
        ASSERT_NE(cache->spriteFrameByName(frame), nullptr) << frame;
        EXPECT_TRUE(ball->isFrameDisplayed(cache->spriteFrameByName(frame))) << holder;
    }

    // Another file, another length.
    bundle.writeFile("bianshenpao.json", obeltest::bytesOf(R"([{"filename": "[empty]", "index": 0, "parent": 0,
        "width": 200, "height": 300, "inpoint": 0, "outpoint": 1.6}])"));
    DpxlLayer* other = DpxlLayer::layerWithBulletColor(1, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->delayTime(), 1.6f);
    EXPECT_EQ(other->contentSize(), CGSizeMake(200, 300));
}
