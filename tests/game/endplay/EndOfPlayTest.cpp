// The end of a level: the finished-level record's stored form, the revive offer's answers, the fail roll
// and its report, the win run (run bonus, sparkles and their sounds, time bonus, letters or the time-up
// animation), the grading and the hand-over to the level scene after the score bar has finished.
//
// Levels are made in code (a snake path, or one exactly 3000 path points long); the controller sits in a
// recording level scene, its chains emptied; the score bar's answer is posted by the tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LevelTestSupport.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "flow/GameScene.h"
#include "play/WinFailLayerInfos.h"
#include "platform/WallClock.h"
#include "play/Pointer.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSNumber.h"

namespace {

using leveltest::RecordingLayer;
using playtest::straight;

// The level scene with its answers recorded: it never builds a level of its own.
class RecordingScene : public GameScene {
public:
    std::vector<int32_t> helpLifeOffers;
    std::vector<WinFailLayerInfos> wins, fails;

    void onEnter() override { CCScene::onEnter(); }
    void doGameHelpLifeWithType(int32_t type) override { helpLifeOffers.push_back(type); }
    void doGameWin(WinFailLayerInfos info) override { wins.push_back(info); }
    void doGameFail(WinFailLayerInfos info) override { fails.push_back(info); }
};

// The controller with the floating sparkles recorded.
class EndLayer : public RecordingLayer {
public:
    struct Float {
        int32_t kind, score, gold, color;
        CGPoint at;
    };
    std::vector<Float> floats;
    int disappearances = 0;

    void magicBonus(int32_t kind, int32_t score, int32_t gold, CGPoint at, int32_t color) override {
        floats.push_back({kind, score, gold, color, at});
        GameLayer::magicBonus(kind, score, gold, at, color);
    }
    void gunAndBulletDisappear() override {
        ++disappearances;
        GameLayer::gunAndBulletDisappear();
    }
    using GameLayer::schedulePlay;
    using GameLayer::winRecordDone_;
};

// The int objects of one notification's posts.
class Heard : public NSObject {
public:
    static Heard* listening(const char* name) {
        auto* h = obelCreate<Heard>();
        NSNotificationCenter::defaultCenter()->addObserver(h, notification_selector(Heard::heard), name, nullptr);
        return h;
    }
    ~Heard() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }
    void heard(NSObject* n) {
        auto* note = dynamic_cast<NSNotification*>(n);
        auto* number = note ? dynamic_cast<NSNumber*>(note->object()) : nullptr;
        values.push_back(number ? number->intValue() : -1);
    }
    std::vector<int> values;
};

const char* const kWinPosted = "notification_update_score_bar_display_win";
const char* const kFailedPosted = "notification_update_score_bar_display_failed";
const char* const kScorePosted = "notification_update_score_bar_display";

void scoreBarFinished(bool win) {
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_update_score_finished",
                                                               NSNumber::numberWithBool(win));
}

class EndPlayTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The end letters and the gun's frames, drawn with a ball's picture.
        CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        CCSpriteFrame* picture = cache->spriteFrameByName("1_0.png");
        ASSERT_NE(picture, nullptr);
        for (const char* name : {"end-guan.png", "end-ka.png", "end-wan.png", "end-cheng.png", "pao.png", "pao2.png"})
            if (!cache->spriteFrameByName(name)) cache->addSpriteFrame(picture, name);
    }

    // A difficulty entry with star scores 1000, 2000, 3000 and a bonus time.
    static Value graded(int bonusTime = 60) {
        Value d = difficulty(2);
        d.set("key_one_Star_Score", 1000);
        d.set("key_two_Star_Score", 2000);
        d.set("key_three_Star_Score", 3000);
        d.set("key_bonus_Game_Time", bonusTime);
        return d;
    }
    // A straight path 3000 path points long.
    static Value path3000() { return straight({{50, 100}, {700, 100}, {700, 727.9}}); }

    // A level of the mode (0 common, 1 gold, 2 time limit, 3 boss) in play, its chains empty and standing
    // still, in a running level scene; its gun in place; the play clock started at the manual wall clock.
    EndLayer* level(bool classic, int mode = 0, const Value& diff = graded(0), bool twoPaths = false,
                    const Value& path = Value()) {
        MapReader* map = makeLevel(0, 1, twoPaths, diff, Value::dictionary({{"key_NewGameMode", mode}}), false, path);
        ccScopedRandomSource random(31);
        EndLayer* l = obelCreate<EndLayer>([&](EndLayer* e) { return e->initNewGameWithMapData(map, classic); });
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        if (classic) l->startLightFinish();  // the classic gun comes in now
        levelScene = obelCreate<RecordingScene>([](RecordingScene* s) { return s->CCScene::init(); });
        CCLayer* content = CCLayer::node();
        levelScene->addChild(content);
        content->addChild(l);
        scene = levelScene;
        levelScene->onEnter();
        frames(60);  // the gun's entry ends
        inPlayWithEmptyChains(l);
        l->sInfo = GameScoreInfos{};
        l->gameTimer = NSDate::date();
        sounds->clear();
        return l;
    }
    // The frame loop meets state 9 (it stops the play timers and starts the win run).
    static void win(GameLayer* l) {
        l->gameState = GameLayer::kStateWon;
        l->update(1.0f / 60.0f);
    }
    static void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // The level's own chains may have pulled back while the gun came in: no pull-back done or queued, the
    // back engines off and the main engines free.
    static void freshEngines(GameLayer* l) {
        l->stopAllActions();
        l->haveDoneObelVoiceBack = false;
        for (NodeContainer* chain : {l->path1.get(), l->path2.get()}) {
            if (!chain) continue;
            chain->unLockMainEngine();
            chain->stopObelEngine();
        }
    }
    // The end letters on the controller, in the order they were added.
    static std::vector<CCNode*> letters(GameLayer* l) {
        std::vector<CCNode*> out;
        for (CCNode* c : children(l))
            if (c->zOrder() == GameLayer::kZEndLetter) out.push_back(c);
        return out;
    }
    static std::vector<CCNode*> children(CCNode* n) {
        std::vector<CCNode*> out;
        if (n->children())
            for (NSObject* o : *n->children()) out.push_back(static_cast<CCNode*>(o));
        return out;
    }
    std::vector<float> pitches(const std::string& file) const {
        std::vector<float> out;
        for (const auto& r : sounds->requests())
            if (r.name == file) out.push_back(r.pitch);
        return out;
    }
    int32_t lives() const { return GameDataManager::singleton()->saveInfo()->propInfo()->lifeInfo()->value(); }

    platform::ScopedWallClock clock{1.8e9};
    RecordingScene* levelScene = nullptr;
};

