/*
 * Shows a level's friend ranking as a scrolling strip on an animated board. Initialisation builds
 * the board and, from the state of the shared Facebook wrapper, chooses which notifications to
 * wait for and whether to fetch the ranking at once. A ranking already stored is used directly,
 * while a server answer is first sorted and stored; both paths end in initInterface, which
 * rebuilds the strip. The pictures are collected in ranking order so that one arriving later can
 * replace the old one. The login button, its spinner and the time-out form a separate loop of
 * notifications.
 */
#include "meta/PaihangbangLayer.h"

#include <string>

#include "anim/AeAnimation.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/MorvantSettingEngine.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "meta/FBConnectLayer.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"

namespace {

constexpr const char* kBoardAnimation = "phb.json";
constexpr const char* kEntryAnimation = "paihangbang.json";
constexpr const char* kBoardPicture = "paihangbang_ban.png";
constexpr const char* kLoginPicture = "paihangb_f.png";
constexpr const char* kGlowPicture = "paihangb_guang.png";
constexpr const char* kGiveLifePicture = "paihangb_zs.png";
constexpr const char* kGivenLifePicture = "paihangb_yzs.png";
constexpr const char* kScoreFont = "ph_zongfen.fnt";
constexpr const char* kRankFont = "ph_mingci.fnt";
constexpr const char* kRankNameFont = "Arial";
constexpr float kNameSize = 8;
constexpr ccColor3B kNameColour = {138, 24, 2};
// The framed picture's type for the strip (the frame scaled 1.1).
constexpr int kPhotoType = 1;

// A file of the application's resource folder (the board's files have no tall-screen twin).
std::string resourceFile(const char* name) { return CCFileUtils::sharedFileUtils()->bundlePath() + "/" + name; }

}  // namespace

PaihangbangLayer* PaihangbangLayer::layerWithLevel(int level) {
    return obelCreate<PaihangbangLayer>([&](PaihangbangLayer* l) { return l->initWithLevel(level); });
}

bool PaihangbangLayer::initWithLevel(int level) {
    if (!CCLayer::init()) return false;
    level_ = level;
    fb_ = FaceBook::getSingleton();
    photoArray_ = NSMutableArray::array();

    ae_ = AeAnimation::animationWithJsonFile(resourceFile(kBoardAnimation));
    // A missing board file is tolerated: bg_ stays null, and the strip is still created but
    // attached to no node.
    if (ae_) {
        addChild(ae_->layer());
        bg_ = dynamic_cast<CCSprite*>(ae_->getSpriteWithFilename(kBoardPicture));
    }
    scrollLayer_ = MyKXCScrollLayer::node<MyKXCScrollLayer>();
    // The strip is the one part that must exist, because initInterface uses it without a null
    // test.
    if (!scrollLayer_) return false;
    scrollLayer_->setDirection(1);
    if (bg_) bg_->addChild(scrollLayer_.get(), kStripZ);
    if (ae_) ae_->playWithAutoRemove(false);

    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The state is read once and compared with several thresholds. With a board, state 1 waits for
    // login, friend info and pictures; state 4 fetches the ranking now and waits for pictures;
    // state 6 listens only for the time-out.
    const int state = fb_->state();
    if (state < 2 && bg_) {
        if (CCSprite* picture = CheatSprite::spriteWithFile(kLoginPicture)) {
            itemFaceBook_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
                picture, nullptr, this, menu_selector(PaihangbangLayer::faceBookButton));
        }
        if (itemFaceBook_) {
            const CGSize board = bg_->contentSize();
            itemFaceBook_->setPosition(CGPointMake(board.width / 2, board.height / 2));
            CCMenu* menu = CCMenu::menuWithItems({itemFaceBook_});
            menu->setPosition(CGPointZero);
            bg_->addChild(menu);
        }
        center->addObserver(this, notification_selector(PaihangbangLayer::faceBookLogin),
                            FaceBook::kNotificationLogin, nullptr);
    }
    if (state < 4) {
        center->addObserver(this, notification_selector(PaihangbangLayer::friendInfoArrived),
                            FaceBook::kNotificationGetFriendInfo, nullptr);
    } else {
        // This can run initInterface before initWithLevel returns, so the strip, the board pointer
        // and the picture array have to be set up above.
        getRankArray();
    }
    if (state <= 5) {
        center->addObserver(this, notification_selector(PaihangbangLayer::replacePhotoWithNof),
                            FaceBook::kNotificationGetFriendPhoto, nullptr);
    }
    center->addObserver(this, notification_selector(PaihangbangLayer::faceBookTimeOut),
                        FBConnectLayer::kNotificationConnectTimeout, nullptr);
    return true;
}

PaihangbangLayer::~PaihangbangLayer() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    releaseScoreRequest();
}

