/*
 * Lays pages out in slots inside one content node and rolls that node so that the current page
 * fills the view. A flick, a rest off a page or a direct call sets _currentPageIndex and the
 * rolling state; onFrameUpdate then moves the content towards positionForPage. Changes to pages or
 * direction only set _needRelayout, and the next frame places everything before any rolling.
 * Delegate calls may re-enter the pager, so methods that still need it afterwards hold a reference
 * to it.
 */
#include "KXControls/KXCPageLayer.h"

#include <algorithm>
#include <cmath>

#include "math/CGPointExtension.h"

bool KXCPageLayer::init() {
    if (!KXCScrollLayer::init()) return false;
    setIndicator(0);
    setIndicatorShown(0);
    _currentPageIndex = 0;
    _pages.clear();
    _pages.reserve(10);
    _needRelayout = false;
    _pageRollingModel = 0;
    // Calls the base version by name, because the override in this class does nothing.
    KXCScrollLayer::setContentLayer(CCLayer::node());
    return true;
}

void KXCPageLayer::setDirection(int32_t direction) {
    if (direction == _direction) return;
    KXCScrollLayer::setDirection(direction);
    _needRelayout = true;
}

// The cast gives the largest unsigned value, which is never below the page count, so the page is
// appended.
void KXCPageLayer::addPageNode(CCNode* page) { insertPageNode(page, static_cast<unsigned int>(-1)); }

// The current index is not adjusted: with page 1 current, inserting at 0 makes index 1 name the
// page that was 0.
void KXCPageLayer::insertPageNode(CCNode* page, unsigned int index) {
    if (!page) return;
    if (index < _pages.size()) _pages.insert(_pages.begin() + index, page);
    else _pages.push_back(page);
    if (CCNode* content = contentLayer()) content->addChild(page);
    _needRelayout = true;
}

void KXCPageLayer::setContentLayer(CCNode*) {}

void KXCPageLayer::setCurrentPageIndex(unsigned int index) {
    Ref<KXCPageLayer> keep(this);  // the delegate may take the layer away
    _currentPageIndex = index;
    if (_delegate) _delegate->didChangePageIndex(this);
    if (!_needRelayout) _animationState = kStateRollingToPage;
}

bool KXCPageLayer::didTouchBeginAt(CGPoint point, const KXCTouchingDatas& datas) {
    // With no pages there is nothing to page through: the touch is left to the handlers after this one.
    if (_pages.empty()) return false;
    return KXCScrollLayer::didTouchBeginAt(point, datas);
}

CGPoint KXCPageLayer::positionForPage(unsigned int index) const {
    const CGSize view = contentSize();
    // With a view 320 wide, page 2 needs the content at x -640.
    if (_direction == 1) return CGPointMake(-static_cast<float>(index) * view.width, 0);
    if (_direction == 2) {
        // Page 0 sits at the top of the stack.
        const double below = static_cast<double>(_pages.size()) - 1.0 - static_cast<double>(index);
        // With three pages and a view 480 high, page 0 needs y -960 and page 2 needs y 0.
        return CGPointMake(0, static_cast<float>(-below * view.height));
    }
    return CGPointZero;
}

unsigned int KXCPageLayer::indexOfPageWithPosition(CGPoint position) const {
    if (_pages.empty()) return 0;
    const CGSize view = contentSize();
    // Adding a half before truncating rounds to the nearest page. At width 320, x -500 gives 0.5 +
    // 1.56 = 2.06, page 2. With three pages of height 480, y -300 gives 3 - 0.625 - 0.5 = 1.875,
    // page 1.
    double index;
    if (_direction == 1)
        index = std::trunc(0.5 - static_cast<double>(position.x) / view.width);
    else if (_direction == 2)
        index = std::trunc(static_cast<double>(_pages.size()) + static_cast<double>(position.y) / view.height - 0.5);
    else
        index = _currentPageIndex;
    // A non-finite position (an empty view) counts as the first page.
    if (!std::isfinite(index)) index = 0;
    // Clamped while still a double, since converting a negative double to unsigned is undefined.
    return static_cast<unsigned int>(std::clamp(index, 0.0, static_cast<double>(_pages.size() - 1)));
}

