// The world map's pan and zoom: a full-window layer holding the map's picture in a content layer that one
// finger drags, a lifted finger flings, and two fingers pinch between the scales 0.7 and 1.4 (1.3 at the
// start), with soft borders of 15 points and rebounds at the edges.
//
//   SliderLayer* slider = SliderLayer::node();
//   slider->contentLayer()->addChild(mapPicture);   slider->contentLayer()->setContentSize(mapSize);
//   slider->setCanTouchMenu(dots);                  // a MapMenu inside the content: a pressed dot holds the map
//
// A handler of whole touch sets at priority 0. It moves only while its MapMenu lets it (`isPass`); without a
// menu it holds still. Fingers are told apart by their touches (one per pointer) and counted over all fingers
// down (MapTouches); the fling is measured with the touches' own time stamps, and a release stamped no later
// than the measure's start flings nothing (there is no speed to take).
//
// Limits, with the content's bounding box (x, y, w, h) in the slider's space, its anchor point (ax, ay), the
// window (W, H) and the border (bx, by):
//   bottom limit (ax·w − 15, ay·h − 15), top limit (W + 15 − w + ax·w, H + 15 − h + ay·h);
//   limitPosition keeps the position within [top − b, bottom + b] per axis (the maximum winning), so with the
//   border of 15 the picture's edges never come inside the window.
#pragma once

#include "map/MapMenu.h"
#include "map/MapTouches.h"
#include "nodes/CCLayer.h"

class CCScene;

class SliderLayer : public CCLayer {
public:
    static constexpr float kStartScale = 1.3f;
    static constexpr float kMinScale = 0.7f;
    static constexpr float kMaxScale = 1.4f;
    // Lifting the fingers above this scale brings it back here.
    static constexpr float kRestScale = 1.3f;
    static constexpr float kBorder = 15;
    // The fixed margin of the limits (not the border).
    static constexpr float kLimitMargin = 15;
    static constexpr float kReboundStep = 15;
    // Pinch knees: above 14/15 growing follows a fifth of the fingers' spread; below 7/15 it does not shrink.
    static constexpr float kSlowGrowthScale = 0.93333334f;
    static constexpr float kSlowGrowthShare = 0.2f;
    static constexpr float kNoShrinkScale = 0.46666667f;
    // Fling: v = (Δfinger / Δt) × (scale × 0.2) × 0.8 − 3.072 per axis, a 0.8 s sine-out move with a 0.2 s
    // rebound beside it.
    static constexpr float kFlingScaleShare = 0.2f;
    static constexpr float kFlingDamping = 0.8f;
    static constexpr float kFlingOffset = 3.072f;
    static constexpr float kFlingTime = 0.8f;
    static constexpr float kReboundTime = 0.2f;
    static constexpr float kScaleBackTime = 0.3f;
    static constexpr float kEdgeAdjustTime = 0.3f;
    static constexpr float kEdgeAdjustRate = 2.5f;
    // Direction classes of a drag.
    enum { kDirectionNone = 0, kDirectionVertical = 1, kDirectionHorizontal = 2 };

    template <class T = SliderLayer>
    static T* node() { return obelCreate<T>(); }
    // A new scene holding a new slider (no screen uses it).
    static CCScene* secne();

    ~SliderLayer() override;
    // The content layer (anchor (0, 0), positioned by its anchor point, scale 1.3), touches on, the border
    // 15 × 15, no finger tracked.
    bool init() override;

    void setBorder(CGSize border) { borderSize_ = border; }
    CGSize border() const { return borderSize_; }
    CCLayer* contentLayer() const { return bg_.get(); }
    void setContentLayer(CCLayer* layer);
    MapMenu* canTouchMenu() const { return canTouchMenu_; }
    void setCanTouchMenu(MapMenu* menu) { canTouchMenu_ = menu; }  // not retained

    void ccTouchesBegan(NSSet* touches, UIEvent* event) override;
    void ccTouchesMoved(NSSet* touches, UIEvent* event) override;
    void ccTouchesEnded(NSSet* touches, UIEvent* event) override;
    // Only the fingers' bookkeeping: a cancelled gesture leaves the content where it is.
    void ccTouchesCancelled(NSSet* touches, UIEvent* event) override;
    void onExit() override;

    // 0 for fewer than two fingers, else the distance between the first two (in pressing order), in the
    // slider's space. `touches` is the event's set; the fingers counted are all fingers down.
    float computDistance(NSSet* touches);
    // Moves the content's anchor point under the finger (or the midpoint of the first two) without moving the
    // picture, so that scaling happens about it. Nothing while the slider itself runs an action.
    void setAnchorPointWhenScaleChange(NSSet* touches);
    CGPoint limitPosition(CGPoint position);
    // Per axis: −15 above the top limit, else +15 below the bottom limit, else 0.
    CGPoint getRebound(CGPoint position);
    CGPoint getBottomLimit();
    CGPoint getTopLimit();
    float limitScale(float scale);
    // After a scale rebound: eases the content's edges back out of the window where they came within reach.
    void adjustEdges();

    // The gesture's state, for the map and its tests.
    UITouch* firstTouch() const { return firstTouch_.get(); }
    CGPoint firstPoint() const { return firstPoint_; }
    CGPoint nextPoint() const { return nextPoint_; }
    CGPoint startPosition() const { return startPosition_; }
    double startTimesTamp() const { return startTimesTamp_; }
    int fangxiang() const { return fangxiang_; }
    float distance() const { return distance_; }
    int lastTouchesCount() const { return lastTouchesCount_; }
    std::size_t fingerCount() const { return fingers_.count(); }

private:
    bool menuLetsGo() const { return canTouchMenu_ && canTouchMenu_->isPass(); }
    CGPoint pointOf(UITouch* touch);
    // The fingers down as a set, in pressing order.
    NSSet* fingerSet() const;
    CGSize windowSize() const;
    void fling(UITouch* touch);

    Ref<CCLayer> bg_;
    CGPoint firstPoint_ = CGPointMake(-1, -1);
    CGPoint nextPoint_ = CGPointZero;
    Ref<UITouch> firstTouch_;
    float distance_ = 0;
    double startTimesTamp_ = 0;
    CGPoint startPosition_ = CGPointMake(-1, -1);
    int fangxiang_ = kDirectionNone;
    CGSize borderSize_ = CGSizeMake(kBorder, kBorder);
    MapMenu* canTouchMenu_ = nullptr;  // not owned
    int lastTouchesCount_ = 0;
    MapTouches fingers_;
};