void PaihangbangLayer::releaseScoreRequest() {
    if (!getScore_) return;
    // The request does not retain its delegate, so the pointer is cleared before the reference is
    // dropped; another holder of the request could otherwise call a destroyed layer.
    getScore_->setDelegate(nullptr);
    getScore_ = nullptr;
}

void PaihangbangLayer::friendInfoArrived(NSObject*) { getRankArray(); }

void PaihangbangLayer::getRankArray() {
    const std::string key = std::to_string(level_);
    auto* stored = dynamic_cast<NSArray*>(fb_->rankInfo()->objectForKey(key));
    // An empty stored list counts as no ranking, so it leads to a new request instead of an empty
    // strip.
    if (stored && stored->count() > 0) {
        rankArray_ = fb_->getRankArrayWithLevel(level_);
        initInterface();
        return;
    }
    // Dropping the earlier request first leaves at most one that can answer this layer.
    releaseScoreRequest();
    getScore_ = obelCreate<KXScoredb>();
    if (!getScore_) return;
    getScore_->setDelegate(this);
    // The level travels as text, the same form as its key in rankInfo: level 26 gives "l" the
    // value "26".
    NSDictionary* body = NSDictionary::dictionaryWithEntries(
        {{"l", NSString::stringWithUTF8String(key)}, {"s", fb_->getFrindIdList()}});
    getScore_->asyncSendHttp(3, body);
}

void PaihangbangLayer::didReciveScores(NSData* reply) {
    // Validated: nil unless "m" is 3 and "r" an array; entries without a text id and an integer score are
    // left out.
    NSMutableArray* entries = FaceBook::rankEntriesOfAnswer(reply);
    // A rejected answer returns before anything is stored, so the current ranking and strip stay
    // as they are.
    if (!entries) return;
    sortRankArray(entries);
    // The entries go in already sorted, under the key that getRankArray looks up, and before the
    // ranking is asked for by level alone.
    fb_->rankInfo()->setObject(entries, std::to_string(level_));
    rankArray_ = fb_->getRankArrayWithLevel(level_);
    initInterface();
}

void PaihangbangLayer::sortRankArray(NSMutableArray* entries) { FaceBook::sortRankArray(entries); }

void PaihangbangLayer::initInterface() {
    if (!rankArray_) return;
    Ref<PaihangbangLayer> keep(this);  // an observer may let go of the leaderboard
    // Posted before the strip is rebuilt but after rankArray_ is set, which getPassMeInfo
    // searches. The object is null when the player has no entry.
    NSNotificationCenter::defaultCenter()->postNotificationName(kNotificationGetFriendScore, getPassMeInfo());

    const std::size_t n = rankArray_->count();
    const float width = kEntryWidth * static_cast<float>(n);
    const CGSize window = CCDirector::sharedDirector()->winSize();
    // Scrolling is enabled only when the entries overflow the window: in one 320 points wide,
    // three entries take 255 and stay fixed, while four take 340 and scroll.
    scrollLayer_->setIsTouchEnabled(width > window.width);
    const CGSize board = bg_ ? bg_->contentSize() : CGSizeZero;
    contentLayer_ = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0), width, board.height);
    scrollLayer_->setContentSize(board);
    scrollLayer_->setContentLayer(contentLayer_);
    // A rebuild starts the picture list afresh, so pictures of the former strip are not matched
    // against the new ranking.
    photoArray_->removeAllObjects();
    for (std::size_t k = 0; k < n; ++k)
        initSubInterfaceWith(static_cast<PassFriendInfo*>(rankArray_->objectAtIndex(k)), static_cast<int>(k));
}

