// What the level screens rely on of the level controller and the application's layout names: the
// "-iphone5" animation names, the gun's vanish action, the floating-label action, the fire cannon's
// transform overlay and the notifications a new game listens to (and stops hearing when it goes).
#include <string>

#include "LevelTestSupport.h"
#include "anim/AeAnimation.h"
#include "math/CGPointExtension.h"
#include "play/DpxlLayer.h"
#include "sprites/CCSprite.h"
#include "support/NSNotificationCenter.h"

using namespace leveltest;

namespace {

class PlayContract : public LevelTest {
protected:
    // A survival level (its gun is placed at once) in play, its frame loop stopped.
    RecordingLayer* playing() {
        ccScopedRandomSource random(31);
        // A charge need, so the cannon does not erupt by itself at the first frame.
        RecordingLayer* l =
            newGame(makeLevel(0, 1, false, difficulty(12), Value::dictionary({{"key_eruptNeedTimes", 10}})), false);
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        run(l);
        l->gameState = GameLayer::kStatePlay;
        l->unscheduleAllSelectors();
        return l;
    }
    // Runs `action` on a fresh node in the scene and answers the node.
    CCSprite* running(CCAction* action) {
        CCSprite* s = obelCreate<CCSprite>([](CCSprite* n) { return n->init(); });
        if (!scene) {
            scene = CCScene::node();
            scene->onEnter();
        }
        scene->addChild(s);
        s->runAction(action);
        frames(1, 0.0f);  // an action's first step only starts its clock
        return s;
    }
    static void seconds(float s) { frames(static_cast<int>(std::lround(s * 100)), 0.01f); }
};

}  // namespace

// Both the animation player's and the level controller's name rule: "-iphone5" goes before the extension,
// which becomes "json", only on a window exactly 568 points high.
TEST_F(PlayContract, Iphone5FileNamesOnlyOnAWindowOfExactly568Points) {
    struct Case {
        float height;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {568, "im18.json", "im18-iphone5.json"},     {568, "xinshou%d.json", "xinshou%d-iphone5.json"},
        {568, "time_up", "time_up-iphone5.json"},    {568, "dir.v2/time_up", "dir.v2/time_up-iphone5.json"},
        {568, "a.b.json", "a.b-iphone5.json"},       {480, "im18.json", "im18.json"},
        {567.5f, "im18.json", "im18.json"},          {568.5f, "im18.json", "im18.json"},
        {1136, "im18.json", "im18.json"},
    };
    CCDirector* director = CCDirector::sharedDirector();
    for (const Case& c : cases) {
        director->setWinSizeWithoutView(CGSizeMake(320, c.height));
        ASSERT_EQ(director->winSize().height, c.height) << "a view is attached: the test cannot set the window";
        EXPECT_EQ(iphone5FileName(c.name), c.expected) << c.height << " " << c.name;
        EXPECT_EQ(GameLayer::iphone5FileName(c.name), c.expected) << c.height << " " << c.name;
    }
    director->setWinSizeWithoutView(CGSizeMake(320, 480));
}

TEST_F(PlayContract, TheGunVanishesInAThirdOfASecondTurningBack480Degrees) {
    RecordingLayer* l = playing();
    ASSERT_NE(l, nullptr);
    CCSprite* gun = running(l->gunDisappearAction());
    // Scale 1 → 0.95 → 1.1 → 0.8 in 0.07 s each, then 0 in 0.12 s; the turn is linear over the 0.33 s.
    const struct {
        float at, scale, rotation;
    } marks[] = {{0.07f, 0.95f, -480 * 0.07f / 0.33f},
                 {0.14f, 1.1f, -480 * 0.14f / 0.33f},
                 {0.21f, 0.8f, -480 * 0.21f / 0.33f},
                 {0.27f, 0.4f, -480 * 0.27f / 0.33f},
                 {0.33f, 0.0f, -480}};
    float at = 0;
    for (const auto& m : marks) {
        seconds(m.at - at);
        at = m.at;
        EXPECT_NEAR(gun->scale(), m.scale, 0.02f) << m.at;
        EXPECT_NEAR(gun->rotation(), m.rotation, 1.0f) << m.at;
    }
    seconds(0.01f);
    EXPECT_EQ(gun->numberOfRunningActions(), 0u);
}

