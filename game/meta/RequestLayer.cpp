/*
 * Shows gift requests as rows that can be ticked and asks for a life for each ticked one.
 * addRequest collects the senders and request ids, initSubInterFace builds the rows inside the
 * scroll layer's content, and a touch is turned into the index of the row to toggle. A row's tick
 * lives in its layer's tag, 1 when ticked; the check box picture only mirrors it, and claim reads
 * the tags. The touch handler needs both rows and a running layer, so it is registered on entering
 * the stage or right after the rows are built.
 */
#include "meta/RequestLayer.h"

#include <algorithm>
#include <cmath>

#include "KXControls/KXCTouchingLayer.h"
#include "anim/AeAnimation.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/Layout.h"
#include "labels/CCLabelTTF.h"
#include "math/CGGeometry.h"
#include "menus/CCMenu.h"
#include "meta/FaceBook.h"
#include "ui/NonSwallowingScrollLayer.h"
#include "nodes/CCTouchDispatcher.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNull.h"
#include "support/NSString.h"

namespace {

constexpr const char* kClaimHolder = "#lingqu_sdzsjm";
constexpr const char* kSelectAllHolder = "#quanxuan_sdzsjm";
constexpr const char* kCloseHolder = "#ksjm_x";
constexpr const char* kNameHolder = "#xingmingnicheng_sdzsjm.png";
constexpr const char* kPictureHolder = "#map_photo.png";
constexpr const char* kRequestNameFont = "Arial";
constexpr float kRequestNameFontSize = 30;
constexpr int kRowPhotoType = 3;

// Registers the touch handlers of `node`'s running layers again, parents before children (the order in
// which they entered the stage), so that they are asked before a handler registered just now.
void reregisterBelow(CCNode* node) {
    CCArray* children = node->children();
    if (!children) return;
    for (uint32_t i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
        // Switching touches off and on makes the layer drop its handler and add a new one; setting
        // true alone would change nothing on a layer that already has touches on.
        if (auto* layer = dynamic_cast<CCLayer*>(child); layer && layer->isRunning() && layer->isTouchEnabled()) {
            layer->setTouchEnabled(false);
            layer->setTouchEnabled(true);
        }
        // The descent goes through every child, since a plain node can still have touch layers
        // below it.
        reregisterBelow(child);
    }
}

}  // namespace

bool RequestLayer::init() {
    if (!CCLayer::init()) return false;
    friendArray_ = NSMutableArray::array();
    aeLayerArray_ = NSMutableArray::array();
    requestIdArray_ = NSMutableArray::array();
    photoArray_ = NSMutableArray::array();

    scrollLayer_ = NonSwallowingScrollLayer::node<NonSwallowingScrollLayer>();
    if (!scrollLayer_) return false;
    scrollLayer_->setDirection(2);
    scrollLayer_->setPosition(CGPointMake(kListX, Y(kListY)));
    scrollLayer_->setDelegate(this);
    // At z 1 the rows draw above the frame and the menu, which initInterFace adds later at the
    // default z 0.
    addChild(scrollLayer_, 1);

    FaceBook* fb = FaceBook::getSingleton();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Below state 4 the requests wait for the friend info notification; from 4 on they are fetched
    // at once, without observing it.
    if (fb->state() < 4) {
        center->addObserver(this, notification_selector(RequestLayer::getMyRequestNof),
                            FaceBook::kNotificationGetFriendInfo, nullptr);
    } else {
        getMyRequest();
    }
    if (fb->state() <= 5)
        center->addObserver(this, notification_selector(RequestLayer::replaceWithNof),
                            FaceBook::kNotificationGetFriendPhoto, nullptr);

    // Targeted and swallowing; the handler itself waits for rows (registerWithTouchDispatcher).
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    return true;
}

// The notification center and the scroll layer know the list only by a plain pointer, so both must
// forget it here. The delegate is cleared only while it is still this list, which leaves one set
// by someone else alone.
RequestLayer::~RequestLayer() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (scrollLayer_ && scrollLayer_->delegate() == this) scrollLayer_->setDelegate(nullptr);
}

