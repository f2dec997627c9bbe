/*
 * Presents the friends a player has passed, one page at a time, each comparing the player's entry
 * with one friend's. Entry 0 of the ranking is the player and the rest are friends, so current_ is
 * both the page number and the index of the friend shown. initInterface advances that number,
 * removes the old page and fills a new animation. The confirm button calls it again until the last
 * friend has been shown, then closes the layer; the share button leaves the page where it is.
 */
#include "meta/PassFriendLayer.h"

#include <string>

#include "KXUtility/UIImage.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "meta/FaceBook.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"

namespace {

// The page's holders: the player's and the friend's.
constexpr const char* kPlayerRank = "#mingcishu_fenban_cyhy.png";
constexpr const char* kFriendRank = "#mingcishu_lanban_cyhy.png";
constexpr const char* kPlayerPicture = "#touxiang_fenban_cyhy.png";
constexpr const char* kFriendPicture = "#touxiang_lanban_cyhy.png";
constexpr const char* kPlayerName = "#xmnc_fenban_cyhy.png";
constexpr const char* kFriendName = "#xmnc_lanban_cyhy.png";
constexpr const char* kPlayerScore = "#difenshu_lanban_cyhy.png";
constexpr const char* kFriendScore = "#defenshu_lanban_cyhy.png";
constexpr const char* kOkHolder = "#queding_cyhy.png";
constexpr const char* kOkPicture = "queding_cyhy.png";
constexpr const char* kShowOffPicture = "xuanyao_cyhy.png";

CCNode* numberLabel(int value) {
    return CCLabelBMFont::labelWithString(std::to_string(value), PassFriendLayer::kNumberFont);
}

CCNode* nameLabel(const std::string& name) {
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(name, PassFriendLayer::kNameFont, PassFriendLayer::kNameFontSize);
    if (label) label->setColor(ccc3(0, 0, 0));
    return label;
}

}  // namespace

PassFriendLayer* PassFriendLayer::layerWithRankArray(NSArray* rankArray) {
    return obelCreate<PassFriendLayer>([&](PassFriendLayer* l) { return l->initWithRankArray(rankArray); });
}

bool PassFriendLayer::initWithRankArray(NSArray* rankArray) {
    // The player's line and at least one friend, every entry a ranking line: anything else has no page.
    if (!rankArray || rankArray->count() < 2) return false;
    // Checking every entry's type here is what allows entryAt to use an unchecked static cast
    // later.
    for (NSObject* o : *rankArray)
        if (!dynamic_cast<PassFriendInfo*>(o)) return false;
    if (!TopLayer::init()) return false;
    rankArray_ = rankArray;
    // Zero means no page yet; initInterface raises it to 1 for the first friend.
    current_ = 0;
    // The player's own entry is not a page: four entries make three pages.
    total_ = static_cast<int>(rankArray->count()) - 1;
    initInterface();
    return true;
}

PassFriendInfo* PassFriendLayer::entryAt(int index) const {
    // An index outside the ranking gives null, which callers test before reading an entry.
    if (!rankArray_ || index < 0 || static_cast<std::size_t>(index) >= rankArray_->count()) return nullptr;
    return static_cast<PassFriendInfo*>(rankArray_->objectAtIndex(static_cast<std::size_t>(index)));
}

CCNode* PassFriendLayer::pictureNode(UIImage* photo) {
    // A photo is used only if it has a decoded image with a real area; anything else falls through
    // to the stock picture at the end.
    if (photo && photo->image() && photo->image()->width() > 0 && photo->image()->height() > 0) {
        CCTexture2D* texture =
            obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(photo->image(), 0); });
        CCSprite* s = texture ? CCSprite::spriteWithTexture(texture) : nullptr;
        const CGSize size = s ? s->contentSize() : CGSizeZero;
        // The size is divided by below, so a failed texture or a zero dimension must not get past
        // this test.
        if (size.width > 0 && size.height > 0) {
            // The picture is stretched inside a holder of 56 × 57 points: the page's animation scales the
            // holder, never the stretch.
            CCNode* holder = CCNode::node();
            holder->setContentSize(CGSizeMake(kPictureWidth, kPictureHeight));
            // In cocos2d a plain node is anchored at its lower left corner and a sprite at its
            // centre; this makes the holder sit on its position as a sprite would.
            holder->setAnchorPoint(CGPointMake(0.5f, 0.5f));
            // Each axis is scaled separately, so the picture fills the holder without keeping its
            // proportions: a 100 × 100 picture gets 0.56 across and 0.57 down.
            s->setScaleX(kPictureWidth / size.width);
            s->setScaleY(kPictureHeight / size.height);
            s->setPosition(CGPointMake(kPictureWidth / 2, kPictureHeight / 2));
            holder->addChild(s);
            return holder;
        }
    }
    return CheatSprite::spriteWithFile("map_photo.png");
}

