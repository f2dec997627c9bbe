/*
 * Pairs an action with a node so that a holder can start it later with one call. Running does
 * nothing while either is null, and replacing one affects only later runs.
 */
#include "ui/NodeActionBundle.h"

#include "actions/CCAction.h"
#include "nodes/CCNode.h"

NodeActionBundle* NodeActionBundle::bundleWithAction(CCAction* action, CCNode* node) {
    return obelCreate<NodeActionBundle>([&](NodeActionBundle* b) { return b->initWithAction(action, node); });
}

bool NodeActionBundle::initWithAction(CCAction* action, CCNode* node) {
    if (!NSObject::init()) return false;
    action_ = action;
    node_ = node;
    return true;
}

void NodeActionBundle::bundleRun() {
    if (node_ && action_) node_->runAction(action_);
}

void NodeActionBundle::setAction(CCAction* action) { action_ = action; }
void NodeActionBundle::setNode(CCNode* node) { node_ = node; }