void RequestLayer::getMyRequestNof(NSObject*) { getMyRequest(); }

// Both arrays grow only after the check, so entry k of one belongs to entry k of the other.
// Requests are not merged: the same sender added twice gets two rows.
bool RequestLayer::addRequest(FBInfo* sender, const std::string& requestId) {
    if (!sender || sender->fBId().empty()) return false;
    friendArray_->addObject(sender);
    requestIdArray_->addObject(NSString::stringWithUTF8String(requestId));
    return true;
}

CGRect RequestLayer::listRect() const { return CGRectMake(kListX, Y(kListY), kListWidth, kListHeight); }

// ---- Building ------------------------------------------------------------------------------------------

void RequestLayer::initInterFace() {
    Ref<AeAnimation> frame(AeAnimation::animationWithJsonFile(aeAnimationPath(kFrameFile)));
    if (!frame) return;
    addChild(frame->layer());
    auto button = [&](const char* picture, const char* holder, void (RequestLayer::*action)()) {
        BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
            CheatSprite::spriteWithFile(picture), nullptr, [this, action](NSObject*) { (this->*action)(); });
        item->setHolderName(holder);
        frame->replaceSpriteWithFileName(item, holder);
        return item;
    };
    claimItem_ = button("lingqu_sdzsjm.png", kClaimHolder, &RequestLayer::claim);
    selectAllItem_ = button("quanxuan_sdzsjm.png", kSelectAllHolder, &RequestLayer::selectAll);
    closeItem_ = button("ksjm-x.png", kCloseHolder, &RequestLayer::close);
    CCMenu* menu = CCMenu::menuWithItems({claimItem_, selectAllItem_, closeItem_});
    // A CCMenu starts at the middle of the window; at zero its items' positions are read in the
    // list's own space.
    menu->setPosition(CGPointZero);
    addChild(menu);
    frame->playWithAutoRemove(false);
}

void RequestLayer::initSubInterFace() {
    // A second build starts over.
    for (NSObject* o : *aeLayerArray_) static_cast<CCNode*>(o)->removeFromParentAndCleanup(true);
    // Ticks go with the old row layers, so a rebuilt list starts unticked; the senders and request
    // ids stay.
    aeLayerArray_->removeAllObjects();
    photoArray_->removeAllObjects();
    // A touch that went down before the rebuild must not toggle a new row: with -1 here
    // ccTouchEnded finds no match.
    lastSelectedIndex_ = -1;

    const std::size_t count = friendArray_->count();
    // The content is exactly as high as its rows: 5 requests give 570 points, which scroll in the
    // 502-point view, and none gives height 0.
    contentLayer_ = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0), kListWidth, kRowHeight * static_cast<float>(count));
    scrollLayer_->setContentSize(CGSizeMake(kListWidth, kListHeight));
    scrollLayer_->setContentLayer(contentLayer_);
    scrollLayer_->setCurrentContentPosition(CGPointZero);
    // On the stage the scroll layer places its content at the next frame; a touch before it must already
    // find the rows where they are drawn: the first row at the top of the view.
    contentLayer_->setPosition(CGPointMake(0, kListHeight - contentLayer_->contentSize().height));

    const std::string rowPath = CCFileUtils::sharedFileUtils()->bundlePath() + "/" + kRowFile;
    FaceBook* fb = FaceBook::getSingleton();
    for (std::size_t k = 0; k < count; ++k) {
        auto* sender = static_cast<FBInfo*>(friendArray_->objectAtIndex(k));
        Ref<AeAnimation> row(AeAnimation::animationWithJsonFile(rowPath));
        if (!row) continue;
        CCLayer* rowLayer = row->layer();
        // GL coordinates grow upwards, so the first row gets the largest y: of 5 rows, row 0
        // stands at 456 with its top at 570, and row 4 at 0.
        rowLayer->setPosition(CGPointMake(0, kRowHeight * static_cast<float>(count - 1 - k)));
        // The last argument is the row's tag, 0 for unticked.
        contentLayer_->addChild(rowLayer, 0, 0);
        aeLayerArray_->addObject(rowLayer);
        row->replaceSpriteWithFileName(CCLabelTTF::labelWithString(sender->fBName(), kRequestNameFont, kRequestNameFontSize),
                                       kNameHolder);
        CCNode* picture = fb->getPhotoSprite(sender->fBId(), kRowPhotoType);
        if (picture) {
            row->replaceSpriteWithFileName(picture, kPictureHolder);
            photoArray_->addObject(picture);
        } else {
            // An array cannot hold nil, so NSNull fills the place of a missing picture and later
            // entries do not shift.
            photoArray_->addObject(NSNull::null());
        }
        row->playWithAutoRemove(false);
        // Tagged after the play, which adds the track's nodes under their own indices.
        if (CCNode* box = row->getSpriteWithFilename(kEmptyBox)) box->setTag(kCheckBoxTag);
    }
    // This has to follow the loop, because registerWithTouchDispatcher refuses while aeLayerArray_
    // is empty.
    registerForRows();
}