void PassFriendLayer::removePage() {
    // On the first page there is nothing to remove, and both tests simply skip.
    if (currentAe_ && currentAe_->layer()) currentAe_->layer()->removeFromParentAndCleanup(true);
    currentAe_ = nullptr;
    // The previous page's buttons go with it, so that only the page shown can be answered.
    if (menu_) menu_->removeFromParentAndCleanup(true);
    menu_ = nullptr;
    // Both buttons are children of the menu just removed, so their pointers are cleared along with
    // it.
    okItem_ = nullptr;
    showOffItem_ = nullptr;
}

void PassFriendLayer::initInterface() {
    // Once the last friend is shown, a further call changes nothing and leaves that page up.
    if (current_ >= total_) return;
    // Advancing comes before the lookup because index 0 is the player: the first page has to read
    // entry 1.
    current_ += 1;
    PassFriendInfo* me = entryAt(0);
    PassFriendInfo* other = entryAt(current_);
    if (!me || !other) return;

    removePage();
    // The page's file has no tall twin: the page and its menu are lifted as one on a tall window.
    const CGPoint origin = CGPointMake(0, Y(0));
    const std::string file = CCFileUtils::sharedFileUtils()->bundlePath() + "/" + kAnimationFile;
    currentAe_ = AeAnimation::animationWithJsonFile(file);
    if (!currentAe_) return;
    CCLayer* page = currentAe_->layer();
    page->setPosition(origin);
    addChild(page);

    currentAe_->replaceSpriteWithFileName(numberLabel(me->rank()), kPlayerRank);
    currentAe_->replaceSpriteWithFileName(numberLabel(other->rank()), kFriendRank);
    // Kept in a variable because the delayed particle block below needs this same node.
    CCNode* myPicture = pictureNode(me->photo());
    currentAe_->replaceSpriteWithFileName(myPicture, kPlayerPicture);
    currentAe_->replaceSpriteWithFileName(pictureNode(other->photo()), kFriendPicture);
    currentAe_->replaceSpriteWithFileName(nameLabel(me->fBName()), kPlayerName);
    currentAe_->replaceSpriteWithFileName(nameLabel(other->fBName()), kFriendName);
    currentAe_->replaceSpriteWithFileName(numberLabel(me->score()), kPlayerScore);
    currentAe_->replaceSpriteWithFileName(numberLabel(other->score()), kFriendScore);

    // The particles start at the player's picture, beside it in its parent. The wait runs on the page, so
    // a page turned before it ends takes the wait with it.
    Ref<CCNode> picture(myPicture);
    page->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kParticleDelay),
                                        CCCallBlock::actionWithBlock([picture] {
                                            // The captured reference keeps the picture alive
                                            // during the wait but not attached, so its parent is
                                            // looked up only when the block runs, and a detached
                                            // picture gets no particles.
                                            CCNode* parent = picture->parent();
                                            if (!parent) return;
                                            auto* fx = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(
                                                kParticleFile);
                                            if (!fx) return;
                                            // The effect joins the picture's own parent, so the
                                            // position can be copied without converting
                                            // coordinates.
                                            fx->setPosition(picture->position());
                                            parent->addChild(fx);
                                        })));

    showOffItem_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CheatSprite::spriteWithFile(kShowOffPicture), nullptr, [this](NSObject*) { showOff(); });
    okItem_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kOkPicture), nullptr,
                                                                  [this](NSObject*) { confirm(); });
    okItem_->setHolderName(kOkHolder);
    currentAe_->replaceSpriteWithFileName(okItem_, kOkHolder);
    menu_ = CCMenu::menuWithItems({showOffItem_, okItem_});
    menu_->setPosition(origin);
    addChild(menu_);

    // Playback starts last, when the holders already carry this page's labels, pictures and
    // button.
    currentAe_->playWithAutoRemove(false);
}

void PassFriendLayer::confirm() {
    // With three friends, the first two confirmations turn the page and the third closes the
    // layer.
    if (current_ >= total_) {
        // Removal may release the last outside reference to the layer while this method is still
        // running, so a local one holds it until the return.
        Ref<PassFriendLayer> keep(this);
        removeFromParentAndCleanup(true);
        return;
    }
    initInterface();
}

void PassFriendLayer::showOff() {
    PassFriendInfo* me = entryAt(0);
    // current_ was advanced when the page was built, so it names the friend on display. Sharing
    // does not change it, and the player can still confirm the same page afterwards.
    PassFriendInfo* other = entryAt(current_);
    if (!me || !other) return;
    // The score sent is the player's own, while the id is that of the friend who was passed.
    FaceBook::getSingleton()->shareWithScore(me->score(), other->fBId());
}
