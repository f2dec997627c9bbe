// CCScene: the root of what the director runs, a node the size of the window. Its position places the
// lower-left corner (ignoring the anchor), and it scales and rotates about the window's centre.
//
// Usage: CCScene* s = CCScene::node(); s->addChild(layer); CCDirector::sharedDirector()->replaceScene(s);
// Scene transitions answer true from `isTransition()`; the director uses only that to tell them apart.
#pragma once

#include "nodes/CCNode.h"

class CCScene : public CCNode {
public:
    template <class T = CCScene>
    static T* node() { return obelCreate<T>(); }

    bool init() override;

    // Transitions forward enter and exit messages themselves; the director sends none across them.
    virtual bool isTransition() const { return false; }
};