TEST_F(PlayContract, AFloatingLabelShowsForAlmostOneSecondRisesAndRemovesItself) {
    RecordingLayer* l = playing();
    ASSERT_NE(l, nullptr);
    CCSprite* label = running(l->labelAction(0.28f));
    Ref<CCSprite> keep(label);
    label->setOpacity(0);
    label->setPosition(ccp(100, 200));
    seconds(0.27f);
    EXPECT_EQ(label->opacity(), 0) << "waits out its delay";
    seconds(0.13f);  // 0.12 s into the label: faded in
    EXPECT_GE(label->opacity(), 250);
    seconds(0.5f);  // 0.62 s: held, the fade out and the rise begin
    EXPECT_GE(label->opacity(), 250);
    EXPECT_EQ(label->position().y, 200.0f);
    seconds(0.34f);  // 0.96 s: faded out, still rising
    EXPECT_EQ(label->opacity(), 0);
    EXPECT_NEAR(label->position().y, 200 + 16.1f * 0.34f / 0.56f, 0.3f);
    EXPECT_NE(label->parent(), nullptr);
    seconds(0.23f);  // 1.19 s: the rise of 16.1 points is over and the label is gone
    EXPECT_NEAR(label->position().y, 216.1f, 0.01f);
    EXPECT_EQ(label->parent(), nullptr);
}

TEST_F(PlayContract, TheTransformOverlayHidesTheGunForItsDelayThenShowsItUnlessTheLevelIsOver) {
    // The transform lasts its animation's end point: 0.75 s here.
    bundle.writeFile("bianshenpao.json", obeltest::bytesOf(R"([{"filename": "[empty]", "index": 0, "parent": 0, "width": 320,
        "height": 480, "inpoint": 0, "outpoint": 0.75}])"));
    for (bool over : {false, true}) {
        RecordingLayer* l = playing();
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->gun, nullptr);
        ASSERT_NE(l->readyBullet, nullptr);
        ASSERT_NE(l->nextBullet, nullptr);
        l->replaceDpxlAe();
        frames(1, 0.0f);
        CCNode* overlay = nullptr;
        for (NSObject* o : *l->children())
            if (auto* d = dynamic_cast<DpxlLayer*>(o)) overlay = d;
        ASSERT_NE(overlay, nullptr) << over;
        EXPECT_EQ(overlay->zOrder(), GameLayer::kZDpxlLayer);
        EXPECT_EQ(overlay->position(), l->mapData->obelPosition());
        EXPECT_FLOAT_EQ(overlay->rotation(), l->gun->rotation());
        for (CCNode* n : {static_cast<CCNode*>(l->gun), static_cast<CCNode*>(l->gunMask),
                          static_cast<CCNode*>(l->readyBullet->body()), static_cast<CCNode*>(l->nextBullet->body()),
                          static_cast<CCNode*>(l->gunShadow)})
            if (n) {
                EXPECT_FALSE(n->isVisible()) << over;
            }
        if (over) l->gameState = GameLayer::kStateFailRoll;
        EXPECT_FLOAT_EQ(static_cast<DpxlLayer*>(overlay)->delayTime(), 0.75f);
        seconds(0.74f);
        EXPECT_NE(overlay->parent(), nullptr) << over;
        seconds(0.02f);
        EXPECT_EQ(overlay->parent(), nullptr) << over;
        EXPECT_EQ(l->gun->isVisible(), !over);
        EXPECT_EQ(l->readyBullet->body()->isVisible(), !over);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
}

TEST_F(PlayContract, ANewGameHearsTheFireCannonStartUntilItIsGone) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    const std::size_t observersBefore = center->observerCount();
    {
        AutoreleasePool inner;
        RecordingLayer* l = playing();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(center->observerCount(), observersBefore + 4);
        EXPECT_EQ(l->gunState, GameLayer::kGunNormal);
        center->postNotificationName("notification_Erupt_Start", nullptr);
        EXPECT_EQ(l->gunState, GameLayer::kGunErupt);
        // The props, boss and score-bar notifications reach a handler without disturbing play.
        for (const char* name : {"notification_Use_Prop", "notification_Boss_Angry", "notification_update_score_finished"})
            center->postNotificationName(name, nullptr);
        EXPECT_EQ(l->gameState, GameLayer::kStatePlay);
        scene->onExit();
        scene->cleanup();
        scene = nullptr;
    }
    // The controller is gone and its observers with it: a post reaches nothing (the sanitizer build would
    // catch a call on the freed controller).
    EXPECT_EQ(center->observerCount(), observersBefore);
    for (const char* name : {"notification_Erupt_Start", "notification_Use_Prop", "notification_Boss_Angry",
                             "notification_update_score_finished"})
        center->postNotificationName(name, nullptr);
}
