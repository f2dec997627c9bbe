#include "KXControls/KXCUIExhibitionLayer.h"

#include <cmath>
#include <limits>

#include "math/CGPointExtension.h"
#include "nodes/CCLayer.h"
#include "platform/SystemLog.h"

bool KXCUIExhibitionLayer::initWithMargin(float margin, float scaleUnFocus) {
    if (!KXCUIScrollLayer::init()) return false;
    setShowScrollIndicator(false);
    // Asks for horizontal rolling, which this class's setDirection ignores: the direction stays both
    // axes, and only the horizontal one can move because the content is never taller than the view.
    setDirection(1);
    // A margin that is not a positive number would put every page in one place and divide by zero in the
    // slot and page arithmetic: the view's width stands in for it, one page a screen.
    if (!(margin > 0) || !std::isfinite(margin)) {
        platform::systemLogf("KXCUIExhibitionLayer: margin %g is not a positive distance; the view width is used",
                             static_cast<double>(margin));
        margin = contentSize().width > 0 ? contentSize().width : 1.0f;
    }
    if (!std::isfinite(scaleUnFocus)) {
        platform::systemLogf("KXCUIExhibitionLayer: unfocused scale %g is not a number; 1 is used",
                             static_cast<double>(scaleUnFocus));
        scaleUnFocus = 1.0f;
    }
    _margin = margin;
    _scaleUnFocus = scaleUnFocus;
    _pullBackImpulse = 25;
    _turnMinimumImpulse = 25;
    _currentPageIndex = 0;
    _pages.clear();
    _pages.reserve(10);
    _needRelayout = false;
    _pageRollingModel = kRollingFree;
    setContentLayer(CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0)));
    return true;
}

void KXCUIExhibitionLayer::setDirection(int32_t direction) { (void)direction; }

void KXCUIExhibitionLayer::addPageNode(CCNode* node) {
    insertPageNode(node, std::numeric_limits<uint32_t>::max());
}

void KXCUIExhibitionLayer::insertPageNode(CCNode* node, uint32_t index) {
    if (!node) return;
    if (index < _pages.size())
        _pages.insert(_pages.begin() + index, Ref<CCNode>(node));
    else
        _pages.push_back(Ref<CCNode>(node));
    node->setScale(_scaleUnFocus);
    _contentLayer->addChild(node, 1);
    _needRelayout = true;
    layoutPages();
}

void KXCUIExhibitionLayer::setCurrentPageIndex(uint32_t index) {
    if (index >= _pages.size()) return;
    _currentPageIndex = index;
    if (_needRelayout) {
        layoutPages();
        _needRelayout = false;
    }
    _rollingState = kStateRollingToPage;
    if (auto* d = exhibitionDelegate()) d->didChangePageIndex(this);
}

CGPoint KXCUIExhibitionLayer::positionForPage(uint32_t index) const {
    return CGPointMake(-static_cast<float>(index) * _margin, 0);
}

uint32_t KXCUIExhibitionLayer::clampedPageIndex(double value) const {
    if (_pages.empty() || !(value > 0)) return 0;  // NaN lands here too
    const double last = static_cast<double>(_pages.size() - 1);
    return static_cast<uint32_t>(std::trunc(value < last ? value : last));
}

uint32_t KXCUIExhibitionLayer::indexOfPageWithPosition(CGPoint contentPosition) const {
    return clampedPageIndex(0.5 - static_cast<double>(contentPosition.x / _margin));
}

int KXCUIExhibitionLayer::slotAtPoint(CGPoint local) const {
    const float viewWidth = contentSize().width;
    const float s = (local.x - (_contentLayer->position().x + viewWidth / 2 - _margin / 2)) / _margin;
    if (s < 0 || std::isnan(s)) return -1;
    return static_cast<int>(clampedPageIndex(s));
}

