// Boss levels: the boss's life, anger thresholds and queue of animation states; when its attacks post their
// anger; the level controller's reaction by the boss's kind and its anger push; the cleared balls' flight
// to the boss; the boss's death (also during an attack, and with balls still flying); and the run-out that
// follows it.
//
// Levels are made in code (LevelTestSupport.h); the boss's animation files are small ones written by the
// tests, so their lengths and the layers the boss reads are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <string>
#include <vector>

#include "LevelTestSupport.h"
#include "anim/AeAnimation.h"
#include "play/BossLayer.h"
#include "play/Shadow.h"
#include "app/ArchiveLoader.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSpriteFrame.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"

namespace {

using leveltest::RecordingLayer;

// The boss with the animations it starts recorded, in order.
class BossRecorder : public BossLayer {
public:
    std::vector<int32_t> started;
    void playNormalAction() override {
        started.push_back(kStateNormal);
        BossLayer::playNormalAction();
    }
    void playBeAttackedAction() override {
        started.push_back(kStateHit);
        BossLayer::playBeAttackedAction();
    }
    void playXuliAction() override {
        started.push_back(kStateCharge);
        BossLayer::playXuliAction();
    }
    void playAttackAction() override {
        started.push_back(kStateAttack);
        BossLayer::playAttackAction();
    }
    void playDeadAction() override {
        started.push_back(kStateDead);
        BossLayer::playDeadAction();
    }
    int count(int32_t state) const { return static_cast<int>(std::count(started.begin(), started.end(), state)); }
};

// The controller with the boss operations it calls recorded in order.
class BossLevelRecorder : public RecordingLayer {
public:
    std::vector<std::string> calls;
    int deaths = 0;
    int disappearances = 0;
    bool passPause = true;  // let pauseGame work as built

    void makeGunRotate() override { calls.push_back("gunRotate"); }
    void makeBallSlow() override { calls.push_back("ballSlow"); }
    void makeAnyBallFog() override { calls.push_back("fog"); }
    void makeAnyBallFreeze() override { calls.push_back("freeze"); }
    void addCloudWithPos(CGPoint p) override {
        calls.push_back("cloud");
        RecordingLayer::addCloudWithPos(p);
    }
    void pauseGame(bool pause) override {
        calls.push_back(pause ? "pause" : "resume");
        if (passPause) GameLayer::pauseGame(pause);
    }
    void pushBallForBoss() override {
        calls.push_back("push");
        GameLayer::pushBallForBoss();
    }
    void bossDied() override {
        ++deaths;
        GameLayer::bossDied();
    }
    void gunAndBulletDisappear() override {
        ++disappearances;
        GameLayer::gunAndBulletDisappear();
    }
};

// Counts the posts of one notification and the frame of the first.
class BossHeard : public NSObject {
public:
    static BossHeard* listening(const char* name) {
        auto* h = obelCreate<BossHeard>();
        NSNotificationCenter::defaultCenter()->addObserver(h, notification_selector(BossHeard::heard), name, nullptr);
        return h;
    }
    ~BossHeard() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }
    void heard(NSObject*) { ++posts; }
    int posts = 0;
};

// A composition track of the length and size, then the layers (name and first position).
struct BossLayerTrack {
    std::string name;
    float x, y;
};
std::string bossAnimationText(float end, std::vector<BossLayerTrack> layers = {}) {
    std::string s = "[{\"filename\":\"[empty]\",\"index\":0,\"outpoint\":" + std::to_string(end) +
                    ",\"width\":100,\"height\":80,\"opacity\":[]}";
    int index = 1;
    for (const BossLayerTrack& l : layers) {
        const std::string p = "{\"x\":" + std::to_string(l.x) + ",\"y\":" + std::to_string(l.y) + "}";
        s += ",{\"filename\":\"" + l.name + "\",\"index\":" + std::to_string(index++) +
             ",\"parent\":0,\"inpoint\":0,\"outpoint\":100,\"position\":[{\"duration\":0,\"value\":{\"startpos\":" + p +
             ",\"cp1\":" + p + ",\"cp2\":" + p + "}}]}";
    }
    return s + "]";
}

constexpr float kBossAttackLength = 1.0f;  // every attack animation written here
constexpr float kBossHitLength = 0.25f;
const CGPoint kBossStand = {400, 600};     // the path file's boss position
const CGPoint kBossBallLayer = {30, 20};   // "#1_0.png" in the hit animation

class BossTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        for (int k = 1; k <= 5; ++k) {
            const std::string kind = std::to_string(k);
            writeAnimation("boss" + kind + "_1.json", bossAnimationText(2.0f));
            writeAnimation("boss" + kind + "_2.json",
                           bossAnimationText(kBossHitLength, {{"#1_0.png", kBossBallLayer.x, kBossBallLayer.y}}));
            writeAnimation("boss" + kind + "_3.json", bossAnimationText(1.5f));
            writeAnimation("boss" + kind + "_4.json",
                           bossAnimationText(kBossAttackLength, {{"boss_maozi_s.png", 10, 70}, {"#im24_0.png", 60, 15}}));
            writeAnimation("boss" + kind + "_5.json", bossAnimationText(1.0f));
        }
        writeAnimation("ewaijiafen.json", bossAnimationText(0.5f));
    }
    void writeAnimation(const std::string& name, const std::string& text) {
        bundle.writeFile(name, obeltest::bytesOf(text));
    }

    static Value bossMode(int kind, int life, int angryTimes, int angrySpeed = 0, int colorStart = 1, int colorEnd = 3) {
        return Value::dictionary({{"key_NewGameMode", 3},
                                  {"key_boss_type", kind},
                                  {"key_boss_life", life},
                                  {"key_boss_color_start", colorStart},
                                  {"key_boss_color_end", colorEnd},
                                  {"key_bossAngryTimes", angryTimes},
                                  {"key_bossAngrySpeed", angrySpeed}});
    }

    // A boss of the level "0-1" on a running scene of its own.
    BossRecorder* standAlone(int kind, int life, int angryTimes, int colorStart = 1, int colorEnd = 3) {
        makeLevel(0, 1, false, difficulty(2), bossMode(kind, life, angryTimes, 0, colorStart, colorEnd));
        auto* b = obelCreate<BossRecorder>([&](BossRecorder* r) { return r->initBossWithPack(0, 1, kBossStand); });
        EXPECT_NE(b, nullptr);
        scene = CCScene::node();
        scene->addChild(b);
        scene->onEnter();
        frames(1);  // a new timer's first frame only starts it
        return b;
    }

    // A boss level in play with empty chains, its boss replaced by a recording one at the same place.
    BossLevelRecorder* bossLevel(int kind, int life, int angryTimes, int angrySpeed = 0, bool twoPaths = false) {
        ccScopedRandomSource random(7);
        MapReader* map = makeLevel(0, 1, twoPaths, difficulty(2), bossMode(kind, life, angryTimes, angrySpeed));
        auto* l = obelCreate<BossLevelRecorder>([&](BossLevelRecorder* r) { return r->initNewGameWithMapData(map, false); });
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        inPlayWithEmptyChains(l);
        EXPECT_NE(l->boss_, nullptr);
        if (l->boss_) l->boss_->removeFromParent();
        auto* b = obelCreate<BossRecorder>([&](BossRecorder* r) { return r->initBossWithPack(0, 1, kBossStand); });
        l->addChild(b, GameLayer::kZTimeBossLayer);
        b->setObelPosition(map->obelPosition());
        l->boss_ = b;
        run(l);
        frames(1);  // a new timer's first frame only starts it
        return l;
    }
    static BossRecorder* recorder(GameLayer* l) { return dynamic_cast<BossRecorder*>(l->boss_); }

    // A delayed step may come a frame or two after its time: an action's first frame counts no time.
    static constexpr float kBossLate = 5.0f / 60.0f;
    // Whole frames of 1/60 s covering the seconds.
    static void seconds(float s) { frames(static_cast<int>(std::ceil(s * 60.0f - 1e-3f))); }

    // A cleared ball's sprite on the level, at a point.
    static Ball* clearedBall(GameLayer* l, int32_t color, CGPoint at) {
        Ball* b = Ball::ballWithColor(color);
        b->setPosition(at);
        l->addChild(b, GameLayer::kZBall);
        return b;
    }
};

// ---- life, thresholds and the state a hit leads to ----------------------------------------------------

TEST_F(BossTest, ThresholdsSplitTheLifeIntoEqualParts) {
    struct Case {
        int angryTimes, life;
        std::vector<int32_t> thresholds;
    } cases[] = {{3, 40, {10, 20, 30}}, {2, 30, {10, 20}}, {0, 40, {}},     {-2, 40, {}},
                 {1, 7, {3}},           {3, 6, {1, 3, 4}},  {4, 10, {2, 4, 6, 8}}, {3, 2, {0, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angryTimes << " anger times, life " << c.life);
        BossRecorder* b = standAlone(1, c.life, c.angryTimes);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->angerThresholds(), c.thresholds);
        EXPECT_EQ(b->life(), c.life);
        EXPECT_EQ(b->type(), 1);
        EXPECT_EQ(b->freezeNumber(), 8);
        EXPECT_EQ(b->pushForceScale(), 1);
    }
}

TEST_F(BossTest, FromFortyDownAHitChargesAtThirtyOneTwentyOneElevenAndAttacksAtThirtyTwentyTen) {
    BossRecorder* b = standAlone(1, 40, 3);
    ASSERT_NE(b, nullptr);
    for (int life = 39; life >= 1; --life) {
        ASSERT_FALSE(b->hitWithColor(1));
        ASSERT_EQ(b->life(), life);
        const int32_t want = (life == 31 || life == 21 || life == 11)   ? BossLayer::kStateCharge
                             : (life == 30 || life == 20 || life == 10) ? BossLayer::kStateAttack
                                                                       : BossLayer::kStateHit;
        EXPECT_EQ(b->getBossState(), want) << "life " << life;
        EXPECT_FLOAT_EQ(b->lifeBarPercent(), static_cast<float>(life) * 100.0f / 40.0f) << "life " << life;
    }
    EXPECT_TRUE(b->hitWithColor(3));  // the last point of life
    EXPECT_EQ(b->life(), 0);
    EXPECT_EQ(b->getBossState(), BossLayer::kStateDead);
    EXPECT_FLOAT_EQ(b->lifeBarPercent(), 0.0f);
    // A dead boss is hit no more.
    EXPECT_FALSE(b->hitWithColor(1));
    EXPECT_EQ(b->life(), 0);
    EXPECT_EQ(b->count(BossLayer::kStateDead), 1);
}

