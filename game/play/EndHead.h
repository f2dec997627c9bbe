// The warning at a path's end hole: ten small fluttering heads (`EndHead`) standing before the hole and
// a blinking warning sign, grouped per path in an `EndHeadLayer`. The level controller shows a path's layer
// while its chain's front ball is near the hole and hides it when the chain falls back.
//
//   EndHeadLayer* l = EndHeadLayer::layerWithMap(map, 1);   // heads at 182, 273, … path points before the end
//   l->show();   // the head farthest from the hole starts first; the sign blinks
//   l->show();   // nothing: already shown (the controller calls it every 0.05 s)
//   l->hide();
//
// Frames "butterfly_0.png" … "butterfly_4.png" and "endWaring.png" come from the sprite-frame cache.
#pragma once

#include <cstdint>

#include "actions/CCAction.h"
#include "nodes/CCLayer.h"
#include "sprites/CCSprite.h"

class CCArray;
class MapReader;

class EndHead : public CCSprite {
public:
    // Tag of the pulse and of the hide run.
    static constexpr int kTagPulse = 158;

    static EndHead* head() { return obelCreate<EndHead>([](EndHead* h) { return h->initHead(); }); }

    ~EndHead() override;

    // The frame "butterfly_0.png" and the flutter, not yet running.
    bool initHead();
    // Starts the flutter at once and, after `delay` seconds, the endless pulse (tag 158).
    void showWithDelay(float delay);
    // Stops the flutter and the pulse, then (tag 158) shrinks to 0 after `delay`, first growing back to 1
    // when caught between sizes.
    void hideWithDelay(float delay);

    CCRepeatForever* flutter() const { return animation_Forever_; }

private:
    Ref<CCRepeatForever> animation_Forever_;
};

class EndHeadLayer : public CCLayer {
public:
    static constexpr int kHeadCount = 10;
    // Tag of the sign's blink.
    static constexpr int kTagWarning = 1598;

    static EndHeadLayer* layerWithMap(MapReader* map, int32_t pathName) {
        return obelCreate<EndHeadLayer>(
            [&](EndHeadLayer* l) { return l->initHeadLayerWithMap(map, pathName); });
    }
    // The path index of head h on a path of `length` samples: trunc(L − h × 91 − 182) in single precision.
    static int32_t headIndex(int32_t length, int32_t h);

    ~EndHeadLayer() override;

    bool initHeadLayerWithMap(MapReader* map, int32_t pathName);
    // Only while hidden: shows the heads (farthest from the hole first, 0.2 s apart) and blinks the sign.
    void show();
    // Only while shown: hides the heads in the same order and delays, and the sign.
    void hide();
    // For ever: fade to 0 in 0.32 s and back to 180 in 0.32 s (tag 1598).
    CCAction* endWarningAction();

    // The base operation, then the same on every child, so a paused level freezes the heads too.
    void pauseSchedulerAndActions() override;
    void resumeSchedulerAndActions() override;

    // 1 while hidden, 0 while shown.
    int32_t currentState() const { return currentState_; }
    // Some head lies in a tunnel's hiding range: the controller adds the layer below the tunnel pictures.
    bool inshadow() const { return inshadow_; }
    CCArray* endHeads() const { return endHeads_; }
    CCSprite* endWaring() const { return endWaring_; }

private:
    Ref<CCArray> endHeads_;
    Ref<CCArray> actionStack_;
    bool acting_ = false;
    int32_t currentState_ = 1;
    CCSprite* endWaring_ = nullptr;  // a child
    bool inshadow_ = false;
};