void KXCUIExhibitionLayer::layoutPages() {
    const CGSize view = contentSize();
    const size_t n = _pages.size();
    // With no pages the content is as wide as the view (not a margin narrower).
    const float extra = n > 1 ? _margin * static_cast<float>(n - 1) : 0.0f;
    _contentLayer->setContentSize(CGSizeMake(view.width + extra, view.height));
    for (size_t i = 0; i < n; ++i) {
        CCNode* page = _pages[i].get();
        const CGSize size = page->contentSize();
        const float x = view.width / 2 + static_cast<float>(i) * _margin - size.width / 2;
        float y;
        if (_pageAlignment == kAlignBottom) {
            page->setAnchorPoint(ccp(0.5f, 0));
            y = 0;
        } else if (_pageAlignment == kAlignCenter) {
            y = (view.height - size.height) / 2;
        } else {
            page->setAnchorPoint(ccp(0.5f, 1));
            y = view.height - size.height;
        }
        page->setPosition(CGPointMake(x, y));
    }
    // The node jumps to the page, but the next frame step places it again from the stored content position,
    // so a change of page always shows as a roll.
    _contentLayer->setPosition(positionForPage(_currentPageIndex));
}

CGPoint KXCUIExhibitionLayer::positionOfCCLayerColor(CCNode* node) const {
    const CGPoint p = node->position();
    const CGPoint a = node->anchorPoint();
    const CGSize s = node->contentSize();
    return CGPointMake(p.x + (1 - node->scaleX()) * a.x * s.width, p.y + (1 - node->scaleY()) * a.y * s.height);
}

CGPoint KXCUIExhibitionLayer::centerOfCCLayerColor(CCNode* node) const {
    const CGPoint corner = positionOfCCLayerColor(node);
    const CGSize s = node->contentSize();
    return CGPointMake(corner.x + s.width * node->scaleX() / 2, corner.y + s.height * node->scaleY() / 2);
}

void KXCUIExhibitionLayer::updatePages() {
    const float middle = contentSize().width / 2 - _contentLayer->position().x;
    // Pages stand a margin apart, so at most two are within a margin of the middle: both go to z 2, and the
    // nearer one is drawn in front of the other.
    CCNode* nearest = nullptr;
    CCNode* other = nullptr;
    float nearestDistance = 0;
    for (const Ref<CCNode>& ref : _pages) {
        CCNode* page = ref.get();
        const float e = std::fabs(centerOfCCLayerColor(page).x - middle);
        int z = 1;
        double scale = _scaleUnFocus;
        if (e < _margin) {
            const double s = _scaleUnFocus;
            scale = s + (static_cast<double>(_margin) - e) / _margin * (1.0 - s);
            z = 2;
            if (!nearest || e < nearestDistance) {
                other = nearest;
                nearest = page;
                nearestDistance = e;
            } else {
                other = page;
            }
        }
        page->setScale(static_cast<float>(scale));
        if (page->zOrder() != z) page->setZOrder(z);
    }
    if (nearest && other && nearest->orderOfArrival() < other->orderOfArrival()) nearest->setZOrder(2);
}

KXCUIExhibitionLayerDelegate* KXCUIExhibitionLayer::exhibitionDelegate() const {
    return dynamic_cast<KXCUIExhibitionLayerDelegate*>(_delegate);
}

void KXCUIExhibitionLayer::onFrameUpdate(float dt) {
    Ref<KXCUIExhibitionLayer> keep(this);  // the delegate may take the carousel off the stage
    if (_needRelayout) {
        layoutPages();
        _needRelayout = false;
    }
    KXCUIScrollLayer::onFrameUpdate(dt);
    if (_rollingState == kStateRollingToPage) {
        // Closes on the page at pullBackImpulse per second; resting when that speed is at most 1 point a
        // second, i.e. within 1 / 25 = 0.04 points of the page.
        const CGPoint node = _contentLayer->position();
        _scrollingVector = ccpMult(ccpSub(positionForPage(_currentPageIndex), node), _pullBackImpulse);
        if (ccVectorLength(_scrollingVector) > 1) {
            _currentContentPosition = ccpAdd(node, ccpMult(_scrollingVector, dt));  // placed at the next frame
        } else {
            _rollingState = kStateOnPage;
            if (auto* d = exhibitionDelegate()) d->didEndRollPage(this);
        }
    } else if (_rollingState == kStateDragging) {
        const uint32_t index = indexOfPageWithPosition(_currentContentPosition);
        if (index != _currentPageIndex) {
            _currentPageIndex = index;
            _indexChanged = true;
            if (auto* d = exhibitionDelegate()) d->didChangePageIndex(this);
        }
    }
    updatePages();
}

