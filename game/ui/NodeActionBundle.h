// An action paired with the node that is to run it, so a screen can lay out its animations first and
// start them later (at once or from a timer); the bundle keeps both alive until then.
//
//   bundles.push_back(NodeActionBundle::bundleWithAction(CCFadeIn::actionWithDuration(0.3f), title));
//   …
//   for (auto& b : bundles) b->bundleRun();
#pragma once

#include "support/NSObject.h"

class CCAction;
class CCNode;

class NodeActionBundle : public NSObject {
public:
    static NodeActionBundle* bundleWithAction(CCAction* action, CCNode* node);
    bool initWithAction(CCAction* action, CCNode* node);

    // The node runs the action (nothing when either is missing).
    void bundleRun();

    CCAction* action() const { return action_; }
    void setAction(CCAction* action);
    CCNode* node() const { return node_; }
    void setNode(CCNode* node);

private:
    Ref<CCAction> action_;
    Ref<CCNode> node_;
};
