// A second pan and pinch layer for the map, meant to be driven by the platform's gesture recognizers. No
// screen creates it and no recognizer is built: what stands here is its arithmetic, fed with a recognizer's
// state (1 began, 2 changed), scale and translation.
//
//   BigMapDrapLayer* l = BigMapDrapLayer::node();
//   l->handlePinchFrom(BigMapDrapLayer::kStateBegan, 1.5f);   // scale 1.5 (kept within [1, 2])
//   l->handlePanFrom(BigMapDrapLayer::kStateBegan, CGPointZero);
//   l->handlePanFrom(BigMapDrapLayer::kStateChanged, ccp(10, 4));  // moves by (7, −2.8) when allowed
//
// A zoom out slides the position linearly towards (0, 0), reaching it at scale 1. A new position is taken
// only inside `allowRect`, which is empty until the first pinch, so panning before it moves nothing.
#pragma once

#include "nodes/CCLayer.h"

class BigMapDrapLayer : public CCLayer {
public:
    enum { kStateBegan = 1, kStateChanged = 2 };
    static constexpr float kMinScale = 1;
    static constexpr float kMaxScale = 2;
    static constexpr float kPanShare = 0.7f;

    template <class T = BigMapDrapLayer>
    static T* node() { return obelCreate<T>(); }

    // `lastScale` 1.
    bool init() override;

    // (size width − w, size height − h, |size width − w|, |size height − h|), with the layer's bounding box
    // (w, h) and its `size` (never set: (0, 0)).
    CGRect rectOfPositionAllow();
    void handlePinchFrom(int state, float recognizerScale);
    // `translation` in the view's points (y downwards).
    void handlePanFrom(int state, CGPoint translation);

    float lastScale() const { return lastScale_; }
    CGPoint lastPosition() const { return lastPosition_; }
    CGSize size() const { return size_; }
    CGRect allowRect() const { return allowRect_; }

private:
    float lastScale_ = 1;
    CGPoint lastPosition_ = CGPointZero;
    CGSize size_ = CGSizeZero;
    CGRect allowRect_ = CGRectZero;
};
