/*
 * Checks layer state without a GL view: the director only gets a window size, and onEnter and
 * onExit are called by hand instead of running a scene. The touch tests watch which of the
 * dispatcher's two lists, standard or targeted, holds the layer's handler and with what settings.
 * The colour and gradient tests read the corner arrays that the setters refresh, and the multiplex
 * test follows parents and retain counts. Director and dispatcher are shared objects, so the
 * fixture clears the handlers before and after a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "director/CCDirector.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "nodes/CCTouchHandler.h"

namespace {

class Layers : public ::testing::Test {
protected:
    void SetUp() override {
        // The default layer sizes expected below, 320 by 480, come from this call.
        CCDirector::sharedDirector()->setWinSizeWithoutView(CGSizeMake(320, 480));
        dispatcher = CCDirector::sharedDirector()->touchDispatcher();
        // The tests read the handler lists through this pointer, so both accessors must lead to
        // the same dispatcher.
        ASSERT_EQ(CCTouchDispatcher::sharedDispatcher(), dispatcher);
        dispatcher->removeAllDelegates();
    }
    // A test stopped by a failed ASSERT never reaches its onExit; clearing here keeps its handler
    // from leaking into the next test.
    void TearDown() override { dispatcher->removeAllDelegates(); }
    CCTouchDispatcher* dispatcher = nullptr;
};

// Channels run from 0 to 1. The tolerance is far below one 8-bit step (1/255, about 0.004), so a
// colour off by one step fails.
void expectColor(const ccColor4F& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-5f);
    EXPECT_NEAR(c.g, g, 1e-5f);
    EXPECT_NEAR(c.b, b, 1e-5f);
    EXPECT_NEAR(c.a, a, 1e-5f);
}
}  // namespace

TEST_F(Layers, FreshLayerCoversTheWindowWithTouchOff) {
    CCLayer* l = CCLayer::node();
    EXPECT_EQ(l->contentSize(), CGSizeMake(320, 480));
    EXPECT_EQ(l->anchorPoint(), ccp(0.5f, 0.5f));
    EXPECT_TRUE(l->ignoreAnchorPointForPosition());
    EXPECT_FALSE(l->isTouchEnabled());
    EXPECT_EQ(l->touchPriority(), 0);
    EXPECT_EQ(l->touchMode(), kCCTouchesAllAtOnce);
    EXPECT_TRUE(l->touchSwallow());
}

TEST_F(Layers, RegistersOnEnterOnceAndUnregistersOnExit) {
    CCLayer* l = CCLayer::node();
    l->setTouchEnabled(true);  // not running: only stored
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
    // Entering is what turns the stored flag into a registered handler.
    l->onEnter();
    EXPECT_EQ(dispatcher->standardHandlers().size(), 1u);
    l->setTouchEnabled(true);  // unchanged value: no second handler
    EXPECT_EQ(dispatcher->standardHandlers().size(), 1u);
    l->onExit();
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
}

TEST_F(Layers, OneByOneModeRegistersATargetedSwallowingHandler) {
    CCLayer* l = CCLayer::node();
    l->onEnter();
    // Mode and priority are set while touch is still off, so enabling it registers once with both
    // already in place.
    l->setTouchMode(kCCTouchesOneByOne);
    l->setTouchPriority(-128);
    l->setTouchEnabled(true);
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
    // swallowsTouches is read through the targeted handler type, so the cast relies on this list
    // holding that type. The pointer is not reused after the swallow setting changes, since
    // re-registering may replace the handler; it is fetched again.
    auto* h = static_cast<CCTargetedTouchHandler*>(dispatcher->targetedHandlers()[0].get());
    EXPECT_EQ(h->priority(), -128);
    EXPECT_TRUE(h->swallowsTouches());
    l->setTouchSwallow(false);  // re-registers with the new setting
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
    EXPECT_FALSE(static_cast<CCTargetedTouchHandler*>(dispatcher->targetedHandlers()[0].get())->swallowsTouches());
    l->onExit();
}

// Priority, mode and swallowing changed while touch is on re-register the layer with the new setting (one
// handler, in the list of its mode); while touch is off they are only stored; an unchanged value keeps the
// very handler it has.
TEST_F(Layers, TouchSettingsChangedWhileEnabledReRegister) {
    CCLayer* l = CCLayer::node();
    l->onEnter();
    l->setTouchEnabled(true);
    ASSERT_EQ(dispatcher->standardHandlers().size(), 1u);
    // The address serves as identity: setting priority 0, the value a fresh layer has, must leave
    // this same object in the list.
    CCTouchHandler* first = dispatcher->standardHandlers()[0].get();
    l->setTouchPriority(0);
    EXPECT_EQ(dispatcher->standardHandlers()[0].get(), first) << "unchanged priority";
    l->setTouchPriority(7);
    ASSERT_EQ(dispatcher->standardHandlers().size(), 1u);
    EXPECT_EQ(dispatcher->standardHandlers()[0]->priority(), 7);
    // Changing the mode moves the layer between lists: out of the standard one, into the targeted
    // one, with priority 7 carried along.
    l->setTouchMode(kCCTouchesOneByOne);
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
    EXPECT_EQ(dispatcher->targetedHandlers()[0]->priority(), 7);
    l->setTouchPriority(-3);
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
    EXPECT_EQ(dispatcher->targetedHandlers()[0]->priority(), -3);
    EXPECT_TRUE(static_cast<CCTargetedTouchHandler*>(dispatcher->targetedHandlers()[0].get())->swallowsTouches());

    l->setTouchEnabled(false);
    EXPECT_TRUE(dispatcher->targetedHandlers().empty());
    l->setTouchPriority(11);  // touch off: stored only
    l->setTouchSwallow(false);
    EXPECT_TRUE(dispatcher->targetedHandlers().empty());
    EXPECT_TRUE(dispatcher->standardHandlers().empty());
    // Enabling again picks up the priority 11 and the swallow setting stored while touch was off.
    l->setTouchEnabled(true);
    ASSERT_EQ(dispatcher->targetedHandlers().size(), 1u);
    EXPECT_EQ(dispatcher->targetedHandlers()[0]->priority(), 11);
    EXPECT_FALSE(static_cast<CCTargetedTouchHandler*>(dispatcher->targetedHandlers()[0].get())->swallowsTouches());
    l->onExit();
}

TEST_F(Layers, ColourLayerKeepsColourOpacityAndVertices) {
    CCLayerColor* l = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 128), 100, 50);
    EXPECT_EQ(l->opacity(), 128);
    EXPECT_EQ(l->color(), ccc3(255, 0, 0));
    // Corners are numbered 0 lower left, 1 lower right, 2 upper left, 3 upper right, as the vertex
    // checks below bear out: 1 carries the width, 2 the height, 3 both.
    expectColor(l->squareColors()[3], 1, 0, 0, 128 / 255.0f);
    EXPECT_EQ(l->squareVertices()[3].x, 100);
    EXPECT_EQ(l->squareVertices()[3].y, 50);
    l->changeWidth(30);
    EXPECT_EQ(l->contentSize(), CGSizeMake(30, 50));
    EXPECT_EQ(l->squareVertices()[1].x, 30);
    EXPECT_EQ(l->squareVertices()[2].y, 50);
    l->changeHeight(7);
    EXPECT_EQ(l->squareVertices()[3].y, 7);
    EXPECT_EQ(l->squareVertices()[3].x, 30);
    // The corner colours must follow the opacity at once: alpha goes from 128/255 to 1 while red
    // stays.
    l->setOpacity(255);
    expectColor(l->squareColors()[0], 1, 0, 0, 1);
    // Without a size argument the layer takes the window's size.
    EXPECT_EQ(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 155))->contentSize(), CGSizeMake(320, 480));
}

TEST_F(Layers, OpacityCascadesOnlyFromACascadingParent) {
    CCLayerRGBA* parent = CCLayerRGBA::node();
    CCLayerRGBA* child = CCLayerRGBA::node();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(200);
    EXPECT_EQ(child->displayedOpacity(), 200);  // parent does not cascade: parent value 255
    parent->setCascadeOpacityEnabled(true);
    // Set again after cascading is switched on, so the check does not depend on the switch itself
    // updating the child.
    parent->setOpacity(128);
    // 128 × 200 / 255 is 100.39, and the cast cuts it to 100.
    EXPECT_EQ(child->displayedOpacity(), static_cast<uint8_t>(128 * 200 / 255.0));
}

// One gradient setup with its expected corner mix; the end colour's share is 1 - k.
struct GradientCase {
    // Points from the start colour towards the end colour with y upwards, so {0, -1} runs from top
    // to bottom.
    CGPoint vector;
    bool compressed;
    float k[4];  // share of the start colour at corners 0..3
};

// Deriving from Layers brings in its SetUp, so the window size is set for these cases too.
class GradientCorners : public Layers, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(GradientCorners, CornerColoursFollowTheVector) {
    const GradientCase& gc = GetParam();
    CCLayerGradient* g = CCLayerGradient::layerWithColor(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), gc.vector);
    g->setCompressedInterpolation(gc.compressed);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Start is pure red and end pure blue, so the red channel reads k directly and the blue
        // one 1 - k.
        expectColor(g->squareColors()[i], gc.k[i], 0, 1 - gc.k[i], 1);
    }
}

// The uncompressed shares are (√2 - 1) / (2√2) = 0.1464 and (√2 + 1) / (2√2) = 0.8536: a unit
// vector on a range as long as the diagonal stops short of the pure colours. Compressing stretches
// it to 0 and 1. The diagonal already reaches both ends, so its two cases agree.
INSTANTIATE_TEST_SUITE_P(
    Layers, GradientCorners,
    ::testing::Values(
        // Top to bottom: the top corners (2, 3) are the start colour, the bottom ones (0, 1) the end.
        GradientCase{{0, -1}, true, {0, 0, 1, 1}},
        GradientCase{{0, -1}, false, {0.14644662f, 0.14644662f, 0.8535534f, 0.8535534f}},
        // A diagonal puts the pure colours on corners 0 and 3 either way.
        GradientCase{{1, 1}, true, {1, 0.5f, 0.5f, 0}},
        GradientCase{{1, 1}, false, {1, 0.5f, 0.5f, 0}}));

// A zero vector has no direction to normalise, so all corners must fall back to the start colour.
// Both colours have alpha 0, and the opacity set afterwards gives 100/255.
TEST_F(Layers, GradientWithZeroVectorIsPlainStartColour) {
    CCLayerGradient* g = CCLayerGradient::layerWithColor(ccc4(10, 20, 30, 0), ccc4(0, 0, 255, 0), ccp(0, 0));
    g->setOpacity(100);
    for (int i = 0; i < 4; ++i) expectColor(g->squareColors()[i], 10 / 255.f, 20 / 255.f, 30 / 255.f, 100 / 255.f);
}

TEST_F(Layers, MultiplexSwitchesAndReleases) {
    CCLayer* a = CCLayer::node();
    CCLayer* b = CCLayer::node();
    // The trailing nullptr is not counted as a layer.
    CCLayerMultiplex* m = CCLayerMultiplex::layerWithLayers({a, b, nullptr});
    EXPECT_EQ(m->layerCount(), 2u);
    EXPECT_EQ(a->parent(), m);
    m->switchTo(1);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), m);
    // Counted while a is detached but still held by the multiplex, so becoming a child again adds
    // exactly one. The test does not touch b after the release, as it may be gone.
    uint32_t before = a->retainCount();
    m->switchToAndReleaseMe(0);  // b is let go of by the multiplex
    EXPECT_EQ(a->parent(), m);
    EXPECT_EQ(a->retainCount(), before + 1);
    m->switchTo(1);  // released slot: ignored
    EXPECT_EQ(m->enabledLayer(), 0u);
    m->switchTo(7);  // past the end: ignored
    EXPECT_EQ(m->enabledLayer(), 0u);
}