// ---- the record ------------------------------------------------------------------------------------------

TEST(WinFailLayerInfosBytes, SixtyBytesFieldByFieldLittleEndianAndBack) {
    EXPECT_EQ(sizeof(WinFailLayerInfos), 60u);
    WinFailLayerInfos r;
    r.star = 3;
    r.bonusScore = 740;
    r.gameTime = 23;
    r.vipGifts = 2;
    r.maxCombo = 5;
    r.maxSysCombo = 4;
    r.gold = -12;
    r.score = 0x01020304;
    r.pack = 9;
    r.level = 24;
    r.readyColor = 6;
    r.nextColor = 7;
    r.gunAngle = 1.0f;
    r.gunPosition = CGPointMake(-2.5f, 403.25f);
    uint8_t bytes[WinFailLayerInfos::kByteSize];
    r.writeBytes(bytes);
    // Field 7 (the score) at bytes 28 … 31, lowest byte first; the negative gold as two's complement.
    const uint8_t score[] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(bytes + 28, score, 4), 0);
    const uint8_t gold[] = {0xF4, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes + 24, gold, 4), 0);
    // The angle 1.0 as a float at 48, the position's x (-2.5) at 52.
    const uint8_t one[] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::memcmp(bytes + 48, one, 4), 0);
    const uint8_t minusTwoHalf[] = {0x00, 0x00, 0x20, 0xC0};
    EXPECT_EQ(std::memcmp(bytes + 52, minusTwoHalf, 4), 0);
    WinFailLayerInfos back;
    ASSERT_TRUE(WinFailLayerInfos::readBytes(bytes, sizeof bytes, &back));
    EXPECT_EQ(back, r);
    // A short record is refused and leaves the target alone.
    WinFailLayerInfos untouched;
    untouched.star = 2;
    EXPECT_FALSE(WinFailLayerInfos::readBytes(bytes, 59, &untouched));
    EXPECT_EQ(untouched.star, 2);
    EXPECT_EQ(untouched.score, 0);
    EXPECT_FALSE(WinFailLayerInfos::readBytes(nullptr, 60, &untouched));
}

// ---- the revive offer --------------------------------------------------------------------------------------

TEST_F(EndPlayTest, TheReviveOfferStopsTheChainsAndPausesTheTimersButNotTheActions) {
    EndLayer* l = level(true);
    ObelNode* core = addBall(l, l->path1, 1, 2000);
    l->path1->assignMainEngine(core, 300);
    l->schedulePlay();
    ASSERT_TRUE(l->isGoToHelpLife());
    l->huKouTuoXian();
    EXPECT_TRUE(l->isUsedHelpLife_);
    EXPECT_EQ(l->path1->mainEngine()->pushForce(), 0);
    EXPECT_FALSE(l->isTouchEnabled());
    EXPECT_EQ(l->gameState, GameLayer::kStateHelpLife);
    EXPECT_EQ(levelScene->helpLifeOffers, std::vector<int32_t>{0});
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    EXPECT_TRUE(scheduler->isTargetPaused(l));
    bool ran = false;
    l->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.5f),
                                     CCCallBlock::actionWithBlock([&ran] { ran = true; })));
    const int32_t at = core->postionIndexSmall();
    seconds(0.6);
    EXPECT_TRUE(ran);                             // actions go on
    EXPECT_EQ(core->postionIndexSmall(), at);     // the frame loop does not
    EXPECT_FALSE(l->isGoToHelpLife());            // one offer at a time
}

