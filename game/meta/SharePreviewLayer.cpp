/*
 * Builds a white card with the picture and a menu of four buttons, then routes each tap through a
 * short delay to its action. One table drives the buttons, and its index is also the Button value
 * passed from tapped to act. The picture is kept in image_ because the share calls need it long
 * after building.
 */
#include "meta/SharePreviewLayer.h"

#include "KXUtility/UIImage.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "app/SoundManager.h"
#include "menus/CCMenu.h"
#include "meta/ShareWeibo.h"
#include "meta/ShareWeixin.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"

namespace {

// A button's picture and its place in points; yTall replaces y on a tall screen.
struct PreviewButton {
    const char* picture;
    float x, y, yTall;
};
// The rows must stay in the order of the Button enum, since the index is cast to it: row 1 becomes
// kFriend.
constexpr PreviewButton kPreviewButtons[SharePreviewLayer::kButtonCount] = {
    {"xy_xlwb.png", 50.75f, 40.5f, 74.5f},
    {"xy_wxhy.png", 136.25f, 40.5f, 74.5f},
    {"xy_pyq.png", 221.5f, 40.5f, 74.5f},
    {"xy_fanhui.png", 289.5f, 33.5f, 77.5f},
};

}  // namespace

bool SharePreviewLayer::initWithImage(UIImage* image) {
    if (!TopLayer::init()) return false;
    image_ = image;
    const CGPoint centre = ccp(kCentreX, Y(kCentreY, kCentreYTall));

    CCLayerColor* card = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255), kCardSide, kCardSide);
    // A layer ignores its anchor by default, and the position would then be its lower left corner.
    // Centred at x 160, the 360-point card runs from -20 to 340.
    card->setIgnoreAnchorPointForPosition(false);
    card->setAnchorPoint(ccp(0.5f, 0.5f));
    card->setPosition(centre);
    addChild(card);

    if (image && image->image()) {
        CCTexture2D* texture =
            obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(image->image(), 0); });
        if (CCSprite* picture = texture ? CCSprite::spriteWithTexture(texture) : nullptr) {
            picture->setPosition(centre);
            addChild(picture);
        }
    }

    menu_ = CCMenu::menuWithArray(nullptr);
    menu_->setPosition(CGPointZero);
    for (int i = 0; i < kButtonCount; ++i) {
        const PreviewButton& b = kPreviewButtons[i];
        const Button which = static_cast<Button>(i);
        BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
            CheatSprite::spriteWithFile(b.picture), nullptr, [this, which](NSObject*) { tapped(which); });
        // A button that cannot be made leaves its entry null and does not move the others.
        if (!item) continue;
        item->setPosition(ccp(b.x, Y(b.y, b.yTall)));
        menu_->addChild(item);
        buttons_[i] = item;
    }
    addChild(menu_);
    return true;
}

void SharePreviewLayer::tapped(Button which) {
    SoundManager::singleton()->menuClick2();
    // The delay is an action of the preview itself, so removing the preview with cleanup also
    // cancels a tap still waiting.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kActDelay),
                                  CCCallBlock::actionWithBlock([this, which] { act(which); }), nullptr));
}

void SharePreviewLayer::act(Button which) {
    switch (which) {
        case kWeibo: ShareWeibo::sendWeibo(image_.get(), kShareMessage); break;
        case kFriend: ShareWeixin::sendImageContent(image_.get(), false); break;
        case kMoments: ShareWeixin::sendImageContent(image_.get(), true); break;
        case kBack: back(); break;
        default: break;
    }
}

void SharePreviewLayer::back() {
    Ref<SharePreviewLayer> keep(this);  // the parent may hold the last reference
    Ref<CCNode> opener(parent());       // taken before the removal
    removeFromParentAndCleanup(true);
    // A parent that is not a layer has no touches to switch on, and is left as it is.
    if (auto* layer = dynamic_cast<CCLayer*>(opener.get())) layer->setTouchEnabled(true);
}
