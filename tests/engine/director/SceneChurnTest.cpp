// Scene churn on a real (headless) view: thousands of scene changes of every kind (replace, two replaces
// in one frame, push and pop in one frame and across frames), each scene full of running actions,
// timers, a touch handler, batched sprites and a character-map label, with touches landing meanwhile.
// Nothing may be left behind: the live-object count ends where it started.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/UITouch.h"
#include "labels/CCLabelAtlas.h"
#include "nodes/CCLayer.h"
#include "nodes/CCTouchDispatcher.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/NSSet.h"

namespace {

struct Counters {
    long touches = 0, ticks = 0, calls = 0, moves = 0;
};

// The layer of a churned scene: a targeted touch handler while it runs, a per-frame update, a timer
// that rewrites its label, a repeating call to itself, and a batch of moving sprites whose moves call
// the layer back.
class ChurnLayer : public CCLayer {
public:
    static ChurnLayer* make(CCTexture2D* sheet, CCTexture2D* digits, Counters* counters) {
        return obelCreate<ChurnLayer>([&](ChurnLayer* l) { return l->initWith(sheet, digits, counters); });
    }
    bool initWith(CCTexture2D* sheet, CCTexture2D* digits, Counters* counters) {
        if (!CCLayer::init()) return false;
        _counters = counters;
        setTouchMode(kCCTouchesOneByOne);
        setTouchEnabled(true);
        scheduleUpdate();
        schedule(schedule_selector(ChurnLayer::tick), 0.02f);
        runAction(CCRepeatForever::actionWithAction(CCSequence::actionOne(
            CCDelayTime::actionWithDuration(0.03f), CCCallFunc::actionWithTarget(this, callfunc_selector(ChurnLayer::call)))));
        CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(sheet, 8);
        addChild(batch);
        for (int i = 0; i < 6; ++i) {
            CCSprite* s = CCSprite::spriteWithTexture(sheet, CGRectMake((i % 2) * 4.f, (i / 2) * 4.f, 4, 4));
            s->setPosition(CGPointMake(8.f + i * 8, 20));
            batch->addChild(s);
            s->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.2f, 90)));
            s->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOne(
                CCMoveBy::actionWithDuration(0.02f, CGPointMake(1, 0)),
                CCCallFuncN::actionWithTarget(this, callfuncN_selector(ChurnLayer::moved)))));
        }
        _label = obelCreate<CCLabelAtlas>([&](CCLabelAtlas* l) { return l->initWithString("0", digits, 12, 32, '0'); });
        if (!_label) return false;
        addChild(_label);
        return true;
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++_counters->touches;
        return true;
    }
    void update(float) override {}
    void tick(float) {
        ++_counters->ticks;
        _label->setString(std::to_string(_counters->ticks % 1000));
    }
    void call() { ++_counters->calls; }
    void moved(CCNode*) { ++_counters->moves; }

private:
    Counters* _counters = nullptr;
    CCLabelAtlas* _label = nullptr;  // a child
};

// A texture made in code: w × h pixels of one grey.
CCTexture2D* greyTexture(unsigned w, unsigned h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 180);
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, w, h,
                               CGSizeMake(static_cast<float>(w), static_cast<float>(h)));
    });
}

}  // namespace

TEST(SceneChurn, ThousandsOfSceneChangesLeaveNothingBehind) {
    HeadlessView hv(64, 64);
    ASSERT_TRUE(hv);
    auto* director = dynamic_cast<CCDirectorDisplayLink*>(hv.director);
    ASSERT_NE(director, nullptr);
    Counters counters;
    Ref<CCTexture2D> sheet, digits;
    {
        AutoreleasePool pool;
        sheet = greyTexture(8, 12);
        digits = greyTexture(120, 32);  // ten 12 × 32 cells, '0' to '9'
    }
    ASSERT_TRUE(sheet && digits);
    auto scene = [&] {
        CCScene* s = CCScene::node();
        ChurnLayer* layer = ChurnLayer::make(sheet, digits, &counters);
        if (layer) s->addChild(layer);
        return s;
    };
    double timestamp = 0;
    auto frame = [&] {
        AutoreleasePool pool;
        timestamp += 1.0 / 60;
        director->mainLoop(timestamp);  // the manual clock: 1/60 s a frame
    };
    auto touch = [&] {
        AutoreleasePool pool;
        UITouch* t = UITouch::touchAt(CGPointMake(32, 32), timestamp);
        director->touchDispatcher()->touchesBegan(NSSet::setWithObjects({t}), nullptr);
        director->touchDispatcher()->touchesEnded(NSSet::setWithObjects({t}), nullptr);
    };

    // Warm up with one scene of each kind of content, so what the engine keeps for good (shaders, the
    // configuration, the texture cache) exists before the baseline.
    { AutoreleasePool pool; director->runWithScene(scene()); }
    for (int i = 0; i < 3; ++i) frame();
    { AutoreleasePool pool; director->replaceScene(CCScene::node()); }
    frame();
    const long baseline = NSObject::liveObjectCount();

    constexpr int kChanges = 2500;
    int changes = 0;
    for (int i = 0; changes < kChanges; ++i) {
        {
            AutoreleasePool pool;
            switch (i % 6) {
                case 0:
                case 1:
                    director->replaceScene(scene());
                    ++changes;
                    break;
                case 2:  // two replaces in one frame: the first never runs
                    director->replaceScene(scene());
                    director->replaceScene(scene());
                    changes += 2;
                    break;
                case 3:  // push and pop in one frame: the running scene goes on
                    director->pushScene(scene());
                    director->popScene();
                    changes += 2;
                    break;
                case 4:  // push now, pop on the next turn
                    director->pushScene(scene());
                    ++changes;
                    break;
                case 5:
                    director->popScene();
                    ++changes;
                    break;
            }
        }
        frame();
        touch();
        frame();
    }
    // Everything really ran (each scene lives a few frames of 1/60 s).
    std::printf("churn: %d changes, %ld touches, %ld timer ticks, %ld calls, %ld sprite moves\n", changes,
                counters.touches, counters.ticks, counters.calls, counters.moves);
    EXPECT_GT(counters.touches, 1000);
    EXPECT_GT(counters.ticks, 300);
    EXPECT_GT(counters.calls, 300);
    EXPECT_GT(counters.moves, 1000);
    EXPECT_EQ(director->sceneStackCount(), 1u);

    // The last scene goes like the others; the view, caches and textures stay.
    { AutoreleasePool pool; director->replaceScene(CCScene::node()); }
    frame();
    EXPECT_EQ(NSObject::liveObjectCount(), baseline);
}