void KXCPageLayer::onInertiaRollBeign(CGPoint speed) {
    Ref<KXCPageLayer> keep(this);
    CCNode* content = contentLayer();
    if (_pages.empty() || !content) return;
    const double s = std::hypot(static_cast<double>(speed.x), static_cast<double>(speed.y));
    const double angle = std::atan2(static_cast<double>(speed.y), static_cast<double>(speed.x));
    // Where the content would come to rest gliding at the scroll layer's deceleration.
    const double distance = s * s / (2.0 * kDeceleration);
    const CGPoint landing = CGPointMake(content->position().x + static_cast<float>(distance * std::cos(angle)),
                                        content->position().y + static_cast<float>(distance * std::sin(angle)));
    const int64_t current = _currentPageIndex;
    // From page 0 at width 320, a leftward flick at 600 glides 90 points to x -90, which is still
    // page 0; the speed lies in the turning range, so the step below makes it page 1.
    int64_t page = indexOfPageWithPosition(landing);
    // A flick that would stay on the page still turns one when it is neither a nudge nor a throw.
    if (page == current && s > kTurnMinSpeed && s < kTurnMaxSpeed) {
        if (_direction == 1) page += std::cos(angle) > 0 ? -1 : 1;  // to the right: back
        else if (_direction == 2) page += std::sin(angle) > 0 ? 1 : -1;  // upward: on
    }
    // Signed 64-bit values let a turn back from page 0 reach -1 and be clamped to 0.
    page = std::clamp<int64_t>(page, 0, static_cast<int64_t>(_pages.size()) - 1);
    // A landing on page 5 from page 2 becomes page 3. No second clamp is needed while the current
    // index is below the page count, as the neighbour lies no further out than the clamped page.
    if (_pageRollingModel == 1) {
        if (page < current) page = current - 1;
        else if (page > current) page = current + 1;
    }
    _currentPageIndex = static_cast<unsigned int>(page);
    if (_delegate) _delegate->didChangePageIndex(this);
    if (_delegate) _delegate->willStartRollPage(this);
    // Set after the delegate calls, so a page they choose through setCurrentPageIndex is the one
    // rolled to.
    _animationState = kStateRollingToPage;
}

void KXCPageLayer::relayout() {
    CCNode* content = contentLayer();
    if (!content) return;
    const CGSize view = contentSize();
    const std::size_t count = _pages.size();
    if (_direction == 1) content->setContentSize(CGSizeMake(view.width * count, view.height));
    else if (_direction == 2) content->setContentSize(CGSizeMake(view.width, view.height * count));
    // A page 300 wide in slot 1 of a 320 wide view gets x 320 + 10 = 330. In direction 2 the slots
    // count down, so page 0 of three lies two view heights up.
    for (std::size_t i = 0; i < count; ++i) {
        CCNode* page = _pages[i].get();
        const CGSize size = page->contentSize();
        if (_direction == 1)
            page->setPosition(CGPointMake(view.width * i + (view.width - size.width) / 2,
                                          (view.height - size.height) / 2));
        else if (_direction == 2)
            page->setPosition(CGPointMake((view.width - size.width) / 2,
                                          view.height * (count - 1 - i) + (view.height - size.height) / 2));
        else
            page->setPosition(CGPointZero);
    }
    content->setPosition(positionForPage(_currentPageIndex));
    // Cleared before the delegate call, so a page added there marks a new layout for the next
    // frame.
    _needRelayout = false;
    if (_delegate) _delegate->didEndRollPage(this);
}

void KXCPageLayer::onFrameUpdate(float dt) {
    // Nothing to lay out, choose or roll to without pages.
    if (_pages.empty()) return;
    Ref<KXCPageLayer> keep(this);
    if (_needRelayout) relayout();
    KXCScrollLayer::onFrameUpdate(dt);
    CCNode* content = contentLayer();
    if (!content) return;
    if (_animationState == kStateRollingToPage) {
        // The speed is proportional to the distance left: 320 points away gives 1600 points per
        // second, slowing as the page nears. The roll stops within 0.2 points of the target,
        // without a final snap.
        const CGPoint velocity = ccpMult(ccpSub(positionForPage(_currentPageIndex), content->position()), kRollRate);
        if (ccVectorLength(velocity) > kRollStopSpeed) {
            content->setPosition(ccpAdd(content->position(), ccpMult(velocity, dt)));
        } else {
            _animationState = kStateOnPage;
            if (_delegate) _delegate->didEndRollPage(this);
        }
    } else if (_animationState == kStateRest) {
        // The scroll layer came to rest off a page: roll onto the nearest one.
        _currentPageIndex = indexOfPageWithPosition(content->position());
        if (_delegate) _delegate->didChangePageIndex(this);
        _animationState = kStateRollingToPage;
    }
}
