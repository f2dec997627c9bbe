// The library's horizontal carousel on the physics scroll layer: page nodes stand in a row with a fixed
// distance (the margin) between their centres; the page nearest the middle of the view is drawn larger and
// in front of the others; a release always ends in a roll that centres one page; taps on pages and page
// changes go to the delegate.
//
//   auto* pages = KXCUIExhibitionLayer::layerWithMargin(235, 1.0f);
//   for (int i = 0; i < 11; ++i) pages->addPageNode(CCLayerColor::layerWithColor(ccc4(40, 80, 120, 255)));
//   pages->setDelegate(this);              // a KXCUIExhibitionLayerDelegate
//   pages->setCurrentPageIndex(saved);     // rolls there once on stage; an index not below the count is ignored
//
// Geometry: the content layer is (view width + margin × (pages - 1), view height); page i's centre lies at
// view width / 2 + i × margin in it, and the content x that centres page i is -i × margin. Pages are
// placed by their lower-left corner and scale about their anchor point, as colour layers do.
//
// Rolling states added to the scroll layer's: 4 rolling onto the current page, 5 resting on a page. One
// swipe reports, in order: didTouchDownInside, didTouchMovedInside for each reported move,
// didChangePageIndex for each page passed while dragging, then on release scrollLayerRollingWillBegin,
// didChangePageIndex, willStartRollPage (and didTapInPage for a tap), and didEndRollPage when the roll
// rests.
#pragma once

#include <cstdint>
#include <vector>

#include "KXControls/KXCUIScrollLayer.h"

class KXCUIExhibitionLayer;

// The carousel sends these to the scroll layer's delegate when that delegate is one of these.
class KXCUIExhibitionLayerDelegate : public KXCUIScrollLayerDelegate {
public:
    // A release has chosen the page to roll to.
    virtual void willStartRollPage(KXCUIExhibitionLayer* layer) { (void)layer; }
    // A roll has come to rest on the current page.
    virtual void didEndRollPage(KXCUIExhibitionLayer* layer) { (void)layer; }
    // The current index was set, or changed during a drag (also sent when a release keeps the page).
    virtual void didChangePageIndex(KXCUIExhibitionLayer* layer) { (void)layer; }
    // A tap hit a page.
    virtual void didTapInPage(KXCUIExhibitionLayer* layer, int pageIndex) { (void)layer; (void)pageIndex; }
    // A touch went down over a page's slot.
    virtual void didTouchDownInside(KXCUIExhibitionLayer* layer, int pageIndex) { (void)layer; (void)pageIndex; }
    // A reported move is over a page's slot.
    virtual void didTouchMovedInside(KXCUIExhibitionLayer* layer, int pageIndex) { (void)layer; (void)pageIndex; }
};

class KXCUIExhibitionLayer : public KXCUIScrollLayer {
public:
    enum : uint32_t { kStateRollingToPage = 4, kStateOnPage = 5 };
    // pageRollingModel: a flick may pass several pages, or at most one.
    enum : int32_t { kRollingFree = 0, kRollingOnePage = 1 };
    // pageAlignment: centred, on the bottom edge; any other value puts the pages on the top edge.
    enum : int32_t { kAlignCenter = 0, kAlignBottom = 2 };

    template <class T = KXCUIExhibitionLayer>
    static T* layerWithMargin(float margin, float scaleUnFocus) {
        return obelCreate<T>([&](T* l) { return l->initWithMargin(margin, scaleUnFocus); });
    }

    // Indicators off, horizontal rolling only, impulses 25, page 0, rolling model 0, a transparent black
    // colour layer as content.
    virtual bool initWithMargin(float margin, float scaleUnFocus);

    // The carousel rolls horizontally only; the direction stays as the scroll layer made it.
    void setDirection(int32_t direction) override;

    uint32_t pageCount() const { return static_cast<uint32_t>(_pages.size()); }
    CCNode* pageAt(uint32_t index) const { return index < _pages.size() ? _pages[index].get() : nullptr; }
    // Appends.
    void addPageNode(CCNode* node);
    // At the index when it is below the page count, else appended; the page gets the unfocused scale, goes
    // into the content layer at z 1, and the pages are laid out at once (and again at the next frame).
    void insertPageNode(CCNode* node, uint32_t index);

    uint32_t currentPageIndex() const { return _currentPageIndex; }
    // An index not below the page count is ignored. Otherwise the content rolls from where it is onto
    // that page (state 4) and the delegate hears didChangePageIndex.
    void setCurrentPageIndex(uint32_t index);

    int32_t pageRollingModel() const { return _pageRollingModel; }
    void setPageRollingModel(int32_t model) { _pageRollingModel = model; }
    int32_t pageAlignment() const { return _pageAlignment; }
    void setPageAlignment(int32_t alignment) { _pageAlignment = alignment; }
    float pullBackImpulse() const { return _pullBackImpulse; }
    void setPullBackImpulse(float impulse) { _pullBackImpulse = impulse; }
    float turnMinimumImpulse() const { return _turnMinimumImpulse; }
    void setTurnMinimumImpulse(float impulse) { _turnMinimumImpulse = impulse; }
    float margin() const { return _margin; }
    float scaleUnFocus() const { return _scaleUnFocus; }
    bool needRelayout() const { return _needRelayout; }
    CGPoint clickPoint() const { return _clickPoint; }

    // The content position that centres a page: (-index × margin, 0).
    CGPoint positionForPage(uint32_t index) const;
    // The page whose slot holds the middle of the view at that content position, clamped to the pages.
    uint32_t indexOfPageWithPosition(CGPoint contentPosition) const;

    void layoutPages();
    // Focus: scale and z-order of every page from its distance to the middle of the view.
    void updatePages();
    // The lower-left corner of a scaled page as drawn, in its parent's space.
    CGPoint positionOfCCLayerColor(CCNode* node) const;
    // The centre of a scaled page as drawn.
    CGPoint centerOfCCLayerColor(CCNode* node) const;

    void onFrameUpdate(float dt) override;
    void onInertiaRollBeign(CGPoint displacement, float deltaTime) override;
    void touchDownInside(CGPoint point) override;
    void touchMoveInside(CGPoint point, CGPoint vector) override;
    void touchUpInside(CGPoint point, CGPoint vector) override;

protected:
    // The delegate when it is an exhibition delegate.
    KXCUIExhibitionLayerDelegate* exhibitionDelegate() const;
    // The slot under a local point: -1 for none (left of the first slot).
    int slotAtPoint(CGPoint local) const;
    // A page index from a real number: truncated toward zero, clamped to the pages (0 when there are none
    // or the number is NaN).
    uint32_t clampedPageIndex(double value) const;

    uint32_t _currentPageIndex = 0;
    std::vector<Ref<CCNode>> _pages;
    bool _needRelayout = false;
    int32_t _pageRollingModel = kRollingFree;
    int32_t _pageAlignment = kAlignCenter;
    bool _cancelClick = false;
    bool _indexChanged = false;
    CGPoint _clickPoint;
    float _margin = 0;
    float _scaleUnFocus = 1;
    float _pullBackImpulse = 25;
    float _turnMinimumImpulse = 25;
};
