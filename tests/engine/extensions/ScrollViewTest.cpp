#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ExtensionsTestSupport.h"
#include "extensions/CCScrollView.h"
#include "nodes/CCLayer.h"

using namespace exttest;

namespace {

class Listener : public CCScrollViewDelegate {
public:
    void scrollViewDidScroll(CCScrollView* v) override { offsets.push_back(v->contentOffset()); }
    std::vector<CGPoint> offsets;
};

class ScrollViewTest : public Stage {
protected:
    // A 200 × 200 view at the lower left of the window over content of the given size.
    CCScrollView* makeView(CGSize content, int direction = kCCScrollViewDirectionVertical) {
        CCScrollView* v = CCScrollView::scrollViewWithViewSize(CGSizeMake(200, 200));
        v->setContentSize(content);
        v->setDirection(direction);
        v->setDelegate(&listener);
        scene->addChild(v);
        return v;
    }
    Listener listener;
};

void expectOffset(const CCScrollView* v, float x, float y) {
    EXPECT_FLOAT_EQ(v->contentOffset().x, x);
    EXPECT_FLOAT_EQ(v->contentOffset().y, y);
}

}  // namespace

TEST_F(ScrollViewTest, DefaultsAndBounds) {
    CCScrollView* v = makeView(CGSizeMake(200, 1000));
    EXPECT_TRUE(v->isEnabled());
    EXPECT_TRUE(v->bounces());
    EXPECT_TRUE(v->clipToBounds());
    EXPECT_FALSE(v->isDragging());
    EXPECT_EQ(v->maxContainerOffset().y, 0);
    EXPECT_EQ(v->minContainerOffset().y, -800);
    EXPECT_FLOAT_EQ(v->maxInset().y, 60);
    EXPECT_FLOAT_EQ(v->minInset().y, -860);
    EXPECT_EQ(v->container_()->parent(), v);
    EXPECT_EQ(v->container_()->anchorPoint().x, 0);
    EXPECT_FALSE(v->container_()->ignoreAnchorPointForPosition());
    // Children go into the container, placed by their corner.
    CCNode* child = CCNode::node();
    child->setAnchorPoint(ccp(0.5f, 0.5f));
    v->addChild(child);
    EXPECT_EQ(child->parent(), v->container_());
    EXPECT_EQ(child->anchorPoint().x, 0);
    // The view's own scale multiplies the reported content size, not the container's.
    v->setScale(2);
    EXPECT_EQ(v->contentSize().height, 2000);
    EXPECT_EQ(v->container_()->contentSize().height, 1000);
    EXPECT_EQ(CCScrollView::node<CCScrollView>(), nullptr);  // needs a view size
    // An unchanged view size keeps the insets; a new one recomputes them.
    v->setScale(1);
    v->setViewSize(CGSizeMake(200, 200));
    EXPECT_FLOAT_EQ(v->minInset().y, -860);
    v->setViewSize(CGSizeMake(200, 100));
    EXPECT_FLOAT_EQ(v->minInset().y, -900 - 30);
}

TEST_F(ScrollViewTest, DraggingMovesTheContentAndTellsTheDelegate) {
    CCScrollView* v = makeView(CGSizeMake(200, 1000));
    v->setContentOffset(ccp(0, -400));
    listener.offsets.clear();
    down(100, 100);
    EXPECT_TRUE(v->isDragging());
    move(130, 120);  // direction 1: the horizontal part is dropped
    expectOffset(v, 0, -380);
    move(90, 70);
    expectOffset(v, 0, -430);
    EXPECT_EQ(listener.offsets.size(), 2u);
    EXPECT_FLOAT_EQ(v->scrollDistance().y, -50);
    up(90, 70);
    EXPECT_FALSE(v->isDragging());

    CCScrollView* h = CCScrollView::scrollViewWithViewSize(CGSizeMake(200, 200));
    h->setContentSize(CGSizeMake(1000, 1000));
    h->setDirection(kCCScrollViewDirectionHorizontal);
    h->setPosition(ccp(0, 250));
    scene->addChild(h);
    down(150, 300);
    move(120, 340);
    EXPECT_FLOAT_EQ(h->contentOffset().x, -30);
    EXPECT_FLOAT_EQ(h->contentOffset().y, 0);
    up(120, 340);
}

