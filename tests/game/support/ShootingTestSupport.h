// The shooting tests: a level controller on a content level (its frame loop stopped, so each test steps what
// it means to), fixture chains laid on the level's path, bullets placed by hand, touches through the real
// dispatcher, and a probe subclass that records the level-flow calls the shot makes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "KeyCoder.h"
#include "MenuTouches.h"
#include "app/Helper.h"
#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"
#include "nodes/CCLayer.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/MagicBonus.h"
#include "play/MapReader.h"
#include "play/ObelPointInfo.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"

namespace shoottest {

// The value random() answers for a uniform draw of u.
inline long draw(double u) { return static_cast<long>(u * 2147483648.0); }

// The engine's random source answers these values in turn, then 0 (until the test's end).
inline void script(std::vector<long> values) {
    auto queue = std::make_shared<std::vector<long>>(values);
    auto at = std::make_shared<size_t>(0);
    ccSetRandomSource([queue, at] { return *at < queue->size() ? (*queue)[(*at)++] : 0L; });
}

// A level controller that records what the shot asks of the level flow.
class ProbeLayer : public GameLayer {
public:
    struct Label {
        int32_t score, combo, gap, color;
        std::vector<int> magics;
        CGPoint place;
    };
    std::vector<Label> labels;
    std::vector<std::string> calls;
    std::vector<int32_t> clearedColors;

    using GameLayer::bigGun;
    using GameLayer::bomb;
    using GameLayer::clearSameColor;
    using GameLayer::refreshColor;
    using GameLayer::isClassicMode_;

    // The floating texts of a drop hit: (kind, score, gold).
    struct Bonus {
        int32_t kind, score, gold;
    };
    std::vector<Bonus> bonuses;
    void magicBonus(int32_t kind, int32_t score, int32_t gold, CGPoint at, int32_t color) override {
        bonuses.push_back({kind, score, gold});
        GameLayer::magicBonus(kind, score, gold, at, color);
    }

