// A pager on the inertial scroll layer: page nodes sit side by side (direction 1) or stacked with page 0 at
// the top (direction 2) in slots one view wide or high inside the content node, each centred in its slot. A
// flick or a release picks a page; the content then rolls onto it and rests there.
//
//   auto* pager = KXCPageLayer::node();
//   pager->setContentSize(CGSizeMake(320, 480));
//   for (CCNode* page : pages) pager->addPageNode(page);   // laid out at the next frame
//   pager->setDelegate(this);
//
// Page choice after a flick of speed s: the content would glide s² / 4000 points at the scroll layer's
// deceleration; the page under that landing point is chosen, and a flick that would stay on the current page
// still turns one page when 240 < s < 1000 points per second. In rolling model 1 a flick moves at most one
// page. A release too slow to flick rests first (state 100) and then rolls to the nearest page.
//
// States added to the scroll layer's: 4 rolling onto the current page, 101 resting on it.
//
// With no pages the layer ignores touches and frame steps: there is no page to choose or roll to.
#pragma once

#include <cstdint>
#include <vector>

#include "KXControls/KXCScrollLayer.h"

class KXCPageLayer;

// Every operation is optional (empty here); each receives the page layer.
class KXCPageLayerDelegate {
public:
    virtual ~KXCPageLayerDelegate() = default;
    // Sent on every page choice, every hand-over from rest and every setCurrentPageIndex, changed or not.
    virtual void didChangePageIndex(KXCPageLayer* layer) { (void)layer; }
    // A flick chose a page and the roll begins.
    virtual void willStartRollPage(KXCPageLayer* layer) { (void)layer; }
    // The content rests on the current page (after a roll, or placed there by a layout).
    virtual void didEndRollPage(KXCPageLayer* layer) { (void)layer; }
};

class KXCPageLayer : public KXCScrollLayer {
public:
    enum : uint32_t { kStateRollingToPage = 4, kStateOnPage = 101 };
    // Flicks between these speeds (points per second, both excluded) that land on the current page still
    // turn one page; the roll closes kRollRate of the distance per second and stops once its speed is at
    // most kRollStopSpeed.
    static constexpr float kTurnMinSpeed = 240, kTurnMaxSpeed = 1000;
    static constexpr float kRollRate = 5, kRollStopSpeed = 1;

    template <class T = KXCPageLayer>
    static T* node() { return obelCreate<T>(); }

    // The scroll layer's init, no indicators, page 0, no pages, model 0, and its own empty content layer.
    bool init() override;

    // A different direction marks a relayout; the same one changes nothing.
    void setDirection(int32_t direction) override;
    void addPageNode(CCNode* page);
    // Below the page count inserts there, else appends. Marks a relayout.
    void insertPageNode(CCNode* page, unsigned int index);
    // The content layer is the pager's own: this does nothing.
    void setContentLayer(CCNode* content) override;

    // Relayout if marked, the scroll layer's step, then the roll onto the page.
    void onFrameUpdate(float dt) override;
    // Stores the index (the caller keeps it below the page count), tells the delegate, and rolls there;
    // with a relayout pending the layout places the content on the page instead.
    void setCurrentPageIndex(unsigned int index);
    unsigned int currentPageIndex() const { return _currentPageIndex; }
    // The page choice after a flick, in place of the scroll layer's glide.
    void onInertiaRollBeign(CGPoint speed) override;
    // Ignores touches while there are no pages.
    bool didTouchBeginAt(CGPoint point, const KXCTouchingDatas& datas) override;

    // The content position that shows the page.
    CGPoint positionForPage(unsigned int index) const;
    // The page a content position shows most of, within 0 .. page count - 1 (0 with no pages).
    unsigned int indexOfPageWithPosition(CGPoint position) const;

    // 0: a flick may pass several pages, 1: at most one.
    int32_t pageRollingModel() const { return _pageRollingModel; }
    void setPageRollingModel(int32_t model) { _pageRollingModel = model; }
    // Not owned.
    KXCPageLayerDelegate* delegate() const { return _delegate; }
    void setDelegate(KXCPageLayerDelegate* delegate) { _delegate = delegate; }

    std::size_t pageCount() const { return _pages.size(); }
    CCNode* pageAt(std::size_t index) const { return index < _pages.size() ? _pages[index].get() : nullptr; }
    bool needRelayout() const { return _needRelayout; }

protected:
    // Sizes the content, centres each page in its slot and puts the content on the current page.
    void relayout();

    unsigned int _currentPageIndex = 0;
    std::vector<Ref<CCNode>> _pages;
    bool _needRelayout = false;
    int32_t _pageRollingModel = 0;
    KXCPageLayerDelegate* _delegate = nullptr;
};
