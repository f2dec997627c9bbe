// The base of the end screens: it keeps the exit animations a screen queues while it lays itself out and
// plays them all when the player leaves the screen, and it silences the background music while an end
// screen is in the node tree.
//
//   queueOutAnimation(CCMoveBy::actionWithDuration(0.25f, CGPointMake(-4 * w, 0)), caption);
//   …
//   doOutAnimations();   // every queued node runs its action, in queue order
//
// The queue is not emptied by a run (a second run starts the same actions again).
#pragma once

#include <cstddef>
#include <cstdint>

#include "nodes/CCLayer.h"
#include "support/NSArray.h"
#include "support/NSObject.h"

// The level scene an end screen stands in (as its content layer's child): on to the next world stage or the
// map, back to the menus, or the level again.
class GameWinFailLayerParent {
public:
    virtual void toNextWorldLevelWithIsPass(bool pass, int32_t gold) = 0;
    virtual void toMenuForWinFail() = 0;
    virtual void doReplayWithBackGround(bool withBackground) = 0;

protected:
    ~GameWinFailLayerParent() = default;
};

class CCAction;
class CCNode;

class GameWinFailLayerBase : public CCLayer {
public:
    static constexpr std::size_t kBundleCapacity = 20;

    bool init() override;
    // Every queued bundle's node runs its action, in queue order.
    void doOutAnimations();
    // Pauses the background music (its volume), then enters.
    void onEnter() override;
    // Resumes the background music (when music is switched on), then exits.
    void onExit() override;

    // The queued exit animations (NodeActionBundle), owned by the layer.
    NSMutableArray* naBundles() const { return naBundles_; }
    // Queues the node's exit action (nothing when either is missing).
    void queueOutAnimation(CCAction* action, CCNode* node);

private:
    Ref<NSMutableArray> naBundles_;
};