TEST_F(BossTest, OnlyColoursOfTheRangeHurtTheBoss) {
    BossRecorder* b = standAlone(1, 10, 0, 2, 4);
    ASSERT_NE(b, nullptr);
    struct Case {
        int32_t color;
        bool hurts;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {0, false}, {-1, false}};
    int32_t life = 10;
    for (const Case& c : cases) {
        EXPECT_EQ(b->isEffectColor(c.color), c.hurts) << c.color;
        EXPECT_FALSE(b->hitWithColor(c.color));
        if (c.hurts) --life;
        EXPECT_EQ(b->life(), life) << c.color;
    }
}

// ---- the queue of states -------------------------------------------------------------------------------

TEST_F(BossTest, APlainHitIsShownOnlyFromTheNormalOrHitAnimation) {
    BossRecorder* b = standAlone(1, 40, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->started, (std::vector<int32_t>{BossLayer::kStateNormal}));
    b->hitWithColor(1);  // 39, from the normal animation
    EXPECT_EQ(b->queuedStates(), (std::vector<int32_t>{BossLayer::kStateHit}));
    frames(1);
    EXPECT_EQ(b->state(), BossLayer::kStateHit);
    EXPECT_TRUE(b->queuedStates().empty());
    b->hitWithColor(1);  // 38, from the hit animation
    EXPECT_EQ(b->queuedStates(), (std::vector<int32_t>{BossLayer::kStateHit}));
    frames(1);
    EXPECT_EQ(b->count(BossLayer::kStateHit), 2);
    // The hit animation ends: the normal one comes back.
    seconds(kBossHitLength + 0.05f);
    EXPECT_EQ(b->state(), BossLayer::kStateNormal);
    EXPECT_EQ(b->count(BossLayer::kStateNormal), 2);
    // During a charge a plain hit is not shown.
    b->playXuliAction();
    b->hitWithColor(1);
    EXPECT_TRUE(b->queuedStates().empty());
}

TEST_F(BossTest, HitsQueuedDuringAnAttackStartOneAnimationOfEachStateAfterwards) {
    BossRecorder* b = standAlone(3, 40, 3);  // kind 3: the anger comes as the attack starts
    ASSERT_NE(b, nullptr);
    Ref<BossHeard> anger = BossHeard::listening("notification_Boss_Angry");
    for (int i = 0; i < 10; ++i) b->hitWithColor(1);  // down to 30: plain hits, the charge, the attack
    EXPECT_EQ(b->queuedStates().back(), BossLayer::kStateAttack);
    frames(2);  // one hit animation for all the plain hits, then the charge
    EXPECT_EQ(b->started, (std::vector<int32_t>{1, 2, 3}));
    seconds(BossLayer::kChargeHold + 0.05f);
    EXPECT_EQ(b->state(), BossLayer::kStateAttack);
    EXPECT_EQ(anger->posts, 1);
    // Twenty hits during the attack: down to 10, past two charges and two attacks.
    for (int i = 0; i < 20; ++i) b->hitWithColor(2);
    EXPECT_EQ(b->queuedStates(), (std::vector<int32_t>{3, 4, 3, 4}));
    const size_t before = b->started.size();
    seconds(kBossAttackLength * 0.5f);
    EXPECT_EQ(b->started.size(), before);  // nothing replaces an attack that plays
    seconds(kBossAttackLength * 0.5f + 0.05f);
    seconds(BossLayer::kChargeHold + 0.05f);
    seconds(kBossAttackLength + 0.05f);
    const std::vector<int32_t> after(b->started.begin() + static_cast<long>(before), b->started.end());
    EXPECT_EQ(after, (std::vector<int32_t>{BossLayer::kStateCharge, BossLayer::kStateAttack, BossLayer::kStateNormal}));
    EXPECT_EQ(anger->posts, 2);
    EXPECT_TRUE(b->queuedStates().empty());
    seconds(3.0f);
    EXPECT_EQ(b->started.size(), before + 3);  // and nothing more
}

TEST_F(BossTest, TheEndOfAHitAnimationDoesNotCutAChargeShort) {
    BossRecorder* b = standAlone(1, 40, 3);
    ASSERT_NE(b, nullptr);
    b->playBeAttackedAction();  // ends after 0.25 s
    b->playXuliAction();        // holds 2.1 s
    seconds(kBossHitLength + 0.1f);
    EXPECT_FALSE(b->isComplete());
    EXPECT_EQ(b->state(), BossLayer::kStateCharge);
    seconds(BossLayer::kChargeHold);
    EXPECT_TRUE(b->isComplete());
    EXPECT_EQ(b->state(), BossLayer::kStateCharge);  // it stays in the charge until the attack comes
}

// ---- when the anger comes ------------------------------------------------------------------------------

