/*
 * Turns the touches of one or two fingers into drags, pinches and flings of a content layer inside
 * the slider. Each touch handler first merges its event's set into the fingers held; press, move
 * and release then ask the menu whether the map may move. A press stops what the content is doing
 * and starts the measure of a fling, moves shift or scale the content, and a release either eases
 * the scale back or flings. The content is placed by its anchor point, which is put under the
 * fingers, so positions, limits and scaling all depend on where that anchor is at the moment.
 */
#include "map/SliderLayer.h"

#include <algorithm>
#include <cmath>

#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "math/CGPointExtension.h"
#include "nodes/CCScene.h"

CCScene* SliderLayer::secne() {
    CCScene* scene = CCScene::node();
    if (scene)
        if (SliderLayer* slider = SliderLayer::node()) scene->addChild(slider);
    return scene;
}

SliderLayer::~SliderLayer() {
    // A rebound's last step calls back into the slider: it must not outlive it.
    if (bg_) bg_->stopAllActions();
}

bool SliderLayer::init() {
    if (!CCLayer::init()) return false;
    CCLayer* content = CCLayer::node();
    if (!content) return false;
    setContentLayer(content);
    setTouchEnabled(true);
    // (-1, -1) means no point is tracked yet; the move and release handlers test for exactly this
    // pair.
    firstPoint_ = CGPointMake(-1, -1);
    startPosition_ = CGPointMake(-1, -1);
    distance_ = 0;
    borderSize_ = CGSizeMake(kBorder, kBorder);
    return true;
}

// Setting the layer already held changes nothing, so its position, anchor and scale survive.
// Another layer starts at the start scale with its anchor at the lower left, and null only takes
// the old one away.
void SliderLayer::setContentLayer(CCLayer* layer) {
    if (layer == bg_.get()) return;
    if (bg_) {
        bg_->stopAllActions();
        removeChild(bg_, true);
    }
    bg_ = layer;
    if (!bg_) return;
    bg_->setAnchorPoint(CGPointZero);
    // The limits and the pinch take the position to be where the anchor point lies; with the
    // anchor ignored both would be off by its share of the size.
    bg_->setIgnoreAnchorPointForPosition(false);
    bg_->setScale(kStartScale);
    addChild(bg_);
}

CGSize SliderLayer::windowSize() const { return CCDirector::sharedDirector()->winSize(); }

// The point is in the slider's space, not the content's, so it does not shift when the content
// moves under a resting finger.
CGPoint SliderLayer::pointOf(UITouch* touch) {
    return convertTouchLocationToNodeSpace(touch->locationInView(touch->view()));
}

NSSet* SliderLayer::fingerSet() const {
    NSMutableSet* set = NSMutableSet::set();
    for (std::size_t i = 0; i < fingers_.count(); ++i) set->addObject(fingers_.at(i));
    return set;
}

// ---- Limits -------------------------------------------------------------------------------------------

CGPoint SliderLayer::getBottomLimit() {
    const CGRect box = bg_->boundingBox();
    const CGPoint a = bg_->anchorPoint();
    // The position at which the left and lower edges lie 15 points outside the window: a box 1000
    // wide with anchor 0.25 gives 250 - 15 = 235, so its left edge is at 235 - 250 = -15.
    return CGPointMake(a.x * box.size.width - kLimitMargin, a.y * box.size.height - kLimitMargin);
}

CGPoint SliderLayer::getTopLimit() {
    const CGRect box = bg_->boundingBox();
    const CGPoint a = bg_->anchorPoint();
    const CGSize win = windowSize();
    // The same for the right and upper edges: in a window 320 wide, that box gives 320 + 15 - 1000
    // + 250 = -415, so its right edge is at -415 + 750 = 335.
    return CGPointMake(win.width + kLimitMargin - box.size.width + a.x * box.size.width,
                       win.height + kLimitMargin - box.size.height + a.y * box.size.height);
}

CGPoint SliderLayer::limitPosition(CGPoint p) {
    const CGPoint top = getTopLimit(), bottom = getBottomLimit();
    // With those numbers x stays within -430 and 250, which puts the left edge at 0 at most and
    // the right edge at 320 at least.
    return CGPointMake(std::max(top.x - borderSize_.width, std::min(bottom.x + borderSize_.width, p.x)),
                       std::max(top.y - borderSize_.height, std::min(bottom.y + borderSize_.height, p.y)));
}

CGPoint SliderLayer::getRebound(CGPoint p) {
    const CGPoint top = getTopLimit(), bottom = getBottomLimit();
    const auto axis = [](float v, float high, float low) {
        if (v > high) return -kReboundStep;
        if (v < low) return kReboundStep;
        return 0.0f;
    };
    return CGPointMake(axis(p.x, top.x, bottom.x), axis(p.y, top.y, bottom.y));
}

float SliderLayer::limitScale(float s) { return std::min(std::max(s, kMinScale), kMaxScale); }