// The arriving id is matched through the friend list, and the lambda tells replacePhotos how to
// read an entry's id. A notification whose object is not a string is ignored.
void RequestLayer::replaceWithNof(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* id = n ? dynamic_cast<NSString*>(n->object()) : nullptr;
    if (!id) return;
    FaceBook::getSingleton()->replacePhotos(
        id->str(), friendArray_.get(), photoArray_.get(),
        [](NSObject* o) { return std::string_view(static_cast<FBInfo*>(o)->fBId()); }, kRowPhotoType);
}

// ---- Buttons -------------------------------------------------------------------------------------------

void RequestLayer::claim() {
    Ref<RequestLayer> keep(this);
    {
        // The gold and the lives of every row reach the save file in one write.
        GameDataManager::Transaction once;
        // Requests added since the last build have an id but no row yet; the smaller count keeps
        // both lookups in range.
        const std::size_t count = std::min(aeLayerArray_->count(), requestIdArray_->count());
        for (std::size_t i = 0; i < count; ++i) {
            if (static_cast<CCNode*>(aeLayerArray_->objectAtIndex(i))->tag() != 1) continue;
            GameDataManager::singleton()->addOneLife();
            deleteAppRequestWithId(static_cast<NSString*>(requestIdArray_->objectAtIndex(i))->str());
        }
    }
    // The transaction's block has ended by now, so its work is over before the list is removed.
    close();
}

// This only ticks and never clears: a second tap leaves every row ticked.
void RequestLayer::selectAll() {
    for (NSObject* o : *aeLayerArray_) {
        auto* row = static_cast<CCNode*>(o);
        showPicture(dynamic_cast<CCSprite*>(row->getChildByTag(kCheckBoxTag)), kTickedBox);
        row->setTag(1);
    }
}

void RequestLayer::close() {
    // The parent may hold the last reference, and this runs inside the callback of a button that
    // belongs to the list.
    Ref<RequestLayer> keep(this);
    removeFromParentAndCleanup(true);
}

// Changes the picture inside the existing sprite, so the box keeps its place, parent and tag, by
// which later toggles find it.
void RequestLayer::showPicture(CCSprite* box, const char* picture) {
    if (!box) return;
    CCSprite* source = CheatSprite::spriteWithFile(picture);
    if (!source || !source->texture()) return;
    box->setTexture(source->texture());
    // The rectangle must follow the texture, or the box would cut the new picture with the old
    // one's bounds.
    box->setTextureRect(source->textureRect());
}

// The answer comes from the row's tag, not from the picture in its box; an index without a row
// counts as unticked.
bool RequestLayer::isRowTicked(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= aeLayerArray_->count()) return false;
    return static_cast<CCNode*>(aeLayerArray_->objectAtIndex(static_cast<std::size_t>(index)))->tag() == 1;
}

