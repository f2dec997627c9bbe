// What the screens use of the library's physics scroll layer (KXCUIScrollLayer): made with init, a
// direction of 1 (horizontal) or 2 (vertical), a content layer put in at z 0, the view's size set with
// setContentSize, the content offset set and read with its limits and the content layer's placement on and
// off stage, the delegate's two optional calls, the frame step that subclasses pass on to the base and that
// places the content every frame, drawing clipped to the layer's rectangle, and subclasses that register
// their touches at -128 without swallowing them. The library's own tests cover the physics
// (tests/commonlibs/controls/UIScrollLayerTest.cpp); these hold the interface the screens rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../commonlibs/controls/ControlsTestSupport.h"
#include "KXControls/KXCUIScrollLayer.h"
#include "nodes/CCLayer.h"
#include "nodes/CCTouchDispatcher.h"

namespace uiscrollcontract {

constexpr float kStep = 1.0f / 60;

// A delegate that answers only the end of rolling (the other call is optional).
class EndOnlyDelegate : public KXCUIScrollLayerDelegate {
public:
    void scrollLayerRollingDidEnd(KXCUIScrollLayer* layer) override { ends.push_back(layer); }
    std::vector<KXCUIScrollLayer*> ends;
};

class BothDelegate : public EndOnlyDelegate {
public:
    void scrollLayerRollingWillBegin(KXCUIScrollLayer* layer) override { begins.push_back(layer); }
    std::vector<KXCUIScrollLayer*> begins;
};

// The screens' lists: a frame step that adds its own work and passes on to the base, and touches
// registered at -128 without swallowing.
class ScreenList : public KXCUIScrollLayer {
public:
    void registerWithTouchDispatcher() override {
        if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, -128, false);
    }
    void onFrameUpdate(float dt) override {
        ++frameSteps;
        KXCUIScrollLayer::onFrameUpdate(dt);
    }
    void touchDownInside(CGPoint point) override {
        if (order) order->push_back("list");
        KXCUIScrollLayer::touchDownInside(point);
    }
    int frameSteps = 0;
    std::vector<std::string>* order = nullptr;
};

// A handler at the ordinary priority 0 that claims and swallows every touch.
class ClaimingLayer : public CCLayer {
public:
    void registerWithTouchDispatcher() override {
        if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, 0, true);
    }
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        if (order) order->push_back("claimer");
        return true;
    }
    std::vector<std::string>* order = nullptr;
};

class UIScrollLayerContract : public ctltest::ControlsFixture {
protected:
    KXCUIScrollLayer* list(CGSize view, CGSize content, int32_t direction) {
        auto* layer = KXCUIScrollLayer::node();
        layer->setDirection(direction);
        layer->setContentSize(view);
        auto* content_ = CCLayer::node();
        content_->setContentSize(content);
        layer->setContentLayer(content_);
        return layer;
    }
    void steps(int n) { tick(kStep, n); }
};

// init gives a layer with an (empty) content layer at z 0 and the window's size as its view; setContentLayer
// replaces it (the old one leaves the children) and contentLayer answers the new one.
TEST_F(UIScrollLayerContract, InitAndTheContentLayer) {
    auto* layer = KXCUIScrollLayer::node();
    ASSERT_NE(layer->contentLayer(), nullptr);
    EXPECT_EQ(layer->contentLayer()->parent(), layer);
    EXPECT_EQ(layer->contentLayer()->zOrder(), 0);
    EXPECT_EQ(layer->contentSize(), CGSizeMake(320, 480));
    EXPECT_EQ(layer->currentContentPosition(), CGPointZero);
    CCLayer* first = layer->contentLayer();
    Ref<CCLayer> keepFirst(first);
    auto* mine = CCLayer::node();
    mine->setContentSize(CGSizeMake(320, 2000));
    layer->setContentLayer(mine);
    EXPECT_EQ(layer->contentLayer(), mine);
    EXPECT_EQ(mine->parent(), layer);
    EXPECT_EQ(mine->zOrder(), 0);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(layer->childrenCount(), 1u);
}