void KXCUIExhibitionLayer::onInertiaRollBeign(CGPoint v, float dt) {
    const int64_t count = static_cast<int64_t>(_pages.size());
    int64_t index = _currentPageIndex;
    if (_pageRollingModel == kRollingOnePage) {
        const float t = _turnMinimumImpulse;
        const bool weak = v.x > -t && v.x < t && v.y > -t && v.y < t;
        if (!weak) {
            // A drag that already passed a page has turned it: the release does not turn another.
            if (v.x > 0 && !_indexChanged) --index;
            else if (v.x < 0 && !_indexChanged) ++index;
        }
    } else {
        // Where the content would land under a constant push of |v| for dt: with displacements of tens of
        // points and samples under a fraction of a second this stays within a point of the content
        // position, so in practice the page under it is chosen, turned by one for a flick.
        const float length = ccVectorLength(v);
        const float travel = length * dt * dt / 2;
        const CGPoint landing = length > 0 ? ccpAdd(_currentContentPosition, ccpMult(v, travel / length))
                                           : _currentContentPosition;
        index = indexOfPageWithPosition(landing);
        if (index == static_cast<int64_t>(_currentPageIndex) && length > _turnMinimumImpulse && length < 1000) {
            if (std::cos(ccVectorAngle(v)) > 0) --index;  // the finger moved right: one page back
            else ++index;
        }
    }
    if (index > count - 1) index = count - 1;
    if (index < 0) index = 0;
    _currentPageIndex = static_cast<uint32_t>(index);
    Ref<KXCUIExhibitionLayer> keep(this);
    if (auto* d = exhibitionDelegate()) d->didChangePageIndex(this);
    if (auto* d = exhibitionDelegate()) d->willStartRollPage(this);
    _rollingState = kStateRollingToPage;
    _indexChanged = false;
}

void KXCUIExhibitionLayer::touchDownInside(CGPoint point) {
    // One page per flick: a touch is taken only while resting on a page, so a roll finishes before the
    // next swipe. (A carousel that never rolled, state 0 after creation, takes none until it has.)
    if (_pageRollingModel == kRollingOnePage && _rollingState != kStateOnPage) return;
    _clickPoint = point;
    _cancelClick = false;
    const int slot = slotAtPoint(point);
    if (slot >= 0)
        if (auto* d = exhibitionDelegate()) d->didTouchDownInside(this, slot);
    KXCUIScrollLayer::touchDownInside(point);
}

void KXCUIExhibitionLayer::touchMoveInside(CGPoint point, CGPoint vector) {
    _cancelClick = true;
    const int slot = slotAtPoint(point);
    if (slot >= 0)
        if (auto* d = exhibitionDelegate()) d->didTouchMovedInside(this, slot);
    KXCUIScrollLayer::touchMoveInside(point, vector);
}

void KXCUIExhibitionLayer::touchUpInside(CGPoint point, CGPoint vector) {
    // The scroll layer's release reports scrollLayerRollingWillBegin and chooses the page (above).
    KXCUIScrollLayer::touchUpInside(point, vector);
    if (_cancelClick || _pages.empty()) return;
    const CGSize view = contentSize();
    // The centred page takes a tap within half its unscaled size of the view's middle, edges included.
    if (CCNode* current = pageAt(_currentPageIndex)) {
        const CGSize size = current->contentSize();
        if (std::fabs(point.x - view.width / 2) <= size.width / 2 &&
            std::fabs(point.y - view.height / 2) <= size.height / 2) {
            if (auto* d = exhibitionDelegate()) d->didTapInPage(this, static_cast<int>(_currentPageIndex));
            return;
        }
    }
    // Elsewhere the page of the slot under the touch, as drawn (scaled), edges included.
    const int slot = slotAtPoint(point);
    if (slot < 0) return;
    CCNode* page = _pages[static_cast<size_t>(slot)].get();
    const CGPoint local = ccpSub(point, _contentLayer->position());
    const CGPoint corner = positionOfCCLayerColor(page);
    const CGSize size = page->contentSize();
    const float right = corner.x + size.width * page->scaleX();
    const float top = corner.y + size.height * page->scaleY();
    if (local.x >= corner.x && local.x <= right && local.y >= corner.y && local.y <= top)
        if (auto* d = exhibitionDelegate()) d->didTapInPage(this, slot);
}