float SliderLayer::computDistance(NSSet* touches) {
    // Merging the same set again adds no finger twice, so the call inside a move does no harm.
    fingers_.update(touches);
    if (fingers_.count() < 2) return 0;
    return ccPointDistance(pointOf(fingers_.at(0)), pointOf(fingers_.at(1)));
}

void SliderLayer::setAnchorPointWhenScaleChange(NSSet* touches) {
    fingers_.update(touches);
    // This looks at the slider's own actions only; a fling or a scale-back runs on the content and
    // is stopped by the press.
    if (numberOfRunningActions() > 0 || fingers_.count() == 0) return;
    const CGPoint focus = fingers_.count() == 1 ? pointOf(fingers_.at(0))
                                                : ccpMidpoint(pointOf(fingers_.at(0)), pointOf(fingers_.at(1)));
    const CGSize size = bg_->contentSize();
    // A content without area has no point to scale about.
    if (size.width <= 0 || size.height <= 0) return;
    // The focus becomes a fraction of the unscaled content: over content point 250 of 1000 the
    // anchor is 0.25. Placing that anchor at the focus afterwards leaves the picture where it was.
    const CGPoint inContent = bg_->convertToNodeSpace(convertToWorldSpace(focus));
    bg_->setAnchorPoint(CGPointMake(inContent.x / size.width, inContent.y / size.height));
    bg_->setPosition(focus);
}

void SliderLayer::adjustEdges() {
    const CGRect box = bg_->boundingBox();
    const CGSize win = windowSize();
    const float x = box.origin.x, y = box.origin.y, w = box.size.width, h = box.size.height;
    bool move = false;
    float dx = 0, dy = 0;
    // A left edge at -5 gets dx = -10 and ends at -15, back on the margin.
    if (x >= -kLimitMargin) dx = -(x + kLimitMargin), move = true;
    // The right edge is pulled only across a gap no wider than the border, and its dx replaces one
    // set for the left edge.
    if (const float g = win.width + kLimitMargin - (x + w); g >= 0 && g <= borderSize_.width) dx = g, move = true;
    if (y >= -kLimitMargin) dy = -(y + kLimitMargin), move = true;
    if (const float g = win.height + kLimitMargin - (y + h); g >= 0 && g <= borderSize_.height) dy = g, move = true;
    if (!move) return;
    bg_->runAction(CCEaseOut::actionWithAction(CCMoveBy::actionWithDuration(kEdgeAdjustTime, CGPointMake(dx, dy)),
                                               kEdgeAdjustRate));
}

// ---- Gestures -----------------------------------------------------------------------------------------

void SliderLayer::ccTouchesBegan(NSSet* touches, UIEvent*) {
    // Recorded before the menu is asked, so a finger that pressed a dot is still counted when a
    // second one lands.
    fingers_.update(touches);
    if (!menuLetsGo() || !touches || touches->count() == 0) return;
    // A press catches a map that is still flinging or scaling back.
    bg_->stopAllActions();
    auto* touch = static_cast<UITouch*>(touches->anyObject());
    firstTouch_ = touch;
    firstPoint_ = pointOf(touch);
    startPosition_ = firstPoint_;
    fangxiang_ = kDirectionNone;
    startTimesTamp_ = touch->timestamp();
    setAnchorPointWhenScaleChange(touches);
    lastTouchesCount_ = static_cast<int>(fingers_.count());
}