TEST_F(EndPlayTest, TheAnswersToTheReviveOffer) {
    struct Case {
        const char* name;
        int32_t type;
        bool yes;
        int32_t state;         // right after the answer
        int riseAgainTaken;
        bool touches, backSound, failedAtOnce;
    } cases[] = {
        {"second chance taken", 0, true, GameLayer::kStatePlay, 1, true, true, false},
        {"demon driven away", 1, true, GameLayer::kStatePlay, 1, false, false, false},
        {"second chance refused", 0, false, GameLayer::kStateFailRequested, 0, false, false, false},
        {"demon's offer refused", 1, false, GameLayer::kStatePlay, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndLayer* l = level(true);
        for (int i = 0; i < 4; ++i) addBall(l, l->path1, 1 + i % 3, 2000 - 130 * i);
        l->path1->assignMainEngine(l->path1->lastBall(), 300);
        l->schedulePlay();
        GameDataManager::singleton()->saveInfo()->propInfo()->setRiseAgainCount(2);
        CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
        if (c.type == 0) {
            l->huKouTuoXian();
        } else {
            scheduler->pauseTarget(l);  // the demon's hit pauses the timers
            l->isUsedHelpLife_ = true;
        }
        sounds->clear();
        if (c.yes)
            l->didClickYesWithType(c.type);
        else
            l->didClickNoWithType(c.type);
        EXPECT_EQ(l->gameState, c.state);
        EXPECT_EQ(GameDataManager::singleton()->saveInfo()->propInfo()->riseAgainCount(), 2 - c.riseAgainTaken);
        EXPECT_EQ(l->isUsedHelpLife_, !c.yes);
        if (c.type == 0) {
            EXPECT_EQ(l->isTouchEnabled(), c.touches);
        }
        EXPECT_FALSE(scheduler->isTargetPaused(l));  // resumed, or (the refused demon) nothing left to run
        EXPECT_EQ(sounds->effectCount("back.mp3"), c.backSound ? 1 : 0);
        if (c.backSound) {
            EXPECT_EQ(l->path1->obelEngine()->pushForce(), 105);  // the revive's back engine
            EXPECT_EQ(l->path1->mainEngine()->pushForce(), 0);
        }
        seconds(0.29);
        EXPECT_TRUE(levelScene->fails.empty());
        seconds(0.05);
        // Only the refused demon fails at once, without a roll.
        EXPECT_EQ(levelScene->fails.size(), c.failedAtOnce ? 1u : 0u);
        EXPECT_EQ(sounds->effectCount("rollin.mp3"), c.type == 0 && !c.yes ? 1 : 0);
        if (c.type == 0 && !c.yes) {
            EXPECT_EQ(l->gameState, GameLayer::kStateFailRoll);
        }
        if (c.failedAtOnce) {
            EXPECT_NE(l->gameState, GameLayer::kStateFailRoll);
        }
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(EndPlayTest, DrivingTheDemonAwayRestartsTheCodesOfEveryBallButTheLast) {
    EndLayer* l = level(true);
    const int32_t codes[] = {5, 0, 7, 6};
    std::vector<ObelNode*> chain;
    for (int i = 0; i < 4; ++i) {
        ObelNode* b = addBall(l, l->path1, 1 + i, 2000 - 130 * i);
        b->addInBallMagicEffect(13);  // the demon look
        b->setMagicEffect(codes[i]);  // over the ball's own code
        b->setMagicEffectTimer(0.5f);
        chain.push_back(b);
    }
    l->exorcismDemon();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chain[i]->magicEffect(), codes[i]) << i;
        if (codes[i] != 0) {
            EXPECT_GT(chain[i]->magicEffectTimer(), 0.5f) << i;  // a new timer
        }
    }
    EXPECT_FLOAT_EQ(chain[3]->magicEffectTimer(), 0.5f);  // the last ball is left as it is
}

// ---- the fail ----------------------------------------------------------------------------------------------

TEST_F(EndPlayTest, TheFailRollForceComesFromTheFailingChainsBallCount) {
    struct Case {
        int balls, force;
    } cases[] = {{10, 750}, {46, 750}, {47, 509}, {60, 650}, {100, 1083}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameLayer::failRollForce(c.balls), c.force) << c.balls;
        EndLayer* l = level(true, 0, graded(0), true);
        for (int i = 0; i < c.balls; ++i) addBall(l, l->path1, 1, 0);
        addBall(l, l->path2, 1, 0);
        ObelNode* hole = l->path1->firstBall();
        l->doGameFail(l->path1, hole);
        EXPECT_EQ(l->gameState, GameLayer::kStateFailRoll);
        EXPECT_TRUE(hole->inGameOverHole());
        EXPECT_FALSE(hole->body()->isVisible());
        for (NodeContainer* chain : {l->path1.get(), l->path2.get()}) {
            EXPECT_EQ(chain->mainEngine()->pushForce(), c.force) << c.balls;
            EXPECT_TRUE(chain->mainEngine()->lockPushForce());
        }
        EXPECT_FALSE(l->isTouchEnabled());
        // A second ball in the hole during the roll only vanishes.
        ObelNode* second = l->path2->firstBall();
        l->doGameFail(l->path2, second);
        EXPECT_TRUE(second->inGameOverHole());
        EXPECT_EQ(l->path1->mainEngine()->pushForce(), c.force);
        EXPECT_EQ(sounds->effectCount("rollin.mp3"), 1);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
        sounds->clear();
        SoundManager::singleton()->endFailRoll();
    }
}

