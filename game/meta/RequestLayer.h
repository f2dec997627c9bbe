// The friends' gift requests: a list of rows (a friend's framed picture, name and a check box), with
// buttons to select every row, to claim the ticked ones (a life each) and to close. The world map's status
// bar adds one; its frame and rows are built only by initInterFace and initSubInterFace.
//
//   RequestLayer* list = RequestLayer::node();
//   list->addRequest(FBInfo::infoWithId("f1", "Ann"), "req-1");   // the senders, with their request ids
//   list->initInterFace();                                        // "hyzs.json": the frame and buttons
//   list->initSubInterFace();                                     // one "hyzs_sub.json" row a request
//   statusBar->addChild(list);
//
// The list lies in a vertical scroll layer at (141, 327) (44 points higher on a tall window), 510 × 502
// points; rows are 114 points high, the first at the top of the content. A touch that goes down inside that
// rectangle is claimed and swallowed (priority -128) and picks the row floor((content height − y) / 114),
// y in the content's space; lifted on the same row it toggles that row's tick.
//
// Touches: while the list has no rows it registers no touch handler at all, so an empty list on the map
// leaves every touch to the map; once rows are built it registers, and the scroll layer and buttons under
// it register again after it, so that they still hear a touch before the list swallows it.
//
// Claiming buys a life for 99 gold per ticked row (GameDataManager::addOneLife: nothing for a row the
// player cannot pay), in row order, then removes the list.
#pragma once

#include <string>

#include "KXControls/KXCUIScrollLayer.h"
#include "nodes/CCLayer.h"
#include "support/NSArray.h"

class BubbleMenuItem;
class CCSprite;
class FBInfo;
class NonSwallowingScrollLayer;

class RequestLayer : public CCLayer, public KXCUIScrollLayerDelegate {
public:
    static constexpr float kListX = 141, kListY = 327;
    static constexpr float kListWidth = 510, kListHeight = 502;
    static constexpr float kRowHeight = 114;
    static constexpr int kTouchPriority = -128;
    static constexpr int kCheckBoxTag = 110;
    static constexpr const char* kFrameFile = "hyzs.json";
    static constexpr const char* kRowFile = "hyzs_sub.json";
    static constexpr const char* kEmptyBox = "duigoukuang_sdzsjm.png";
    static constexpr const char* kTickedBox = "kajm_djxz_gou.png";

    template <class T = RequestLayer>
    static T* node() { return obelCreate<T>(); }
    bool init() override;
    ~RequestLayer() override;

    // A request to show: its sender and its id. A nil sender or one without an id is refused. Rows are
    // (re)built by initSubInterFace.
    bool addRequest(FBInfo* sender, const std::string& requestId);

    void initInterFace();
    void initSubInterFace();

    // The social network's request operations: empty on this platform.
    void getMyRequest() {}
    virtual void deleteAppRequestWithId(const std::string& requestId) { (void)requestId; }

    // KXCUIScrollLayerDelegate: nothing.
    void scrollLayerRollingDidEnd(KXCUIScrollLayer*) override {}
    void scrollLayerRollingWillBegin(KXCUIScrollLayer*) override {}

    // A friend's picture arrived (object: the friend's id): that friend's rows show the new framed picture.
    void replaceWithNof(NSObject* notification);

    // Buttons.
    void claim();
    void selectAll();
    void close();

    // Touches.
    void registerWithTouchDispatcher() override;
    void onExit() override;
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;
    int getTouchIndexWithTouch(UITouch* touch);
    // The same for a point in GL coordinates: −1 outside the list's rectangle (or above the content).
    int touchIndexAtPoint(CGPoint glPoint);
    // Toggles the tick of row `index` (rows that do not exist are left alone).
    void selectGifeWithIndex(int index);

    // State, for the map and for tests.
    NSArray* friendArray() const { return friendArray_.get(); }
    NSArray* aeLayerArray() const { return aeLayerArray_.get(); }
    NSArray* requestIdArray() const { return requestIdArray_.get(); }
    NSArray* photoArray() const { return photoArray_.get(); }
    NonSwallowingScrollLayer* scrollLayer() const { return scrollLayer_; }
    CCLayerColor* contentLayer() const { return contentLayer_; }
    int lastSelectedIndex() const { return lastSelectedIndex_; }
    bool isRowTicked(int index) const;
    CCSprite* checkBoxOfRow(int index) const;
    std::size_t rowCount() const { return aeLayerArray_ ? aeLayerArray_->count() : 0; }
    // Whether the list is registered with the touch dispatcher.
    bool hasTouchHandler() const { return touchRegistered_; }
    BubbleMenuItem* claimItem() const { return claimItem_; }
    BubbleMenuItem* selectAllItem() const { return selectAllItem_; }
    BubbleMenuItem* closeItem() const { return closeItem_; }

private:
    // The list's rectangle in its own space.
    CGRect listRect() const;
    // Registers now that rows exist, then the handlers of the nodes below the list again after it.
    void registerForRows();
    static void showPicture(CCSprite* box, const char* picture);
    // The friend list arrived: fetch the requests.
    void getMyRequestNof(NSObject* notification);

    Ref<NSMutableArray> friendArray_;
    Ref<NSMutableArray> aeLayerArray_;
    Ref<NSMutableArray> requestIdArray_;
    NonSwallowingScrollLayer* scrollLayer_ = nullptr;   // a child
    CCLayerColor* contentLayer_ = nullptr;   // the scroll layer's content
    int lastSelectedIndex_ = -1;
    Ref<NSMutableArray> photoArray_;
    bool touchRegistered_ = false;
    BubbleMenuItem* claimItem_ = nullptr;
    BubbleMenuItem* selectAllItem_ = nullptr;
    BubbleMenuItem* closeItem_ = nullptr;
};
