// CCClippingNode: draws its children only where a stencil node covers the target (or, inverted, only
// where it does not). While it is visited it owns one bit of the GL stencil buffer, so clipping nodes
// nest, each inner one clipping inside the outer ones, until the stencil bits run out. The stencil node
// is never shown: only its shape counts, optionally thresholded by alpha.
//
//   CCDrawNode* circle = CCNode::node<CCDrawNode>();
//   circle->drawDot(CGPointZero, 40, ccc4f(1, 1, 1, 1));
//   CCClippingNode* clip = CCClippingNode::clippingNodeWithStencil(circle);
//   clip->addChild(sprite);                 // shows only inside the circle
//   clip->setAlphaThreshold(0.5f);          // stencil pixels of alpha ≤ 0.5 do not count
//
// Needs a target with a stencil buffer (a view made with GL_DEPTH24_STENCIL8_OES): without one the
// children are drawn unclipped. The GL stencil state, the stencil clear value and the depth write mask
// are the same after a visit as before it.
#pragma once

#include "nodes/CCNode.h"

class CCGLProgram;

class CCClippingNode : public CCNode {
public:
    static CCClippingNode* clippingNode();
    static CCClippingNode* clippingNodeWithStencil(CCNode* stencil);

    CCClippingNode();
    ~CCClippingNode() override;

    bool init() override;
    bool initWithStencil(CCNode* stencil);

    CCNode* stencil() const { return _stencil.get(); }
    void setStencil(CCNode* stencil) { _stencil = stencil; }
    float alphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    bool isInverted() const { return _inverted; }
    bool inverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit() override;

private:
    Ref<CCNode> _stencil;
    float _alphaThreshold = 1.f;
    bool _inverted = false;
};

// The stencil bits of the GL target, read once for the process by the first clipping node made
// (−1 until then).
int ccClippingStencilBits();
// Reads the stencil bits again from the current target (for a process that changes targets, and tests).
void ccClippingReadStencilBits();
// The stencil bit of the innermost clipping node now being visited; −1 when none is.
int ccClippingLayer();
// Gives the program to the node and, depth first, to every descendant.
void ccNodeTreeSetProgram(CCNode* node, CCGLProgram* program);