TEST_F(ScrollViewTest, BouncesLetTheContentPassTheEdgeByAThirdOfTheViewAtMost) {
    CCScrollView* v = makeView(CGSizeMake(200, 1000));
    down(100, 10);
    move(100, 190);  // pulls the bottom of the content 180 up past its edge
    expectOffset(v, 0, 60);
    // On release: it coasts into the inset, stops there and snaps back to the edge in 0.35 s.
    up(100, 190);
    frame();
    expectOffset(v, 0, 60);
    frames(10);
    EXPECT_GT(v->contentOffset().y, 0);
    EXPECT_LT(v->contentOffset().y, 60);
    frames(15);
    expectOffset(v, 0, 0);
    EXPECT_EQ(listener.offsets.back().y, 0);  // the delegate heard where it ended

    v->setBounces(false);
    down(100, 190);
    move(100, 10);  // pushes the top of the content down: bounds are the true ones without bounces
    move(100, 100);
    move(100, 20);
    expectOffset(v, 0, -170);
    up(100, 20);
    down(100, 10);
    move(100, 195);
    expectOffset(v, 0, 0);
    up(100, 195);
}

TEST_F(ScrollViewTest, CoastingLosesFivePercentAFrameAndStopsAtOnePoint) {
    CCScrollView* v = makeView(CGSizeMake(200, 5000));
    v->setContentOffset(ccp(0, -2000));
    down(100, 100);
    move(100, 110);
    move(100, 120);  // 10 points in the last step
    up(100, 120);
    const float start = v->contentOffset().y;
    EXPECT_FLOAT_EQ(start, -1980);
    std::vector<float> steps;
    float last = start;
    for (int i = 0; i < 80; ++i) {
        frame();
        steps.push_back(v->contentOffset().y - last);
        last = v->contentOffset().y;
    }
    ASSERT_GE(steps.size(), 3u);
    // The first frame may come with no time passed; coasting counts frames, not time.
    size_t first = 0;
    while (first < steps.size() && steps[first] == 0) ++first;
    ASSERT_LT(first + 2, steps.size());
    EXPECT_FLOAT_EQ(steps[first], 10);
    EXPECT_FLOAT_EQ(steps[first + 1], 9.5f);
    EXPECT_NEAR(steps[first + 2], 9.025f, 1e-4);
    // It stops on the first frame whose remaining velocity is 1 or less: 10 × 0.95^45 = 0.99.
    size_t moving = 0;
    for (size_t i = first; i < steps.size() && steps[i] != 0; ++i) ++moving;
    EXPECT_EQ(moving, 45u);
    EXPECT_NEAR(steps[first + 44], 10 * std::pow(0.95f, 44.f), 1e-3);
    EXPECT_FALSE(v->isDragging());
}

