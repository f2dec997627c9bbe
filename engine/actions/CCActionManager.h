// The action manager: keeps the running actions of every target and steps them once per frame.
//
// Usage:
//   CCActionManager* m = ...;                                    // the director owns one and registers
//   scheduler->scheduleUpdateForTarget(m, kCCPrioritySystem, false);   // its update before all others
//   m->addAction(action, node, !node->isRunning());              // starts the action on the target
//   m->removeActionByTag(7, node);
//
// Targets are stepped in the order in which they got their first action (since they last had none),
// each target's actions in the order they were added. An action that finishes is sent `stop` and
// removed in the frame of its last step; one removed from outside is not sent `stop`. Actions may add
// and remove actions of any target from inside their steps: an action removed during its own step
// stays alive until the step returns, and a target that loses all its actions meanwhile is dropped
// after its turn. The manager retains each target while it has actions, except targets owned by their
// tree (nodes, see `ccTargetLink`), which remove their actions when they are freed; every target is
// held during its turn. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "support/NSObject.h"
#include "support/ccOrderedMap.h"
#include "support/ccTargetLink.h"
#include "support/ccTargetSet.h"

class CCAction;

class CCActionManager : public NSObject {
public:
    CCActionManager();
    ~CCActionManager() override;

    // The action manager of the shared director. The director registers where it comes from, so this
    // layer does not depend on it; without a registered source the answer is nullptr.
    static CCActionManager* sharedManager();
    static void setSharedManagerSource(CCActionManager* (*source)());

    // Appends the action to the target's list (the same action twice runs twice) and starts it on the
    // target. A target's first action takes `paused`; later ones keep the target's flag.
    void addAction(CCAction* action, NSObject* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(NSObject* target);
    // Removes the action from the list of its `originalTarget`.
    void removeAction(CCAction* action);
    // Removes the first action of the target with that tag (and that original target).
    void removeActionByTag(int tag, NSObject* target);
    // The first action of the target with that tag, or nullptr.
    CCAction* getActionByTag(int tag, NSObject* target);
    // Paused or not; 0 for a target without actions.
    unsigned int numberOfRunningActionsInTarget(NSObject* target);

    // Pausing applies to targets that have actions; it creates nothing.
    void pauseTarget(NSObject* target);
    void resumeTarget(NSObject* target);
    // Pauses every target that is not paused; answers those targets.
    CCTargetSet pauseAllRunningActions();
    void resumeTargets(const CCTargetSet& targets);

    // One frame with the scheduler's (scaled) delta time.
    void update(float dt) override;

    std::string description() const override;

private:
    struct HashElement {
        std::vector<Ref<CCAction>> actions;
        unsigned int actionIndex = 0;
        bool currentActionSalvaged = false;  // the manager holds one extra reference to currentAction
        bool paused = false;
        ccTargetLink target;
        CCAction* currentAction = nullptr;
    };

    void removeActionAtIndex(std::size_t index, HashElement& element);
    void deleteHashElement(HashElement& element);

    ccOrderedMap<NSObject*, HashElement> _targets;
    HashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};