TEST_F(BossTest, TheAngerComesByKindAtOnceAfterTheShellOrAtTheAttacksEnd) {
    struct Case {
        int kind;
        float when;
    } cases[] = {{3, 0.0f}, {4, 0.0f}, {2, BossLayer::kShellWait + BossLayer::kShellFlight}, {1, kBossAttackLength},
                 {5, kBossAttackLength}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        BossRecorder* b = standAlone(c.kind, 40, 3);
        ASSERT_NE(b, nullptr);
        Ref<BossHeard> anger = BossHeard::listening("notification_Boss_Angry");
        b->playAttackAction();
        if (c.when == 0.0f) {
            EXPECT_EQ(anger->posts, 1);
        } else {
            EXPECT_EQ(anger->posts, 0);
            seconds(c.when - 2.0f / 60.0f);
            EXPECT_EQ(anger->posts, 0);
            seconds(kBossLate);
            EXPECT_EQ(anger->posts, 1);
        }
        seconds(3.0f);
        EXPECT_EQ(anger->posts, 1);  // once
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(BossTest, AKindFiveAttackPutsItsCloudWhereTheAttackAnimationShowsIt) {
    BossLevelRecorder* l = bossLevel(5, 40, 3);
    ASSERT_NE(l, nullptr);
    BossRecorder* b = recorder(l);
    b->playAttackAction();
    const CGPoint stand = b->bossPosition();
    EXPECT_EQ(b->cloudPos(), CGPointMake(stand.x + 60, stand.y + 15));
    seconds(kBossAttackLength + 0.05f);
    ASSERT_EQ(l->clouds.size(), 1u);
    EXPECT_EQ(l->clouds[0], b->cloudPos());
}

TEST_F(BossTest, TheFogPiecesAreGivenOnlyDuringAnAttack) {
    BossRecorder* b = standAlone(3, 40, 3);
    ASSERT_NE(b, nullptr);
    BossLayer::FogPieces pieces;
    EXPECT_FALSE(b->replaceFog(2, &pieces));  // the normal animation plays
    EXPECT_TRUE(pieces.positions.empty());
    b->playAttackAction();
    ASSERT_TRUE(b->replaceFog(2, &pieces));
    EXPECT_FLOAT_EQ(pieces.length, kBossAttackLength);
    // This attack animation has no fog pieces: all five stand where cleared balls land.
    EXPECT_EQ(pieces.positions, std::vector<CGPoint>(5, b->hitBossPos()));
    EXPECT_EQ(BossLayer::fogPieceName(1), "boss_wu1.png");
    b->playDeadAction();
    EXPECT_FALSE(b->replaceFog(0, &pieces));
}

// ---- the controller's reaction -------------------------------------------------------------------------

TEST_F(BossTest, TheControllerReactsToTheAngerByTheBossKind) {
    struct Case {
        int kind;
        std::vector<std::string> calls;
    } cases[] = {{1, {"gunRotate", "push"}}, {2, {"ballSlow", "push"}}, {3, {"pause", "fog"}},
                 {4, {"pause", "freeze"}},   {5, {"cloud", "push"}},    {0, {}},
                 {6, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        BossLevelRecorder* l = bossLevel(c.kind, 40, 3);
        ASSERT_NE(l, nullptr);
        l->scheduleUpdate();  // the frame loop the pause stops (no frame runs here)
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_Boss_Angry", nullptr);
        EXPECT_EQ(l->calls, c.calls);
        const bool paused = c.kind == 3 || c.kind == 4;
        EXPECT_EQ(CCDirector::sharedDirector()->scheduler()->isTargetPaused(l), paused);
        EXPECT_EQ(l->isTouchEnabled(), !paused);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
        NSNotificationCenter::defaultCenter()->removeObserver(l);
    }
}

TEST_F(BossTest, ResumingAfterAnAttackGivesTouchesBackAndPushes) {
    BossLevelRecorder* l = bossLevel(3, 40, 3);
    ASSERT_NE(l, nullptr);
    l->scheduleUpdate();  // the frame loop the pause stops (no frame runs here)
    l->pauseGame(true);
    EXPECT_TRUE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(l));
    EXPECT_FALSE(l->isTouchEnabled());
    l->pauseGame(false);
    EXPECT_FALSE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(l));
    EXPECT_TRUE(l->isTouchEnabled());
    EXPECT_EQ(l->calls, (std::vector<std::string>{"pause", "resume", "push"}));
    // After the level was decided the resume neither gives touches back nor pushes.
    l->calls.clear();
    l->pauseGame(true);
    l->path1->setMainEngineIsSlowResume(false);
    l->gameState = GameLayer::kStateBossRunOut;
    l->pauseGame(false);
    EXPECT_FALSE(CCDirector::sharedDirector()->scheduler()->isTargetPaused(l));
    EXPECT_FALSE(l->isTouchEnabled());
    EXPECT_EQ(l->calls, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FALSE(l->path1->mainEngineIsSlowResume());
}

TEST_F(BossTest, TheAngerPushDrivesOnlyTheFirstChainAtTheBossForceForHalfASecond) {
    for (int speed : {700, 1, 0}) {
        SCOPED_TRACE(testing::Message() << "angry speed " << speed);
        BossLevelRecorder* l = bossLevel(1, 40, 3, speed, true);
        ASSERT_NE(l, nullptr);
        ASSERT_TRUE(l->path2);
        for (NodeContainer* chain : {l->path1.get(), l->path2.get()}) {
            chain->assignMainEngine(addBall(l, chain, 1, 800), 40);
            chain->obelEngine()->setPushForce(35);
            chain->obelEngine()->setLifeTime(3.5f);
            chain->lockMainEngine();
        }
        l->effBckcurrent = 3;
        l->effBcktimer = 0.4f;
        Ref<BossHeard> stops = BossHeard::listening("notification_stop_backward_animation");
        l->pushBallForBoss();
        EXPECT_EQ(l->effBckcurrent, 0);
        EXPECT_EQ(l->effBcktimer, 0.0f);
        for (NodeContainer* chain : {l->path1.get(), l->path2.get()}) {
            EXPECT_EQ(chain->obelEngine()->pushForce(), 0);
            EXPECT_EQ(chain->obelEngine()->lifeTime(), 0.0f);
        }
        EXPECT_EQ(stops->posts, speed >= 1 ? 1 : 0);
        EXPECT_FALSE(l->path2->mainEngine()->lockPushForce());
        EXPECT_TRUE(l->path2->mainEngineIsSlowResume());
        EXPECT_EQ(l->path2->slowResumeOperatingTime(), 60);
        if (speed >= 1) {
            EXPECT_EQ(l->path1->mainEngine()->pushForce(), speed);
            EXPECT_TRUE(l->path1->mainEngine()->lockPushForce());
            EXPECT_FALSE(l->path1->mainEngineIsSlowResume());
            l->path1->mainEngine()->setPushForce(5);  // locked: kept
            EXPECT_EQ(l->path1->mainEngine()->pushForce(), speed);
            seconds(0.5f + 0.02f);
            EXPECT_FALSE(l->path1->mainEngine()->lockPushForce());
        } else {
            EXPECT_FALSE(l->path1->mainEngine()->lockPushForce());
            EXPECT_TRUE(l->path1->mainEngineIsSlowResume());
        }
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

// ---- the flight to the boss ----------------------------------------------------------------------------

TEST_F(BossTest, SpecialBulletsAndHarmlessColoursVanishAtOnce) {
    struct Case {
        int32_t code, color;
        bool flies;
    } cases[] = {{0, 1, true},   {49, 1, true},  {50, 1, false}, {52, 2, false},
                 {54, 3, false}, {55, 3, true},  {0, 4, false},  {0, 0, false}};
    BossLevelRecorder* l = bossLevel(1, 40, 0);
    ASSERT_NE(l, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ", colour " << c.color);
        Ball* s = clearedBall(l, c.color, CGPointMake(200, 300));
        Ref<Ball> keep = s;
        l->hitBossActionWithBall(s, c.code, c.color, 0.2f);
        EXPECT_EQ(s->parent() != nullptr, c.flies);
        EXPECT_EQ(s->numberOfRunningActions() > 0, c.flies);
        if (c.flies) {
            EXPECT_EQ(s->zOrder(), GameLayer::kZBossFlight);
        }
    }
}

TEST_F(BossTest, AClearedBallFliesOnAnEasedCurveByTheShooterToTheBossAndHitsItOnLanding) {
    BossLevelRecorder* l = bossLevel(1, 40, 0);
    ASSERT_NE(l, nullptr);
    BossRecorder* b = recorder(l);
    const CGPoint start = CGPointMake(200, 300);
    const CGPoint shooter = b->obelPosition();
    const CGPoint target = b->hitBossPos();
    EXPECT_EQ(target, CGPointMake(b->bossPosition().x + kBossBallLayer.x, b->bossPosition().y + kBossBallLayer.y));
    EXPECT_EQ(b->bossPosition(), CGPointMake(kBossStand.x - 50, kBossStand.y - 40));  // half the animation's size
    Ball* s = clearedBall(l, 2, start);
    Ref<Ball> keep = s;
    l->hitBossActionWithBall(s, 0, 2, 0.7f);  // a flight of 1 s
    EXPECT_EQ(s->zOrder(), GameLayer::kZBossFlight);
    seconds(0.5f);
    // The turn tells how far along the flight is (0 to 1): the ball is on the curve there, scaled in step,
    // and eased in at rate 1.5 it has come less far than the half of its time (0.5^1.5 ≈ 0.354).
    const float t = s->rotation() / 360.0f, u = 1 - t;
    EXPECT_GT(t, std::pow(28.0f / 60.0f, 1.5f) - 1e-4f);
    EXPECT_LT(t, std::pow(31.0f / 60.0f, 1.5f) + 1e-4f);
    const float x = u * u * u * start.x + 3 * u * u * t * start.x + 3 * u * t * t * shooter.x + t * t * t * target.x;
    const float y = u * u * u * start.y + 3 * u * u * t * start.y + 3 * u * t * t * shooter.y + t * t * t * target.y;
    EXPECT_NEAR(s->position().x, x, 0.05f);
    EXPECT_NEAR(s->position().y, y, 0.05f);
    EXPECT_NEAR(s->scale(), 1.0f - 0.5f * t, 1e-4f);
    EXPECT_EQ(b->life(), 40);
    seconds(0.5f - 2.0f / 60.0f);
    EXPECT_NE(s->parent(), nullptr);  // still flying
    EXPECT_EQ(b->life(), 40);
    seconds(kBossLate);
    EXPECT_EQ(s->parent(), nullptr);  // landed and gone
    EXPECT_EQ(b->life(), 39);
    EXPECT_NEAR(s->position().x, target.x, 0.01f);
    EXPECT_NEAR(s->position().y, target.y, 0.01f);
    EXPECT_FLOAT_EQ(s->scale(), 0.5f);
    EXPECT_FLOAT_EQ(s->rotation(), 360.0f);
}

// ---- death ---------------------------------------------------------------------------------------------

TEST_F(BossTest, TheLastPointOfLifeKillsTheBossAtOnceEvenDuringAnAttackAndTheQueueNeverPlaysAgain) {
    BossLevelRecorder* l = bossLevel(1, 4, 1);  // threshold 2: charge at 3, attack at 2
    ASSERT_NE(l, nullptr);
    BossRecorder* b = recorder(l);
    Ref<BossLayer> keep = b;
    b->hitWithColor(1);
    b->hitWithColor(1);
    frames(1);
    seconds(BossLayer::kChargeHold + 0.05f);
    ASSERT_EQ(b->state(), BossLayer::kStateAttack);
    ASSERT_FALSE(b->isComplete());
    b->addStateToArray(BossLayer::kStateHit);  // something still waiting
    l->landBossHit(1);  // 1
    EXPECT_EQ(l->boss_, b);
    const size_t before = b->started.size();
    l->landBossHit(1);  // 0: dead at once, in the middle of the attack
    EXPECT_EQ(std::vector<int32_t>(b->started.begin() + static_cast<long>(before), b->started.end()),
              (std::vector<int32_t>{BossLayer::kStateDead}));
    EXPECT_EQ(b->state(), BossLayer::kStateDead);
    EXPECT_EQ(l->boss_, nullptr);
    EXPECT_EQ(l->deaths, 1);
    EXPECT_EQ(l->gameState, GameLayer::kStateIdle);
    EXPECT_TRUE(l->isPushOver_);
    EXPECT_EQ(l->winBossTimer_, 0.0f);
    EXPECT_FALSE(l->isTouchEnabled());
    EXPECT_EQ(l->disappearances, 1);
    EXPECT_EQ(b->parent(), l);  // the boss stays with its death animation
    seconds(5.0f);
    EXPECT_EQ(b->started.back(), BossLayer::kStateDead);
    EXPECT_EQ(b->started.size(), before + 1);
}

TEST_F(BossTest, TheExtraScoreShowsThenTheRunOutBegins) {
    BossLevelRecorder* l = bossLevel(1, 1, 0);
    ASSERT_NE(l, nullptr);
    ObelNode* core = addBall(l, l->path1, 1, 800);
    l->path1->assignMainEngine(core, 0);
    l->landBossHit(1);
    ASSERT_EQ(l->gameState, GameLayer::kStateIdle);
    seconds(0.5f - 2.0f / 60.0f);  // "ewaijiafen.json" lasts 0.5 s
    EXPECT_EQ(l->gameState, GameLayer::kStateIdle);
    seconds(kBossLate);
    EXPECT_EQ(l->gameState, GameLayer::kStateBossRunOut);
}

TEST_F(BossTest, BallsStillFlyingWhenTheBossDiesDoNothingOnLanding) {
    BossLevelRecorder* l = bossLevel(1, 2, 0);
    ASSERT_NE(l, nullptr);
    BossRecorder* b = recorder(l);
    Ref<BossLayer> keep = b;
    // Three balls of one clear: delays 0.2, 0.4 and 0.6 s, landing after 0.5, 0.7 and 0.9 s.
    for (int i = 1; i <= 3; ++i) l->hitBossActionWithBall(clearedBall(l, 1, CGPointMake(100.0f * i, 300)), 0, 1, 0.2f * i);
    seconds(0.75f);
    ASSERT_EQ(l->deaths, 1);  // the second ball took the last point
    EXPECT_EQ(l->boss_, nullptr);
    EXPECT_EQ(b->life(), 0);
    seconds(1.0f);  // the third lands
    EXPECT_EQ(l->deaths, 1);
    EXPECT_EQ(b->life(), 0);
    EXPECT_EQ(b->count(BossLayer::kStateDead), 1);
    EXPECT_EQ(l->gameState, GameLayer::kStateBossRunOut);  // the extra score was not started again
    EXPECT_EQ(l->disappearances, 1);
}

TEST_F(BossTest, ABallLandingAfterTheLevelWasDecidedHurtsNoBoss) {
    struct Case {
        int32_t state;
        bool hurts;
    } cases[] = {{GameLayer::kStatePlay, true},        {GameLayer::kStateFastEnter, true},
                 {GameLayer::kStateEatBall, true},     {GameLayer::kStateFailRequested, false},
                 {GameLayer::kStateFailRoll, false},   {GameLayer::kStateFailed, false},
                 {GameLayer::kStateWon, false},        {GameLayer::kStateBossRunOut, false},
                 {GameLayer::kStateIdle, false}};
    BossLevelRecorder* l = bossLevel(1, 1, 0);  // one point of life: a hit would kill it
    ASSERT_NE(l, nullptr);
    BossRecorder* b = recorder(l);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        l->gameState = c.state;
        l->landBossHit(1);
        EXPECT_EQ(b->life(), c.hurts ? 0 : 1);
        EXPECT_EQ(l->deaths, c.hurts ? 1 : 0);
        if (c.hurts) {  // a new boss for the next row
            l->deaths = 0;
            b = obelCreate<BossRecorder>([&](BossRecorder* r) { return r->initBossWithPack(0, 1, kBossStand); });
            l->addChild(b, GameLayer::kZTimeBossLayer);
            l->boss_ = b;
        }
    }
}

// ---- the run-out ---------------------------------------------------------------------------------------

TEST_F(BossTest, TheRunOutPopsVisibleBallsOneAFrameAtRisingPitch) {
    BossLevelRecorder* l = bossLevel(1, 40, 0);
    ASSERT_NE(l, nullptr);
    l->unscheduleAllSelectors();  // the test runs the frame loop itself
    const int32_t end = l->mapData->lengthOfPath(1);
    const int32_t at[] = {end - 1100, end - 1230, end - 1360};
    std::vector<ObelNode*> chain;
    for (int32_t i = 0; i < 3; ++i) chain.push_back(addBall(l, l->path1, i + 1, at[i]));
    l->path1->assignMainEngine(chain.back(), 0);
    l->gameState = GameLayer::kStateBossRunOut;
    l->isPushOver_ = true;  // the chain has run out
    for (int i = 0; i < 3; ++i) {
        l->update(1.0f / 60.0f);
        EXPECT_TRUE(chain[static_cast<size_t>(i)]->haveRemoveFromPath()) << i;
        EXPECT_EQ(l->sInfo.basicScore, 50 * (i + 1));
    }
    EXPECT_EQ(sounds->effectCount("ball_back.mp3"), 0);  // nothing was pushed
    l->update(1.0f / 60.0f);
    EXPECT_EQ(l->gameState, GameLayer::kStateWon);
    std::vector<float> pitches;
    for (const auto& r : sounds->requests())
        if (r.name == "endstar.mp3") pitches.push_back(r.pitch);
    ASSERT_EQ(pitches.size(), 3u);
    const float length = static_cast<float>(end);
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(pitches[i], 1.0f + 0.5f * static_cast<float>(end - at[i]) / length);
}

TEST_F(BossTest, ABallOutsideTheWindowIsNotPoppedTheChainIsPushedOn) {
    BossLevelRecorder* l = bossLevel(1, 40, 0);
    ASSERT_NE(l, nullptr);
    l->unscheduleAllSelectors();
    const int32_t end = l->mapData->lengthOfPath(1);
    ObelNode* first = addBall(l, l->path1, 1, end - 1100);
    ObelNode* core = addBall(l, l->path1, 2, end - 1230);
    l->path1->assignMainEngine(core, 0);
    first->body()->setPosition(CGPointMake(-200, -200));
    l->gameState = GameLayer::kStateBossRunOut;
    l->isPushOver_ = true;
    const int32_t from = first->postionIndexSmall();
    l->update(1.0f / 60.0f);
    EXPECT_FALSE(first->haveRemoveFromPath());
    EXPECT_EQ(sounds->effectCount("endstar.mp3"), 0);
    EXPECT_EQ(sounds->effectCount("ball_back.mp3"), 1);
    EXPECT_EQ(l->path1->mainEngine()->pushForce(), 2000);
    EXPECT_GT(first->postionIndexSmall(), from);
    EXPECT_EQ(l->sInfo.basicScore, 0);
}

TEST_F(BossTest, AFirstBallInATunnelMakesTheChainRushOn) {
    BossLevelRecorder* l = bossLevel(1, 40, 0);
    ASSERT_NE(l, nullptr);
    l->unscheduleAllSelectors();
    const int32_t end = l->mapData->lengthOfPath(1);
    CCArray* tunnels = l->mapData->shadowOfPath(1);
    ASSERT_NE(tunnels, nullptr);
    tunnels->removeAllObjects();
    tunnels->addObject(Shadow::shadowStart(end - 1300, end - 900));  // over the first ball only
    ObelNode* first = addBall(l, l->path1, 1, end - 1100);
    ObelNode* core = addBall(l, l->path1, 2, end - 2000);
    l->path1->assignMainEngine(core, 0);
    ASSERT_FALSE(l->mapData->shadowOfPath(1) == nullptr);
    l->gameState = GameLayer::kStateBossRunOut;
    l->isPushOver_ = true;
    const int32_t at = first->postionIndexSmall();
    l->update(1.0f / 60.0f);
    EXPECT_FALSE(first->haveRemoveFromPath());
    EXPECT_EQ(sounds->effectCount("endstar.mp3"), 0);
    EXPECT_EQ(sounds->effectCount("ball_back.mp3"), 1);
    EXPECT_EQ(l->path1->mainEngine()->pushForce(), 2000);
    EXPECT_FALSE(l->isPushOver_);
    EXPECT_GE(first->postionIndexSmall(), at);
}

// ---- operations no state uses ----------------------------------------------------------------------------

class BossExtrasTest : public BossTest {
protected:
    // The shell's and the death burst's images in the picture archive, each a width of its own (10 + n for
    // image n), so a frame tells which image it shows.
    void packBossImages(const std::vector<int>& burst, const std::vector<int>& shell) {
        std::map<std::string, obeltest::Bytes> members;
        for (int i : burst)
            members["boss-back-2-" + std::to_string(i) + ".png"] = obeltest::pngBytes(uint32_t(10 + i), 8, {200, 40, 40, 255});
        for (int i : shell)
            members["boss-zd_" + std::to_string(i) + ".png"] = obeltest::pngBytes(uint32_t(10 + i), 8, {40, 40, 200, 255});
        image = bundle.pack("image.ar", members);
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(image));
    }
    void TearDown() override {
        if (!image.empty()) ArchiveLoader::singleton()->closeArchiveFile(image);
        BossTest::TearDown();
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    static float frameWidth(CCSpriteFrame* f) { return f ? f->rect().size.width : -1; }
    static float frameWidth(CCAnimation* a, std::size_t i) {
        auto* f = dynamic_cast<CCAnimationFrame*>(a->frames()->objectAtIndex(i));
        return f ? frameWidth(f->spriteFrame()) : -1;
    }
    std::string image;
};

TEST_F(BossExtrasTest, TheIceParticlesPlaceIsTheHoldersPositionThroughTheBodyNode) {
    writeAnimation("boss2_1.json", bossAnimationText(2.0f, {{"boss2_body.png", 30, 25}, {"#lizi2|bd_b2", 7, 11}}));
    BossRecorder* b = standAlone(2, 10, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->currentAnimation(), nullptr);
    CCNode* body = b->currentAnimation()->getSpriteWithFilename("boss2_body.png");
    ASSERT_NE(body, nullptr);
    const CGPoint through = body->convertToWorldSpace(CGPointMake(7, 11));
    EXPECT_EQ(b->getIcePListPos(), through);
    // The body stands at its track's place in the animation, which stands at the boss's place.
    const CGPoint bodyAt = b->currentAnimation()->layer()->convertToWorldSpace(body->position());
    EXPECT_NE(through, bodyAt) << "the holder's position is taken in the body's space, not the animation's";
    // A window position: the boss layer moved moves it as much.
    b->setPosition(CGPointMake(10, -20));
    const CGPoint moved = b->getIcePListPos();
    EXPECT_FLOAT_EQ(moved.x, through.x + 10);
    EXPECT_FLOAT_EQ(moved.y, through.y - 20);
}

TEST_F(BossExtrasTest, TheIceParticlesPlaceWithoutTheBodyOrAnimationIsTheOrigin) {
    writeAnimation("boss2_1.json", bossAnimationText(2.0f, {{"#lizi2|bd_b2", 7, 11}}));
    BossRecorder* b = standAlone(2, 1, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getIcePListPos(), CGPointZero);
    EXPECT_TRUE(b->hitWithColor(1));  // dead: no current animation
    EXPECT_EQ(b->currentAnimation(), nullptr);
    EXPECT_EQ(b->getIcePListPos(), CGPointZero);
}

TEST_F(BossExtrasTest, TheDeathBurstIsTwentyImagesAtAFiftiethOfASecond) {
    packBossImages(range(2, 21), {});
    BossRecorder* b = standAlone(2, 10, 0);
    ASSERT_NE(b, nullptr);
    CCAnimation* a = b->playDeadDonghua();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->frames()->count(), 20u);
    EXPECT_FLOAT_EQ(a->delayPerUnit(), 0.05f);
    EXPECT_FLOAT_EQ(a->duration(), 1.0f);
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(frameWidth(a, std::size_t(i)), float(10 + 2 + i)) << i;
}

TEST_F(BossExtrasTest, TheDeathBurstTakesTheImagesThereAre) {
    packBossImages({1, 2, 21, 22}, {});  // 1 and 22 lie outside the burst
    BossRecorder* b = standAlone(2, 10, 0);
    ASSERT_NE(b, nullptr);
    CCAnimation* a = b->playDeadDonghua();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->frames()->count(), 2u);
    EXPECT_FLOAT_EQ(frameWidth(a, 0), 12);
    EXPECT_FLOAT_EQ(frameWidth(a, 1), 31);
}