TEST_F(ScrollViewTest, ATapStartsNoCoastingAndANewTouchStopsIt) {
    CCScrollView* v = makeView(CGSizeMake(200, 5000));
    v->setContentOffset(ccp(0, -2000));
    down(100, 100);
    up(100, 100);
    frames(3);
    expectOffset(v, 0, -2000);

    down(100, 100);
    move(100, 130);
    up(100, 130);
    frames(3);
    const float coasting = v->contentOffset().y;
    EXPECT_GT(coasting, -1970);
    down(100, 50);  // a new finger: coasting ends at its next frame
    frames(3);
    EXPECT_FLOAT_EQ(v->contentOffset().y, coasting);
    up(100, 50);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWithTwoFingersDoNotScroll) {
    CCScrollView* v = makeView(CGSizeMake(200, 1000));
    v->setContentOffset(ccp(0, -400));
    down(250, 100);  // right of the view
    EXPECT_FALSE(v->isDragging());
    EXPECT_EQ(v->touchPoint_().x, -1);
    move(100, 150);  // its later moves are ignored even inside
    expectOffset(v, 0, -400);
    up(100, 150);

    // A move that leaves the view does not scroll, but the finger's place is kept.
    down(100, 100);
    move(100, 300);
    expectOffset(v, 0, -400);
    move(100, 150);
    expectOffset(v, 0, -550);
    up(100, 150);
    frames(60);

    // Two fingers at once: no single touch point, moves ignored.
    v->setContentOffset(ccp(0, -400));
    UITouch* a = UITouch::touchAt(ccp(50, 380), t, hv->view);
    UITouch* b = UITouch::touchAt(ccp(150, 380), t, hv->view);
    dispatcher()->touchesBegan(NSSet::setWithObjects({a, b}), UIEvent::eventWithTimestamp(t));
    EXPECT_TRUE(v->isDragging());
    EXPECT_EQ(v->touchPoint_().y, -1);
    a->updateTouch(ccp(50, 300), UITouchPhaseMoved, t);
    dispatcher()->touchesMoved(NSSet::setWithObject(a), UIEvent::eventWithTimestamp(t));
    expectOffset(v, 0, -400);
    dispatcher()->touchesEnded(NSSet::setWithObjects({a, b}), UIEvent::eventWithTimestamp(t));
    frames(3);
    expectOffset(v, 0, -400);

    // Disabled or hidden: nothing at all.
    v->setIsEnabled(false);
    down(100, 100);
    EXPECT_FALSE(v->isDragging());
    up(100, 100);
    v->setIsEnabled(true);
    v->setVisible(false);
    down(100, 100);
    EXPECT_FALSE(v->isDragging());
    up(100, 100);
}

TEST_F(ScrollViewTest, ContentSmallerThanTheViewIsPinnedAtTheMinimum) {
    CCScrollView* v = makeView(CGSizeMake(200, 120));
    EXPECT_EQ(v->minContainerOffset().y, 80);
    v->setContentOffset(ccp(0, -30));
    v->relocateContainer(false);
    expectOffset(v, 0, 80);  // at most 0 first, then at least 80: the minimum wins
    v->setContentOffset(ccp(0, 200));
    v->relocateContainer(false);
    expectOffset(v, 0, 80);
    listener.offsets.clear();
    v->relocateContainer(false);  // nothing to change: nothing said
    EXPECT_TRUE(listener.offsets.empty());
}

TEST_F(ScrollViewTest, AnimatedOffsetsTakeAThirdOfASecondAndAreNotClamped) {
    CCScrollView* v = makeView(CGSizeMake(200, 1000));
    v->setContentOffset(ccp(0, -2000), true);
    frames(10);
    EXPECT_GT(v->contentOffset().y, -2000);
    EXPECT_LT(v->contentOffset().y, 0);
    EXPECT_GT(listener.offsets.size(), 5u);
    frames(15);
    expectOffset(v, 0, -2000);
    const size_t heard = listener.offsets.size();
    frames(5);
    EXPECT_EQ(listener.offsets.size(), heard);  // the per-frame reports stopped with the move
}

TEST_F(ScrollViewTest, AViewRemovedFromItsSceneHearsNoTouchesAndIsFreed) {
    scene->addChild(CCNode::node());  // the scene's child list, which stays
    const long before = NSObject::liveObjectCount();
    CCScrollView* v = nullptr;
    {
        AutoreleasePool pool;
        v = makeView(CGSizeMake(200, 1000));
        CCLayer* inner = CCLayer::node();
        v->addChild(inner);
    }
    EXPECT_NE(dispatcher()->findHandler(v), nullptr);
    // Leave it mid-coast and mid-animation.
    down(100, 100);
    move(100, 140);
    up(100, 140);
    frame();
    {
        AutoreleasePool pool;  // as the frame loop drains one a frame
        v->setContentOffset(ccp(0, -300), true);
    }
    frame();
    {
        AutoreleasePool pool;
        v->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(dispatcher()->standardHandlers().size(), 0u);
    listener.offsets.clear();
    down(100, 100);
    move(100, 150);
    up(100, 150);
    frames(30);
    EXPECT_TRUE(listener.offsets.empty());
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