// Direction 1 scrolls horizontally only, 2 vertically only: a diagonal drag over content larger than the
// view both ways moves the content along that axis alone.
TEST_F(UIScrollLayerContract, DirectionOneIsHorizontalAndTwoVertical) {
    struct Case {
        int32_t direction;
        bool x, y;
    };
    double t = 1;
    for (const Case c : {Case{1, true, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.direction);
        auto* layer = list(CGSizeMake(320, 480), CGSizeMake(2000, 2000), c.direction);
        scene->addChild(layer);
        start();
        down(200, 200, t);
        move(100, 300, t + 0.1);
        move(100, 300, t + 0.4);
        up(100, 300, t + 0.6);
        steps(5);
        const CGPoint p = layer->currentContentPosition();
        EXPECT_EQ(p.x != 0, c.x) << p.x;
        EXPECT_EQ(p.y != 0, c.y) << p.y;
        if (c.x) EXPECT_LT(p.x, 0);  // dragged left: the content's left edge left of the view's
        if (c.y) EXPECT_GT(p.y, 0);  // dragged up: towards the content's bottom
        layer->removeFromParent();
        t += 5;
    }
}

// The content offset: x at most 0 and, for content wider than the view, at least view width − content
// width; y at least 0 and, for content taller than the view, at most content height − view height. The
// content layer sits at (x, view height − content height + y): y = 0 shows the content's top. Off stage it
// is placed at once; on stage by the next frame step, and every frame step after puts it there again.
TEST_F(UIScrollLayerContract, TheContentOffsetItsLimitsAndThePlacement) {
    struct Case {
        const char* name;
        CGSize content;
        CGPoint asked, kept;
    };
    // A 300 × 200 view (the visible area set with setContentSize).
    const Case cases[] = {
        {"inside", {900, 800}, {-250, 300}, {-250, 300}},
        {"right of the left limit", {900, 800}, {0.5f, 10}, {0, 10}},
        {"past the far limits", {900, 800}, {-601, 601}, {-600, 600}},
        {"at the far limits", {900, 800}, {-600, 600}, {-600, 600}},
        {"above the top", {900, 800}, {-10, -0.5f}, {-10, 0}},
        {"content narrower and lower than the view", {100, 150}, {-40, 20}, {-40, 20}},
        {"content narrower and lower, past the near limits", {100, 150}, {40, -20}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float h = 200 - c.content.height;
        auto* off = list(CGSizeMake(300, 200), c.content, 2);
        off->setCurrentContentPosition(c.asked);
        EXPECT_EQ(off->currentContentPosition(), c.kept);
        EXPECT_EQ(off->contentLayer()->position(), CGPointMake(c.kept.x, h + c.kept.y));

        auto* on = list(CGSizeMake(300, 200), c.content, 1);
        scene->addChild(on);
        start();
        steps(1);
        on->setCurrentContentPosition(c.asked);
        EXPECT_EQ(on->currentContentPosition(), c.kept);
        steps(1);
        EXPECT_EQ(on->contentLayer()->position(), CGPointMake(c.kept.x, h + c.kept.y));
        on->contentLayer()->setPosition(CGPointMake(77, 77));  // moved behind the layer's back
        steps(1);
        EXPECT_EQ(on->contentLayer()->position(), CGPointMake(c.kept.x, h + c.kept.y));
        on->removeFromParent();
    }
    // y = 0 puts the content's top edge on the view's top edge.
    auto* top = list(CGSizeMake(300, 200), CGSizeMake(300, 1000), 2);
    top->setCurrentContentPosition(CGPointZero);
    EXPECT_EQ(top->contentLayer()->position().y + 1000, 200);
}

// The delegate hears rolling begin at the release and end at rest, each with the layer; a delegate that
// answers only the end is fine, and no delegate at all is too.
TEST_F(UIScrollLayerContract, DelegateCallsAreOptionalAndCarryTheLayer) {
    auto* layer = list(CGSizeMake(320, 480), CGSizeMake(320, 3000), 2);
    BothDelegate both;
    layer->setDelegate(&both);
    scene->addChild(layer);
    start();
    down(100, 100, 1.0);
    move(100, 300, 1.1);
    up(100, 320, 1.15);
    EXPECT_EQ(both.begins, (std::vector<KXCUIScrollLayer*>{layer}));
    EXPECT_TRUE(both.ends.empty());
    steps(300);
    EXPECT_EQ(both.ends, (std::vector<KXCUIScrollLayer*>{layer}));

    EndOnlyDelegate endOnly;
    layer->setDelegate(&endOnly);
    layer->setCurrentContentPosition(CGPointMake(0, 100));  // on stage: the end is reported next frame
    EXPECT_TRUE(endOnly.ends.empty());
    steps(1);
    EXPECT_EQ(endOnly.ends, (std::vector<KXCUIScrollLayer*>{layer}));

    layer->setDelegate(nullptr);
    down(100, 100, 5.0);
    up(100, 100, 5.5);
    steps(3);
    EXPECT_EQ(layer->rollingState(), KXCUIScrollLayer::kStateRest);
}

// A subclass's frame step runs every frame while the layer is on stage and, passing on to the base, keeps
// the content placed; off stage it does not run.
TEST_F(UIScrollLayerContract, TheFrameStepRunsEveryFrameOnStageAndPlacesTheContent) {
    auto* layer = KXCUIScrollLayer::node<ScreenList>();
    layer->setDirection(2);
    layer->contentLayer()->setContentSize(CGSizeMake(320, 1000));
    layer->setCurrentContentPosition(CGPointMake(0, 100));
    scene->addChild(layer);
    start();
    const int before = layer->frameSteps;
    steps(10);
    EXPECT_EQ(layer->frameSteps - before, 10);
    EXPECT_EQ(layer->contentLayer()->position(), CGPointMake(0, 480 - 1000 + 100));
    Ref<ScreenList> keep(layer);
    layer->removeFromParent();
    const int offStage = layer->frameSteps;
    steps(5);
    EXPECT_EQ(layer->frameSteps, offStage);
}

// A subclass that registers at -128 without swallowing hears a touch before an ordinary handler at 0,
// which still gets it.
TEST_F(UIScrollLayerContract, ASubclassAtMinus128HearsFirstAndSwallowsNothing) {
    std::vector<std::string> order;
    auto* claimer = ClaimingLayer::node<ClaimingLayer>();
    claimer->order = &order;
    claimer->setTouchEnabled(true);
    auto* layer = KXCUIScrollLayer::node<ScreenList>();
    layer->order = &order;
    scene->addChild(claimer);
    scene->addChild(layer);
    start();
    down(100, 100, 1.0);
    up(100, 100, 1.1);
    EXPECT_EQ(order, (std::vector<std::string>{"list", "claimer"}));
}

// Drawing is clipped to the layer's rectangle: content larger than the view draws nothing outside it.
TEST_F(UIScrollLayerContract, DrawingIsClippedToTheLayersRectangle) {
    auto* layer = list(CGSizeMake(100, 80), CGSizeMake(300, 300), 3);
    layer->setPosition(CGPointMake(50, 70));
    layer->contentLayer()->addChild(CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255), 300, 300));
    layer->setCurrentContentPosition(CGPointMake(-100, 100));
    scene->addChild(layer);
    start();
    draw();
    const platform::Image shot = view.view->readPixels();
    auto lit = [&](int x, int glY) { return shot.pixel(x, shot.height - 1 - glY)[0] > 128; };
    EXPECT_TRUE(lit(50, 70));
    EXPECT_TRUE(lit(149, 149));
    EXPECT_FALSE(lit(49, 100));
    EXPECT_FALSE(lit(150, 100));
    EXPECT_FALSE(lit(100, 69));
    EXPECT_FALSE(lit(100, 150));
}

}  // namespace uiscrollcontract