    void clearLabelSet(int32_t score, int32_t combo, int32_t gap, CCArray* magics, CGPoint place, int32_t color) override {
        Label l{score, combo, gap, color, {}, place};
        if (magics)
            for (NSObject* o : *magics) l.magics.push_back(static_cast<NSNumber*>(o)->intValue());
        labels.push_back(l);
        GameLayer::clearLabelSet(score, combo, gap, magics, place, color);
    }
    void printer(ObelNode*, NodeContainer*) override { calls.push_back("printer"); }
    void bomb(ObelNode*, bool, bool) override { calls.push_back("bomb"); }
    void eatBall(ObelNode*) override { calls.push_back("eatBall"); }
    void bigGun(float) override { calls.push_back("bigGun"); }
    bool doInBallBadMagic(ObelNode* ball, NodeContainer*) override {
        calls.push_back(ball->isBadMagicInBall() ? "badMagic" : "plainNeighbour");
        return false;
    }
    void clearSameColor(int32_t color) override {
        calls.push_back("clearSameColor");
        clearedColors.push_back(color);
        // The laser removes every ball of the colour (reason 4), as the level flow will.
        for (NodeContainer* chain : {path1.get(), path2.get()}) {
            if (!chain) continue;
            CCArray* same = CCArray::array();
            for (ObelNode* b = chain->firstBall(); b != chain->tailBall(); b = b->nextNode())
                if (b->color() == color) same->addObject(b);
            removeNodes(same, chain, 4);
        }
    }
    void huKouTuoXian() override {
        calls.push_back("revive");
        GameLayer::huKouTuoXian();
    }
    void doGameFail(NodeContainer* chain, ObelNode* ball) override {
        calls.push_back("fail");
        GameLayer::doGameFail(chain, ball);
    }
    void findABallAndMakeItMagic(int32_t code) override { calls.push_back("magic" + std::to_string(code)); }
    void refreshColor() override { calls.push_back("refreshColor"); }
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

// Counts posts of one notification.
class Counter : public NSObject {
public:
    static Counter* counting(const char* name) {
        auto* c = obelCreate<Counter>();
        NSNotificationCenter::defaultCenter()->addObserver(c, notification_selector(Counter::heard), name, nullptr);
        return c;
    }
    ~Counter() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }
    void heard(NSObject*) { ++count; }
    int count = 0;
};

// A drop record of the kind at the point, for `MagicBonus::initWithCoder`.
inline void KeyCoderFor(obeltest::KeyCoder& c, int kind, CGPoint at) {
    c.ints["key_magicbonusname"] = kind;
    c.objects["key_magicbonuspos"] = NSString::stringWithString(NSStringFromCGPoint(at));
    c.floats["key_magicbonuslifetime"] = 5;
}

class ShootTest : public obeltest::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        ccSeedRandom(7);
        random = std::make_unique<ccScopedRandomSource>(7);
        GameLayer::resetSulkCount();
        GameDataManager::singleton()->loadAll();
        const std::string imageAr = resourceArchivePath("image.ar");
        for (int c = 1; c <= 7; ++c)
            addArchiveFrameName(CCSpriteFrameCache::sharedSpriteFrameCache(), "colorpack" + std::to_string(c) + ".plist",
                                "colorpack" + std::to_string(c) + ".png", imageAr);
        Helper::singleton()->updateFrameCaches();
    }
    void TearDown() override {
        random.reset();
        Helper::end();
        ContentFixture::TearDown();
    }

    // A classic level in play (state 0) with its gun in place and touches on; its frame loop stopped and its
    // chains emptied unless `keepPlaying`.
    ProbeLayer* startLevel(int pack, int level, bool keepPlaying = false) {
        return startLevelAs<ProbeLayer>(pack, level, keepPlaying);
    }
    // The same with a probe of the test's own kind.
    template <class Probe>
    Probe* startLevelAs(int pack, int level, bool keepPlaying = false) {
        map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(pack, level); });
        EXPECT_TRUE(map && map->comput());
        Probe* probe = obelCreate<Probe>([&](Probe* l) { return l->initNewGameWithMapData(map, true); });
        layer = probe;
        EXPECT_NE(layer, nullptr);
        CCLayer* content = CCLayer::node();
        scene()->addChild(content);
        content->addChild(layer);
        frame();
        layer->startLightFinish();
        advance(1.0);  // the gun's entry (0.92 s) ends and touches are taken
        if (layer->guideType() == 2 && layer->magicBonusDrop()) {
            // A level of the gift guide waits for it after the gun's entry: it ends as the score bar ends
            // it, and its tutorial gift goes.
            layer->magicBonusDrop()->remove(false, true);
            layer->releaseMagicBonus();
            layer->resume();
            layer->setTouchEnabled(true);
            advance(0.1);
        }
        EXPECT_TRUE(layer->isGunHavedAppear_);
        if (!keepPlaying) {
            layer->unscheduleAllSelectors();
            layer->gameState = GameLayer::kStatePlay;
            emptyChain(layer->path1);
            if (layer->path2) emptyChain(layer->path2);
            layer->sInfo = GameScoreInfos{};
            layer->sInfo.systemCombo = 1;
        }
        sounds->clear();
        return probe;
    }

    void emptyChain(NodeContainer* c) {
        while (c->length() > 0) {
            ObelNode* b = c->firstBall();
            if (b->body()) b->body()->removeFromParent();
            if (b->bodyShadow()) b->bodyShadow()->removeFromParent();
            b->setBody(nullptr);
            b->setBodyShadow(nullptr);
            c->removeNode(b);
        }
        c->removeAllFastMoveSet();
        c->cleanInertiaEngines(c->inertiaEngines());
        if (layer->magicBalls) layer->magicBalls->removeAllObjects();
        layer->pointedNode = nullptr;
    }

    // A ball of the colour appended at the rear of the chain at the path index, with its sprites on the layer.
    ObelNode* put(NodeContainer* c, int32_t color, int32_t index, int32_t effect = 0) {
        ObelNode* n = ObelNode::nodeWithColor(color, color);
        n->setPostionIndexSmall(index * 10);
        n->changePositionIndex(index);
        n->setRealIndex(index);
        n->setParentPath(c);
        c->insertNodeToTail(n);
        Ball* body = Ball::ballWithColor(color);
        body->setPosition(pathAt(c, index));
        layer->addChild(body, GameLayer::kZBall);
        n->setBody(body);
        BallShadow* shadow = BallShadow::ballShadow();
        layer->shadowBatch->addChild(shadow);
        n->setBodyShadow(shadow);
        if (effect) n->addInBallMagicEffect(effect);
        return n;
    }
    // The chain's main engine on a ball, at a force.
    void core(NodeContainer* c, ObelNode* ball, int32_t force = 0) { c->assignMainEngine(ball, force); }

    CGPoint pathAt(NodeContainer* c, int32_t index) const { return map->infoOf(index, c->pathName())->position(); }
    // The unit normal of the path at an index (the path's direction turned a quarter to the left).
    CGPoint normalAt(NodeContainer* c, int32_t index) const {
        const CGPoint d = ccVectorNormalized(ccpSub(pathAt(c, index + 5), pathAt(c, index - 5)));
        return ccp(-d.y, d.x);
    }

    // A flying ball of the colour with its sprite at the point (the layer owns it as `bullet`).
    ObelNode* fly(int32_t color, CGPoint at, int32_t effect = 0) {
        ObelNode* n = ObelNode::nodeWithColor(color, color);
        Ball* body = Ball::ballWithColor(color);
        body->setPosition(at);
        layer->addChild(body, GameLayer::kZBall);
        n->setBody(body);
        BallShadow* shadow = BallShadow::ballShadow();
        shadow->setVisible(false);
        layer->shadowBatch->addChild(shadow);
        n->setBodyShadow(shadow);
        if (effect) n->addInBallMagicEffect(effect);
        layer->bullet = n;
        return n;
    }
    // Runs the insertion to its end (the hit step's call and the ten more).
    void finishInsertion() {
        for (int i = 0; i < 20 && layer->insertingBullet; ++i) layer->updateInsertingBullet();
    }
    std::vector<int32_t> colors(NodeContainer* c) const {
        std::vector<int32_t> out;
        for (ObelNode* b = c->firstBall(); b != c->tailBall(); b = b->nextNode()) out.push_back(b->color());
        return out;
    }
    std::vector<int32_t> indices(NodeContainer* c) const {
        std::vector<int32_t> out;
        for (ObelNode* b = c->firstBall(); b != c->tailBall(); b = b->nextNode()) out.push_back(b->postionIndex());
        return out;
    }

    // Touches in window points (origin lower left), through the view's touch input.
    void touch(menutest::WindowEvent::Type type, CGPoint p) {
        if (!player) player = std::make_unique<menutest::TouchPlayer>(view.view);
        player->play({{type, p.x, 480 - p.y}});
    }
    void down(CGPoint p) { touch(menutest::kDown, p); }
    void move(CGPoint p) { touch(menutest::kMove, p); }
    void up(CGPoint p) { touch(menutest::kUp, p); }
    void tap(CGPoint p) {
        down(p);
        up(p);
    }
    CGPoint shooter() const { return map->obelPosition(); }

    std::unique_ptr<ccScopedRandomSource> random;
    std::unique_ptr<menutest::TouchPlayer> player;
    Ref<MapReader> map;
    ProbeLayer* layer = nullptr;
};

}  // namespace shoottest