void PaihangbangLayer::initSubInterfaceWith(PassFriendInfo* info, int index) {
    if (!info || !contentLayer_) return;
    AeAnimation* ae = AeAnimation::animationWithJsonFile(resourceFile(kEntryAnimation));
    if (!ae) return;
    // Entry 0 stands at x = 10 and entry 2 at 85 × 2 + 10 = 180.
    ae->layer()->setPosition(CGPointMake(kEntryWidth * static_cast<float>(index) + kEntryMargin, 0));
    contentLayer_->addChild(ae->layer());

    ae->replaceSpriteWithFileName(CheatSprite::spriteWithFile(kGlowPicture), "#paihangb_guang");

    // Read once, so the button's picture and its disabled state below cannot disagree.
    const bool given = MorvantSettingEngine::sharedEngine()->isHavedGiveLife(info->fBId());
    CCMenuItem* give = ae->setMenuItemWithFileName(
        CheatSprite::spriteWithFile(given ? kGivenLifePicture : kGiveLifePicture), "#paihangb_zs",
        [this](NSObject* sender) { requestForGiveLife(sender); });
    // The button carries the friend's id, which is how requestForGiveLife learns the recipient
    // from its sender.
    if (give) give->setUserObject(NSString::stringWithUTF8String(info->fBId()));

    ae->replaceSpriteWithFileName(CCLabelBMFont::labelWithString(std::to_string(info->score()), kScoreFont),
                                  "#paihangb_fen");
    ae->replaceSpriteWithFileName(CCLabelBMFont::labelWithString(std::to_string(info->rank()), kRankFont),
                                  "#paihangb_mingci");
    if (CCLabelTTF* name = CCLabelTTF::labelWithString(info->fBName(), kRankNameFont, kNameSize)) {
        name->setColor(kNameColour);
        ae->replaceSpriteWithFileName(name, "#paihangb_xingming");
    }

    CCNode* photo = fb_->getPhotoSprite(info->fBId(), kPhotoType);
    if (!photo) photo = CCNode::node();  // keeps the pictures parallel to the ranking
    ae->replaceSpriteWithFileName(photo, "#map_kuang");
    photoArray_->addObject(photo);

    ae->playWithAutoRemove(false);
    // Already given today: the button shows so and takes no touches.
    if (given && give) {
        // The menu is reached as the button's parent; if that parent is some other kind of node,
        // nothing is disabled.
        if (auto* menu = dynamic_cast<CCMenu*>(give->parent())) menu->setEnabled(false);
    }
}

PassFriendInfo* PaihangbangLayer::getPassMeInfo() const {
    if (!rankArray_) return nullptr;
    const std::string& me = fb_->myFbInfo()->fBId();
    // Without this test, an entry whose id is also empty would be taken for the player.
    if (me.empty()) return nullptr;
    const std::size_t n = rankArray_->count();
    for (std::size_t i = 0; i < n; ++i) {
        auto* info = static_cast<PassFriendInfo*>(rankArray_->objectAtIndex(i));
        if (info->fBId() != me) continue;
        // A player at index 3 gets entry 2, the next better one; at index 0 there is nobody above,
        // so the player's own entry is returned.
        return static_cast<PassFriendInfo*>(rankArray_->objectAtIndex(i == 0 ? 0 : i - 1));
    }
    return nullptr;
}

void PaihangbangLayer::replacePhotoWithNof(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* id = n ? dynamic_cast<NSString*>(n->object()) : nullptr;
    if (!id) return;
    // The ranking and the pictures are passed together, with a function that reads an entry's id,
    // so a friend's position in one leads to the picture in the other. The type is the one used
    // when the strip was built, which keeps the frame the same.
    fb_->replacePhotos(id->str(), rankArray_.get(), photoArray_.get(),
                       [](NSObject* o) { return std::string_view(static_cast<PassFriendInfo*>(o)->fBId()); }, kPhotoType);
}

NSDictionary* PaihangbangLayer::requestForGiveLife(NSObject* sender) {
    auto* node = dynamic_cast<CCNode*>(sender);
    auto* id = node ? dynamic_cast<NSString*>(node->userObject()) : nullptr;
    // A sender that is not a node, or that carries no text id, yields no record.
    if (!id) return nullptr;
    return NSDictionary::dictionaryWithEntries({{"to", id}, {"data", NSString::stringWithUTF8String("addlife")}});
}

void PaihangbangLayer::faceBookButton(NSObject*) {
    fb_->faceBook();
    // A spinner that timed out stays until the login; a new try takes its place, so the login removes the
    // one that turns.
    removeChildByTag(kConnectTag, true);
    if (FBConnectLayer* wait = FBConnectLayer::node<FBConnectLayer>()) {
        // The spinner turns where the login button is.
        if (bg_) {
            const CGSize board = bg_->contentSize();
            // The spinner is a child of this layer but the button belongs to the board, so the
            // board's centre goes through world coordinates into the layer's own space.
            wait->setPosition(convertToNodeSpace(bg_->convertToWorldSpace(CGPointMake(board.width / 2, board.height / 2))));
        }
        addChild(wait, 0, kConnectTag);
    }
    // Prevents a second login attempt while one is pending; faceBookTimeOut enables the button
    // again.
    if (itemFaceBook_) itemFaceBook_->setIsEnabled(false);
}

void PaihangbangLayer::faceBookLogin(NSObject*) {
    // The button is hidden rather than removed, so itemFaceBook_ still points to a live item for
    // the other handlers.
    if (itemFaceBook_) itemFaceBook_->setVisible(false);
    removeChildByTag(kConnectTag, true);
}

void PaihangbangLayer::faceBookTimeOut(NSObject*) {
    // Only the enabled flag changes, so a button already hidden by the login stays hidden.
    if (itemFaceBook_) itemFaceBook_->setIsEnabled(true);
}