TEST_F(EndPlayTest, TheFailIsReportedWithItsRecordAfterTheBallsAreIn) {
    EndLayer* l = level(true);
    addBall(l, l->path1, 2, 100);
    l->sInfo.basicScore = 1234;
    l->sInfo.bonusScore = 50;
    l->sInfo.giftShotCount = 2;
    l->sInfo.goldShotCount = 30;
    l->sInfo.maxPlayerCombo = 4;
    l->sInfo.maxSystemCombo = 3;
    l->sInfo.gameTime = 10.5f;
    l->gunAngle = 1.0f;
    l->doGameFail(l->path1, nullptr);
    clock.advance(2.0);  // played since the last start
    l->gameState = GameLayer::kStateFailed;
    l->update(1.0f / 60.0f);
    EXPECT_FALSE(SoundManager::singleton()->rollSoundPlay());
    EXPECT_EQ(sounds->stoppedEffects().size(), 1u);
    seconds(0.28);
    EXPECT_TRUE(levelScene->fails.empty());
    seconds(0.05);
    ASSERT_EQ(levelScene->fails.size(), 1u);
    EXPECT_TRUE(levelScene->wins.empty());
    WinFailLayerInfos expected;
    expected.bonusScore = 50;
    expected.gameTime = 12;  // 10.5 + 2, whole seconds
    expected.vipGifts = 2;
    expected.maxCombo = 4;
    expected.maxSysCombo = 3;
    expected.gold = 30;
    expected.score = 1234;
    expected.pack = 0;
    expected.level = 1;
    EXPECT_EQ(levelScene->fails[0], expected);
    seconds(1.0);
    EXPECT_EQ(levelScene->fails.size(), 1u);
}

// The pull-back that the entry of a chain's last ball queues for 0.7 s later may come due after the level is
// lost; the roll must still run every ball into the hole and hand the fail on.
TEST_F(EndPlayTest, APullBackComingDueDuringTheFailRollLeavesTheRollToEndInTheHole) {
    {
        EndLayer* l = level(true);
        freshEngines(l);
        const int pullBacksBefore = l->moveBackwards;
        const int32_t end = l->mapData->lengthOfPath(1) - 1;
        ASSERT_GT(end, 5000);  // a roll of well over 0.7 s
        // A touching chain: its front 5 points short of the hole, its core at 129, one ball still waiting.
        for (int32_t at = end - 5; at >= 130; at -= 130) addBall(l, l->path1, 1 + (at / 130) % 3, at);
        ObelNode* core = addBall(l, l->path1, 4, 129);
        ObelNode* waiting = addBall(l, l->path1, 1, 0);
        l->path1->assignMainEngine(core, 100);
        const int32_t rollForce = GameLayer::failRollForce(l->path1->length());
        l->schedulePlay();

        // One step: the last ball enters (the pull-back is queued) and the front reaches the hole.
        frames(1);
        ASSERT_TRUE(l->haveDoneObelVoiceBack);
        ASSERT_EQ(l->gameState, GameLayer::kStateHelpLife);
        l->didClickNoWithType(0);
        int32_t stateAtPullBack = -1;
        bool forceKept = true;
        for (int i = 0; i < 600 && levelScene->fails.empty(); ++i) {
            frames(1);
            if (l->moveBackwards > pullBacksBefore && stateAtPullBack < 0) stateAtPullBack = l->gameState;
            if (l->gameState == GameLayer::kStateFailRoll && l->path1->mainEngine()->pushForce() != rollForce)
                forceKept = false;
        }
        EXPECT_EQ(l->moveBackwards, pullBacksBefore + 1);
        EXPECT_EQ(stateAtPullBack, GameLayer::kStateFailRoll);  // the case this test is about
        EXPECT_TRUE(forceKept);
        EXPECT_EQ(l->path1->obelEngine()->pushForce(), 0);  // no back engine was started
        EXPECT_TRUE(waiting->inGameOverHole());
        EXPECT_EQ(levelScene->fails.size(), 1u);
        EXPECT_FALSE(SoundManager::singleton()->rollSoundPlay());
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
        sounds->clear();
        SoundManager::singleton()->endFailRoll();
    }
}