void SliderLayer::ccTouchesMoved(NSSet* touches, UIEvent*) {
    fingers_.update(touches);
    if (!menuLetsGo()) return;
    const int count = static_cast<int>(fingers_.count());
    // The anchor belongs to the fingers that set it; when one joins or leaves, it moves to the new
    // focus before any scaling.
    if (count != lastTouchesCount_) {
        setAnchorPointWhenScaleChange(touches);
        lastTouchesCount_ = count;
    }
    if (count >= 2) {
        const float d = computDistance(touches);
        // The first move of a pinch has no earlier distance to divide by, so it only records one.
        if (distance_ != 0) {
            const float r = d / distance_;
            const float s = bg_->scale();
            float next;
            // At scale 1, fingers spreading from 100 to 150 points give (100 + 50 × 0.2) / 100 =
            // 1.1 instead of 1.5.
            if (s > kSlowGrowthScale && r > 1)
                next = s * (distance_ + (d - distance_) * kSlowGrowthShare) / distance_;
            else
                next = (r < 1 && s < kNoShrinkScale) ? s : s * r;
            bg_->setScale(limitScale(next));
            bg_->setPosition(limitPosition(ccpMidpoint(pointOf(fingers_.at(0)), pointOf(fingers_.at(1)))));
        }
        distance_ = d;
        return;
    }
    if (count != 1) return;
    UITouch* finger = fingers_.at(0);
    if (finger != firstTouch_.get()) {
        // A new finger, or the one left after a pinch: tracked from here, without moving the map yet.
        firstTouch_ = finger;
        firstPoint_ = pointOf(finger);
        return;
    }
    nextPoint_ = pointOf(finger);
    if (firstPoint_.x != -1 || firstPoint_.y != -1) {
        float dx = nextPoint_.x - firstPoint_.x;
        float dy = nextPoint_.y - firstPoint_.y;
        // Only a move with no vertical part at all counts as horizontal; a slanted one is
        // vertical.
        const int direction = dy == 0 ? kDirectionHorizontal : kDirectionVertical;
        if (fangxiang_ == kDirectionNone) {
            fangxiang_ = direction;
        } else if (fangxiang_ != direction) {
            // The drag turned: the fling measures from here.
            startPosition_ = nextPoint_;
            startTimesTamp_ = finger->timestamp();
            fangxiang_ = direction;
        }
        // The drag slows to a stop over the last 15 points before an edge of the picture reaches the window's.
        const CGRect box = bg_->boundingBox();
        const CGSize win = windowSize();
        const float x = box.origin.x, y = box.origin.y, w = box.size.width, h = box.size.height;
        const float bx = borderSize_.width, by = borderSize_.height;
        // With the left edge at -6 and a border of 15, a move of 10 becomes 10 × (1 - 9 / 15) = 4;
        // at 0 nothing is left of it.
        if (x + kLimitMargin > 0 && dx > 0) dx *= 1 - (x + kLimitMargin) / bx;
        if (y + kLimitMargin > 0 && dy > 0) dy *= 1 - (y + kLimitMargin) / by;
        if (const float g = win.width + kLimitMargin - (x + w); g > 0 && g <= bx && dx < 0) dx *= 1 - g / bx;
        if (const float g = win.height + kLimitMargin - (y + h); g > 0 && g <= by && dy < 0) dy *= 1 - g / by;
        bg_->setPosition(limitPosition(ccpAdd(bg_->position(), CGPointMake(dx, dy))));
    }
    firstPoint_ = nextPoint_;
}

void SliderLayer::fling(UITouch* touch) {
    const CGPoint finger = pointOf(touch);
    const double elapsed = touch->timestamp() - startTimesTamp_;
    // A release in the same instant as the measure's start has no speed: no fling (a division by zero
    // would put the map at NaN).
    if (!(elapsed > 0)) return;
    const float t = static_cast<float>(elapsed);
    const float k = bg_->scale() * kFlingScaleShare;
    // A finger that went 100 points in 0.1 s at scale 1.3 gives 1000 × 0.26 × 0.8 - 3.072 =
    // 204.928 points, before the limits.
    const float vx = (finger.x - startPosition_.x) / t * k * kFlingDamping - kFlingOffset;
    const float vy = (finger.y - startPosition_.y) / t * k * kFlingDamping - kFlingOffset;
    const CGPoint target = limitPosition(ccpAdd(bg_->position(), CGPointMake(vx, vy)));
    bg_->runAction(CCSpawn::actionOne(CCEaseSineOut::actionWithAction(CCMoveTo::actionWithDuration(kFlingTime, target)),
                                      CCMoveBy::actionWithDuration(kReboundTime, getRebound(target))));
}

void SliderLayer::ccTouchesEnded(NSSet* touches, UIEvent*) {
    fingers_.update(touches);
    if (menuLetsGo()) {
        const float s = bg_->scale();
        const float target = s < kMinScale ? kMinScale : s > kRestScale ? kRestScale : 0;
        // A target of 0 means the scale may stay. Let go at 1.36, the map returns to 1.3 and does
        // not fling.
        if (target != 0) {
            // Fingers lift one event at a time: a rebound the first finger started gives way to this one, so the
            // edges are adjusted once.
            bg_->stopAllActions();
            bg_->runAction(CCSequence::actionOne(CCScaleTo::actionWithDuration(kScaleBackTime, target),
                                                 CCCallBlock::actionWithBlock([this] { adjustEdges(); })));
            firstPoint_ = CGPointMake(-1, -1);
        } else if (firstTouch_ && touches && touches->containsObject(firstTouch_.get())) {
            if (startPosition_.x != -1 || startPosition_.y != -1) fling(firstTouch_.get());
            firstPoint_ = CGPointMake(-1, -1);
            startPosition_ = CGPointMake(-1, -1);
        }
        nextPoint_ = CGPointZero;
        firstTouch_ = nullptr;
        distance_ = 0;
    }
    // Removed only now, so the lifted fingers still counted above, and outside the menu's test, so
    // a finger lifted while the map was held is forgotten too.
    fingers_.remove(touches);
}

void SliderLayer::ccTouchesCancelled(NSSet* touches, UIEvent*) {
    fingers_.update(touches);
    fingers_.remove(touches);
}

void SliderLayer::onExit() {
    fingers_.clear();
    CCLayer::onExit();
}
