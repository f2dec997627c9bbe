// Slides one layer in and another out with move actions.
//
// A transition holds the layer that comes in (goIn) and the one that leaves (goOut). `transit(d)` starts
// the slide: the subclasses first put goIn one window width to the side it comes from, then move both
// layers by a window width over d seconds, so goIn ends where it stood and goOut ends a width away. When
// each layer's move has ended, `callback(layer, layer)` runs once for it. The transition neither adds nor
// removes the layers: both must already be on stage, and the caller removes the one that left (for
// example in an override of `callback`). The running actions keep the transition alive until both
// callbacks have run.
//
//   auto* t = KXCLayerTransition::transitionWithGoIn<KXCLayerTransitionSlideInLeft>(newLayer, oldLayer);
//   t->transit(0.3f);
#pragma once

#include "support/NSObject.h"

class CCFiniteTimeAction;
class CCLayer;
class CCNode;

class KXCLayerTransition : public NSObject {
public:
    template <class T = KXCLayerTransition>
    static T* transitionWithGoIn(CCLayer* goIn, CCLayer* goOut) {
        return obelCreate<T>([&](T* t) { return t->initWithGoIn(goIn, goOut); });
    }
    // Retains both layers; fails for a nil one.
    virtual bool initWithGoIn(CCLayer* goIn, CCLayer* goOut);

    // Starts the slide over `duration` seconds; nothing here, the subclasses slide.
    virtual void transit(float duration) { (void)duration; }
    // Runs once for each of the two layers when its move has ended, with that layer as both arguments
    // (the layer as a CCLayer* in `data`); nothing here.
    virtual void callback(CCNode* node, void* data) { (void)node; (void)data; }
    // Runs on the layer the action followed by a call of `callback` with the layer.
    void callbackAction(CCFiniteTimeAction* action, CCLayer* onLayer);

    CCLayer* goIn() const { return _goIn.get(); }
    CCLayer* goOut() const { return _goOut.get(); }

protected:
    // The director's window width: how far the layers slide.
    static float slideDistance();

private:
    Ref<CCLayer> _goIn;
    Ref<CCLayer> _goOut;
};

// The new layer enters from the left while the old one leaves to the right.
class KXCLayerTransitionSlideInLeft : public KXCLayerTransition {
public:
    void transit(float duration) override;
};

// The new layer enters from the right while the old one leaves to the left.
class KXCLayerTransitionSlideInRight : public KXCLayerTransition {
public:
    void transit(float duration) override;
};