// The balls-back effect (the pull-back, a back ball cleared) acts only while the level is played; after
// that it would leave the chain's locked main engine at 0 for good.
TEST_F(EndPlayTest, TheBallsBackEffectStartsOnlyWhileTheLevelIsPlayed) {
    struct Case {
        int32_t state;
        bool starts;
    } cases[] = {{GameLayer::kStatePlay, true},      {GameLayer::kStateFastEnter, true},
                 {GameLayer::kStateHelpLife, true},  {GameLayer::kStateFailRoll, false},
                 {GameLayer::kStateFailed, false},   {GameLayer::kStateWon, false},
                 {GameLayer::kStateBossRunOut, false}, {GameLayer::kStateIdle, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EndLayer* l = level(true, 0, graded(0), true);
        freshEngines(l);
        for (NodeContainer* chain : {l->path1.get(), l->path2.get()}) {
            ObelNode* b = addBall(l, chain, 1, 1000);
            chain->assignMainEngine(b, 640);
            chain->lockMainEngine();
        }
        l->setTouchEnabled(true);
        l->gameState = c.state;
        l->moveBackward();
        for (NodeContainer* chain : {l->path1.get(), l->path2.get()}) {
            EXPECT_EQ(chain->obelEngine()->pushForce(), c.starts ? 35 : 0);
            EXPECT_EQ(chain->mainEngine()->pushForce(), c.starts ? 0 : 640);
            EXPECT_TRUE(chain->mainEngine()->lockPushForce());
        }
        EXPECT_EQ(l->isTouchEnabled(), !c.starts);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

// ---- the win run -------------------------------------------------------------------------------------------

TEST_F(EndPlayTest, AChainEmptiedAtOneThousandOfThreeThousandGivesFifteenRisingSparkles) {
    EndLayer* l = level(true, 0, graded(0), false, path3000());
    ASSERT_EQ(l->mapData->lengthOfPath(1), 3000);
    Ref<Heard> scores = Heard::listening(kScorePosted);
    l->sInfo.basicScore = 5000;
    l->winIndex1 = 1000;
    win(l);
    EXPECT_EQ(l->sInfo.basicScore, 6500);  // 1500 run bonus points at once
    seconds(1.0);
    EXPECT_EQ(l->winIndex1, -1);
    ASSERT_EQ(l->floats.size(), 15u);
    for (size_t i = 0; i < l->floats.size(); ++i) {
        const EndLayer::Float& f = l->floats[i];
        EXPECT_EQ(f.kind, -1);
        EXPECT_EQ(f.score, 100);
        EXPECT_EQ(f.gold, 0);
        EXPECT_EQ(f.color, 0);
        const CGPoint at = l->mapData->infoOf(1130 + 130 * static_cast<int32_t>(i), 1)->position();
        EXPECT_EQ(f.at, at) << i;  // the first at 1130, then a ball length further each tick
    }
    const std::vector<float> p = pitches("endstar.mp3");
    ASSERT_EQ(p.size(), 15u);
    EXPECT_FLOAT_EQ(p.front(), 1130.0f / 3000.0f * 0.5f + 1.0f);
    EXPECT_FLOAT_EQ(p.back(), 2950.0f / 3000.0f * 0.5f + 1.0f);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i], p[i - 1]);
    EXPECT_GE(p.front(), 1.0f);
    EXPECT_LT(p.back(), 1.5f);
    // The score bar hears the score after each sparkle.
    EXPECT_EQ(scores->values, std::vector<int>(15, 6500));
}

TEST_F(EndPlayTest, TheSecondPathSparklesSilentlyAndAPathNotEmptiedByARemovalGetsNothing) {
    // Path 1 emptied four ball lengths before its end, path 2 three; -1 or 0: not emptied by a removal.
    struct Case {
        bool path1, path2;
        int32_t otherwise;
    } cases[] = {{true, true, -1}, {false, true, -1}, {true, false, -1}, {false, false, -1}, {false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path1 << c.path2 << c.otherwise);
        EndLayer* l = level(true, 0, graded(0), true);
        l->winIndex1 = c.path1 ? l->mapData->lengthOfPath(1) - 520 : c.otherwise;
        l->winIndex2 = c.path2 ? l->mapData->lengthOfPath(2) - 390 : c.otherwise;
        win(l);
        EXPECT_EQ(l->sInfo.basicScore, (c.path1 ? 400 : 0) + (c.path2 ? 300 : 0));
        seconds(1.0);
        EXPECT_EQ(l->floats.size(), static_cast<size_t>((c.path1 ? 4 : 0) + (c.path2 ? 3 : 0)));
        EXPECT_EQ(sounds->effectCount("endstar.mp3"), c.path1 ? 4 : 0);  // path 1 only
        if (c.path1) {
            EXPECT_FLOAT_EQ(pitches("endstar.mp3").back(), 1.5f);  // the last at the path's end
        }
        EXPECT_EQ(l->winIndex1, c.path1 ? -1 : c.otherwise);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(EndPlayTest, ClearingTheSecondChainInPlayWinsWithTheRunBonusOfTheSecondPath) {
    // Path 1 is 3000 path points long, path 2 (the snake) more than twice that: the bonus and the sparkles
    // count along path 2. Chain 1 is empty; a red shot into chain 2's two reds clears it in the frame loop.
    EndLayer* l = level(true, 0, graded(0), true, path3000());
    ASSERT_TRUE(l->path2);
    const int32_t length1 = l->mapData->lengthOfPath(1), length2 = l->mapData->lengthOfPath(2);
    ASSERT_EQ(length1, 3000);
    ASSERT_GT(length2, 2 * length1);
    ObelNode* front = addBall(l, l->path2, 1, 4000);
    l->path2->assignMainEngine(addBall(l, l->path2, 1, 3870), 0);
    flyingBall(l, 1, l->mapData->infoOf(3995, 2)->position());
    for (int step = 0; l->gameState == GameLayer::kStatePlay && step < 30; ++step) l->update(1.0f / 60.0f);
    ASSERT_EQ(l->gameState, GameLayer::kStateWon);
    EXPECT_TRUE(front->haveRemoveFromPath());
    EXPECT_EQ(l->path2->length(), 0);
    EXPECT_EQ(l->winIndex1, -1);
    const int32_t at = l->winIndex2;
    ASSERT_GT(at, 3000);  // beyond the end of path 1
    ASSERT_LT(at, length2);
    const int32_t cleared = l->sInfo.basicScore;
    l->update(1.0f / 60.0f);  // the win run starts
    const int32_t sparkles = (length2 - at) / 130;
    EXPECT_EQ(l->sInfo.basicScore, cleared + sparkles * 100);
    seconds(8.0);
    EXPECT_EQ(l->winIndex2, -1);
    ASSERT_EQ(l->floats.size(), static_cast<size_t>(sparkles));
    for (size_t i = 0; i < l->floats.size(); i += 7)
        EXPECT_EQ(l->floats[i].at, l->mapData->infoOf(at + 130 * static_cast<int32_t>(i + 1), 2)->position()) << i;
    EXPECT_EQ(sounds->effectCount("endstar.mp3"), 0);  // path 2 sparkles silently
}

TEST_F(EndPlayTest, TheTimeBonusCountsWholeSecondsAgainstTheBonusTimeAndDropsNegativeValues) {
    struct Case {
        float before;   // play time before the last start
        double since;   // seconds since the last start
        int32_t bonusTime, bonus, added;
    } cases[] = {{20, 3, 60, 740, 740},    {0, 23.9, 60, 740, 740}, {75, 0, 60, -300, 0},
                 {59.99f, 0, 60, 20, 20},  {60, 0, 60, 0, 0},       {61, 0, 60, -20, 0},
                 {125.5f, 0, 200, 1500, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + c.since);
        EXPECT_EQ(GameLayer::timeBonus(static_cast<float>(c.before + c.since), c.bonusTime), c.bonus);
        EndLayer* l = level(true, 0, graded(c.bonusTime));
        l->sInfo.gameTime = c.before;
        l->sInfo.bonusScore = 7;
        clock.advance(c.since);
        win(l);
        EXPECT_EQ(l->sInfo.bonusScore, 7 + c.added);
        EXPECT_NEAR(l->sInfo.gameTime, c.before + c.since, 1e-3);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(EndPlayTest, TheLettersComeOneAfterTheOtherAndLeaveInTheReverseOrder) {
    EndLayer* l = level(true);
    l->sInfo.basicScore = 1000;  // one star
    win(l);
    EXPECT_EQ(sounds->effectCount("endlabel1.mp3"), 1);
    const std::vector<CCNode*> ls = letters(l);
    ASSERT_EQ(ls.size(), 4u);
    const float xs[] = {91.25f, 134.75f, 183.75f, 233.0f};
    const float ys[] = {231.75f, 226.25f, 240.25f, 232.75f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ls[i]->position(), CGPointMake(xs[i], ys[i]));
        EXPECT_EQ(ls[i]->scale(), 0.0f);
    }
    seconds(0.1);  // the first grows, the last has not begun (0.24 s)
    EXPECT_GT(ls[0]->scale(), 0.0f);
    EXPECT_EQ(ls[3]->scale(), 0.0f);
    seconds(0.75);  // 0.85 s: all four stand at 1
    for (CCNode* n : ls) EXPECT_FLOAT_EQ(n->scale(), 1.0f);
    seconds(0.4);  // 1.25 s
    EXPECT_EQ(sounds->effectCount("endlabel2.mp3"), 0);
    seconds(0.1);  // 1.35 s
    EXPECT_EQ(sounds->effectCount("endlabel2.mp3"), 1);
    seconds(0.55);  // 1.9 s: the last is gone (1.88 s), the first still shows (it leaves at 2.12 s)
    EXPECT_EQ(ls[3]->scale(), 0.0f);
    EXPECT_GT(ls[0]->scale(), 0.0f);
    EXPECT_FALSE(l->winLabelEffectsDone);
    seconds(0.55);  // 2.45 s
    EXPECT_EQ(ls[0]->scale(), 0.0f);
    EXPECT_FALSE(l->winLabelEffectsDone);
    seconds(0.1);
    EXPECT_TRUE(l->winLabelEffectsDone);
}

TEST_F(EndPlayTest, OnATallWindowTheLettersStandEightyEightPointsHigher) {
    setWindowHeight(568);
    EndLayer* l = level(true);
    l->sInfo.basicScore = 5000;
    win(l);
    const std::vector<CCNode*> ls = letters(l);
    ASSERT_EQ(ls.size(), 4u);
    const float ys[] = {319.75f, 314.25f, 328.25f, 320.75f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ls[i]->position().y, ys[i]);
}

// Every way a classic, gold-mode or survival level ends its win run, through the score bar's answer.
TEST_F(EndPlayTest, GradingGoldAndTheHandOverToTheScene) {
    struct Case {
        const char* name;
        bool classic;
        int mode;
        int32_t basic, bonus, goldShots, giftShots;
        bool barSaysWin;
        // expected
        int letters;
        const char* posted;  // nullptr: nothing posted
        int32_t star, gold, score;
        int livesTaken;
    } cases[] = {
        {"below one star", true, 0, 999, 0, 0, 0, false, 0, kFailedPosted, 0, 0, 999, 1},
        {"one star at the limit", true, 0, 990, 10, 6, 0, true, 4, kWinPosted, 1, 9, 1000, 0},
        {"two stars", true, 0, 2500, 0, 0, 0, true, 4, kWinPosted, 2, 5, 2500, 0},
        {"just below three", true, 0, 2999, 0, 0, 0, true, 4, kWinPosted, 2, 5, 2999, 0},
        {"three stars", true, 0, 3000, 100, 20, 1, true, 4, kWinPosted, 3, 28, 3100, 0},
        {"gold mode without a star", true, 1, 500, 0, 70, 3, false, 0, kWinPosted, 0, 40, 500, 0},
        {"gold mode with three stars", true, 1, 4000, 0, 70, 3, true, 4, kWinPosted, 3, 40, 4000, 0},
        {"boss level", true, 3, 2000, 0, 0, 0, true, 4, kWinPosted, 2, 5, 2000, 0},
        {"survival", false, 0, 2000, 0, 10, 0, true, 4, nullptr, 2, 15, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndLayer* l = level(c.classic, c.mode);
        Ref<Heard> wins = Heard::listening(kWinPosted);
        Ref<Heard> fails = Heard::listening(kFailedPosted);
        l->sInfo.basicScore = c.basic;
        l->sInfo.bonusScore = c.bonus;
        l->sInfo.goldShotCount = c.goldShots;
        l->sInfo.giftShotCount = c.giftShots;
        l->sInfo.maxPlayerCombo = 6;
        l->sInfo.maxSystemCombo = 2;
        l->gunAngle = 0.75f;
        const int32_t readyColor = l->readyBullet ? l->readyBullet->color() : -1;
        const int32_t nextColor = l->nextBullet ? l->nextBullet->color() : -1;
        const int32_t livesBefore = lives();
        win(l);
        EXPECT_EQ(static_cast<int>(letters(l).size()), c.letters);
        seconds(2.45);
        EXPECT_TRUE(wins->values.empty() && fails->values.empty());  // the letters' time runs
        seconds(0.1);
        const std::vector<int> posted = {c.score};
        EXPECT_EQ(wins->values, c.posted == kWinPosted ? posted : std::vector<int>{});
        EXPECT_EQ(fails->values, c.posted == kFailedPosted ? posted : std::vector<int>{});
        EXPECT_EQ(l->disappearances, c.classic && c.mode != 3 ? 1 : 0);
        if (c.classic) {
            EXPECT_TRUE(levelScene->wins.empty());
            EXPECT_EQ(lives(), livesBefore);  // not before the score bar has finished
            scoreBarFinished(c.barSaysWin);
            EXPECT_EQ(lives(), livesBefore - c.livesTaken);
            seconds(0.45);
            EXPECT_TRUE(levelScene->wins.empty());
            seconds(0.1);
        } else {
            seconds(0.2);
            EXPECT_TRUE(levelScene->wins.empty());
            seconds(0.15);
        }
        ASSERT_EQ(levelScene->wins.size(), 1u);
        const WinFailLayerInfos& r = levelScene->wins[0];
        EXPECT_EQ(r.star, c.star);
        EXPECT_EQ(r.gold, c.gold);
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.bonusScore, c.bonus);
        EXPECT_EQ(r.vipGifts, c.giftShots);
        EXPECT_EQ(r.maxCombo, 6);
        EXPECT_EQ(r.maxSysCombo, 2);
        EXPECT_EQ(r.pack, 0);
        EXPECT_EQ(r.level, 1);
        if (c.classic) {
            // Fields 10 to 14 stay 0; the gun carries pictures of its two balls.
            EXPECT_EQ(r.readyColor, 0);
            EXPECT_EQ(r.nextColor, 0);
            EXPECT_EQ(r.gunAngle, 0.0f);
            EXPECT_EQ(r.gunPosition, CGPointZero);
            ASSERT_NE(l->gun, nullptr);
            EXPECT_NE(l->gun->getChildByTag(GameLayer::kTagPlaceholderReady), nullptr);
            EXPECT_NE(l->gun->getChildByTag(GameLayer::kTagPlaceholderNext), nullptr);
            EXPECT_FALSE(l->readyBullet->body()->isVisible());
        } else {
            EXPECT_EQ(r.readyColor, readyColor);
            EXPECT_EQ(r.nextColor, nextColor);
            EXPECT_GE(r.readyColor, 1);
            EXPECT_EQ(r.gunAngle, 0.75f);
            EXPECT_EQ(r.gunPosition, l->mapData->obelPosition());
        }
        // The score bar's later answers change nothing.
        scoreBarFinished(false);
        seconds(1.0);
        EXPECT_EQ(levelScene->wins.size(), 1u);
        EXPECT_EQ(lives(), livesBefore - c.livesTaken);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(EndPlayTest, AFinishedScoreBarDuringPlayIsNotTheEndOfTheLevel) {
    EndLayer* l = level(true);
    const int32_t livesBefore = lives();
    scoreBarFinished(false);
    seconds(1.0);
    EXPECT_EQ(lives(), livesBefore);
    EXPECT_TRUE(levelScene->wins.empty());
    EXPECT_FALSE(l->winRecordDone_);
}

TEST_F(EndPlayTest, ATimeLimitLevelPlaysTimeUpInsteadOfTheLettersAndScoresTheBasicScore) {
    // A short "time_up.json": its composition track alone, 0.4 s long.
    bundle.writeFile("time_up.json", obeltest::bytesOf(R"([{"filename":"[empty]","index":0,"outpoint":0.4,)"
                                                       R"("width":320,"height":480,"opacity":[]}])"));
    EndLayer* l = level(true, 2);
    l->sInfo.basicScore = 5000;
    l->sInfo.bonusScore = 10;
    win(l);
    EXPECT_TRUE(letters(l).empty());
    EXPECT_EQ(l->getActionByTag(GameLayer::kTagWinLabelAction), nullptr);
    bool stopped = false;
    for (const auto& r : sounds->requests()) stopped |= r.kind == RecordingSoundSink::Kind::StopMusic;
    EXPECT_TRUE(stopped);
    int timeUp = 0;
    for (CCNode* c : children(l)) timeUp += c->zOrder() == GameLayer::kZTimeUp;
    EXPECT_EQ(timeUp, 1);
    seconds(0.35);
    EXPECT_FALSE(l->winLabelEffectsDone);
    seconds(0.65);
    EXPECT_TRUE(l->winLabelEffectsDone);
    ASSERT_TRUE(l->winRecordDone_);
    scoreBarFinished(true);
    seconds(0.6);
    ASSERT_EQ(levelScene->wins.size(), 1u);
    EXPECT_EQ(levelScene->wins[0].score, 5000);  // the basic score alone
    EXPECT_EQ(levelScene->wins[0].bonusScore, l->sInfo.bonusScore);
}

TEST_F(EndPlayTest, TheGunAndItsBallsVanishAtTheEndOfAClassicWin) {
    EndLayer* l = level(true);
    ASSERT_NE(l->gun, nullptr);
    CCNode* slow = CCNode::node();
    l->addChild(slow, 0, GameLayer::kTagSlowShotEmitter);
    l->sInfo.basicScore = 3000;
    win(l);
    EXPECT_FALSE(l->pointer && l->pointer->isVisible());
    EXPECT_TRUE(l->readyBullet->body()->isVisible());  // the ready ball shows during the run
    seconds(2.6);
    EXPECT_EQ(l->getChildByTag(GameLayer::kTagSlowShotEmitter), nullptr);
    EXPECT_FALSE(l->readyBullet->body()->isVisible());
    EXPECT_FALSE(l->nextBullet->body()->isVisible());
    seconds(0.4);
    EXPECT_FLOAT_EQ(l->gun->scale(), 0.0f);
    EXPECT_FLOAT_EQ(l->gunMask->scale(), 0.0f);
}

}  // namespace
