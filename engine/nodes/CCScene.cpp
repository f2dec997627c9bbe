/*
 * Sizes the scene once, in init, from the director's winSize at that moment.
 */
#include "nodes/CCScene.h"

#include "director/CCDirector.h"

bool CCScene::init() {
    if (!CCNode::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(CGPoint(0.5f, 0.5f));
    setContentSize(CCDirector::sharedDirector()->winSize());
    return true;
}