// The box is looked up among the row's direct children by the tag set at building; the result is
// null when the row or such a sprite is missing.
CCSprite* RequestLayer::checkBoxOfRow(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= aeLayerArray_->count()) return nullptr;
    auto* row = static_cast<CCNode*>(aeLayerArray_->objectAtIndex(static_cast<std::size_t>(index)));
    return dynamic_cast<CCSprite*>(row->getChildByTag(kCheckBoxTag));
}

// ---- Touches -------------------------------------------------------------------------------------------

void RequestLayer::registerWithTouchDispatcher() {
    // No rows, no handler: a swallowing handler over an empty list would take the map's touches.
    if (touchRegistered_ || aeLayerArray_->count() == 0) return;
    CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher();
    if (!d) return;
    d->addTargetedDelegate(this, kTouchPriority, true);
    // Set only once the dispatcher has the handler, so that a later call does not add the same
    // delegate twice.
    touchRegistered_ = true;
}

void RequestLayer::onExit() {
    CCLayer::onExit();  // removes the handler (removing none is harmless)
    // Without this reset, a list put back on the stage would return early from
    // registerWithTouchDispatcher and hear no touches.
    touchRegistered_ = false;
}

// Serves rows built while the list is already on the stage. Off the stage nothing is done, since
// entering it calls registerWithTouchDispatcher before the children register; here the list comes
// last, so its descendants must register anew.
void RequestLayer::registerForRows() {
    if (!isRunning() || !isTouchEnabled() || touchRegistered_) return;
    registerWithTouchDispatcher();
    if (touchRegistered_) reregisterBelow(this);
}

int RequestLayer::touchIndexAtPoint(CGPoint glPoint) {
    if (!contentLayer_) return -1;
    // The visible rectangle is tested in the list's space, which does not scroll; the row below is
    // worked out in the content's space, which does.
    if (!CGRectContainsPoint(listRect(), convertToNodeSpace(glPoint))) return -1;
    const float y = contentLayer_->convertToNodeSpace(glPoint).y;
    // With 5 rows (570 points) a touch at y 400 gives 170 / 114 = 1.49, so row 1. A short list can
    // give an index past its last row, which callers must check. The test below also turns away
    // NaN and values too large for the cast to int.
    const float row = std::floor((contentLayer_->contentSize().height - y) / kRowHeight);
    // Above the content's top (pulled down past its edge) there is no row.
    if (!(row >= 0) || row > 1e6f) return -1;
    return static_cast<int>(row);
}

int RequestLayer::getTouchIndexWithTouch(UITouch* touch) {
    return touch ? touchIndexAtPoint(KXCTouchingLayer::glPointOfTouch(touch)) : -1;
}

// Any touch inside the rectangle is claimed, even on the empty space below the last row; whether
// the row exists is checked when the touch ends.
bool RequestLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    const int index = getTouchIndexWithTouch(touch);
    if (index == -1) return false;
    lastSelectedIndex_ = index;
    return true;
}

void RequestLayer::ccTouchMoved(UITouch*, UIEvent*) {}

void RequestLayer::ccTouchEnded(UITouch* touch, UIEvent*) {
    const int index = getTouchIndexWithTouch(touch);
    // Read before the reset, which makes each touch start fresh. Down on row 1 and up on row 2
    // toggles nothing.
    const int began = lastSelectedIndex_;
    lastSelectedIndex_ = -1;
    if (index == began && index >= 0 && static_cast<std::size_t>(index) < friendArray_->count())
        selectGifeWithIndex(index);
}

void RequestLayer::ccTouchCancelled(UITouch*, UIEvent*) { lastSelectedIndex_ = -1; }

// The tag and the box picture change together, and other rows are left alone, so several can be
// ticked at once.
void RequestLayer::selectGifeWithIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= aeLayerArray_->count()) return;
    auto* row = static_cast<CCNode*>(aeLayerArray_->objectAtIndex(static_cast<std::size_t>(index)));
    const bool ticked = row->tag() == 1;
    row->setTag(ticked ? 0 : 1);
    showPicture(dynamic_cast<CCSprite*>(row->getChildByTag(kCheckBoxTag)), ticked ? kEmptyBox : kTickedBox);
}
