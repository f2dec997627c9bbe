/*
 * Gives a button its pressed look by changing the scale and position of its normal image, and
 * takes it back on release. The press records the values before and after the change; the release
 * compares the present values with the recorded ones to choose between an exact restore and
 * undoing the arithmetic. The delegate hears of each step after the image has changed but before
 * the base class does.
 */
#include "ui/BubbleMenuItem.h"

#include "math/CGPointExtension.h"
#include "support/CCArray.h"

namespace {
CCNode* childOf(CCNode* n, unsigned int i) { return static_cast<CCNode*>(n->children()->objectAtIndex(i)); }
}  // namespace

float BubbleMenuItem::effectiveRate() {
    if (rate_ == 0) rate_ = kDefaultRate;
    return rate_;
}

void BubbleMenuItem::selected() {
    const float r = effectiveRate();
    pressed_.clear();
    hasPressed_ = false;
    if (CCNode* n = _normalImage) {
        auto shrink = [&](CCNode* node) {
            // The pressed scales are read back from the node, so the exact float comparison on
            // release uses what the node really holds.
            Pressed p{node, node->scaleX(), node->scaleY(), 0, 0};
            node->setScaleX(p.scaleX * (1 - r));
            node->setScaleY(p.scaleY * (1 - r));
            p.pressedX = node->scaleX();
            p.pressedY = node->scaleY();
            pressed_.push_back(p);
        };
        shrink(n);
        for (unsigned int i = 0; i < n->childrenCount(); ++i) shrink(childOf(n, i));
        const CGSize size = n->contentSize();
        positionBefore_ = n->position();
        // For a 100 by 50 image at rate 0.08 the shift is (4, 2), half of the 8 and 4 points lost.
        n->setPosition(ccpAdd(positionBefore_, ccp(size.width * r / 2, size.height * r / 2)));
        positionPressed_ = n->position();
        hasPressed_ = true;
    }
    if (delegate_) delegate_->bubbleMenuItemSelect(this);
    CCMenuItemSprite::selected();
}

void BubbleMenuItem::restoreScale(CCNode* node, float factor) {
    for (const Pressed& p : pressed_) {
        // The recorded pointer is only compared, never followed, as a child may have gone since
        // the press.
        if (p.node != node) continue;
        if (node->scaleX() == p.pressedX && node->scaleY() == p.pressedY) {
            node->setScaleX(p.scaleX);
            node->setScaleY(p.scaleY);
            return;
        }
        break;
    }
    // Reached when something else changed the scale during the press: 1.84 at factor 0.92 becomes
    // 2, which keeps that change.
    node->setScaleX(node->scaleX() / factor);
    node->setScaleY(node->scaleY() / factor);
}

void BubbleMenuItem::unselected() {
    const float r = effectiveRate();
    if (CCNode* n = _normalImage) {
        restoreScale(n, 1 - r);
        for (unsigned int i = 0; i < n->childrenCount(); ++i) restoreScale(childOf(n, i), 1 - r);
        const CGSize size = n->contentSize();
        if (hasPressed_ && n->position() == positionPressed_)
            n->setPosition(positionBefore_);
        else
            n->setPosition(ccpSub(n->position(), ccp(size.width * r / 2, size.height * r / 2)));
    }
    pressed_.clear();
    hasPressed_ = false;
    if (delegate_) delegate_->bubbleMenuItemUnselect(this);
    CCMenuItemSprite::unselected();
}

CGRect BubbleMenuItemRect::rect() {
    const CGPoint p = position();
    const CGPoint a = anchorPoint();
    // At (100, 40) with size 120 by 60 and anchor (0.5, 0.5) the origin is (40, 10).
    return CGRectMake(p.x - touchSize_.width * a.x, p.y - touchSize_.height * a.y, touchSize_.width, touchSize_.height);
}