TEST_F(BossExtrasTest, NoDeathBurstWithoutItsImages) {
    packBossImages({1, 22}, range(0, 30));
    BossRecorder* b = standAlone(2, 10, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->playDeadDonghua(), nullptr);
}

TEST_F(BossExtrasTest, TheShellTurnsWhileItFliesToTheShooterInOneSecondAndGoes) {
    packBossImages({}, range(0, 30));
    BossRecorder* b = standAlone(2, 10, 0);
    ASSERT_NE(b, nullptr);
    b->setObelPosition(CGPointMake(160, 100));
    CCSprite* shell = b->playZhidanDonghua();
    ASSERT_NE(shell, nullptr);
    Ref<CCSprite> keep = shell;
    EXPECT_EQ(shell->parent(), b);
    EXPECT_EQ(shell->zOrder(), 10);
    EXPECT_EQ(shell->position(), CGPointMake(200, 880));
    EXPECT_FLOAT_EQ(shell->contentSize().width, 10);  // "boss-zd_0.png"
    // Half way (a frame or two late at most): on the cubic Bezier from (200, 880) by (600, 700) and
    // (300, 500) to the shooter.
    seconds(0.5f);
    const auto curve = [](float t) {
        const float u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return CGPointMake(a * 200 + b * 600 + c * 300 + d * 160, a * 880 + b * 700 + c * 500 + d * 100);
    };
    float nearest = 1e9f;
    for (float t = 0.5f - 3.0f / 60.0f; t <= 0.5f + 1e-4f; t += 0.001f) {
        const CGPoint p = curve(t);
        nearest = std::min(nearest, std::hypot(shell->position().x - p.x, shell->position().y - p.y));
    }
    EXPECT_LT(nearest, 1.0f) << shell->position().x << "," << shell->position().y;
    // The images 1 to 30 in turn, 1/30 s each: by now past the first few.
    const float shown = frameWidth(shell->displayFrame());
    EXPECT_GE(shown, 11);
    EXPECT_LE(shown, 40);
    EXPECT_EQ(shell->parent(), b);
    seconds(0.5f + kBossLate);
    EXPECT_EQ(shell->parent(), nullptr) << "removed at the shooter";
    EXPECT_NEAR(shell->position().x, 160, 1e-3);
    EXPECT_NEAR(shell->position().y, 100, 1e-3);
}

}  // namespace
