/*
 * Shows the bonus choice and stores it as soon as a button is pressed. init places the pieces away
 * from their spots and moves them in, the table, buttons and check mark rising together. After a
 * press, the text and the mark are set from the saved value, not from the button itself.
 * backCallBack plays the exit and, after a delay, asks the parent for the hub. The kBonus table
 * drives all of this: a row's number is both the saved index and the button's tag offset.
 */
#include "street/VipLayer.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Layout.h"
#include "app/SoundManager.h"
#include "menu/Girl.h"
#include "menus/CCMenu.h"
#include "sprites/CCSprite.h"

namespace {

constexpr float kRise = 0.3f;
constexpr float kGirlX = 238.25f, kGirlY = 298.5f, kGirlDelay = 0.2f, kGirlMove = 0.3f;
constexpr float kCloudX = 105.75f, kCloudY = 312.25f;
constexpr float kCloudDelay = 0.3f, kCloudMove = 0.7f, kCloudPeriod = 0.9f;
constexpr float kTableX = 160.0f, kTableY = 109.5f;
constexpr float kVipOutTime = 0.3f;

// Rows stand 44 points higher on a tall screen; init, checkPosition and outAnimation all add the
// same shift, so the targets agree.
float vipDy() { return isTallScreen() ? 44.0f : 0.0f; }

GameSaveInfos* vipSave() { return GameDataManager::singleton()->saveInfo(); }

// A saved index outside the table reads as 0, so callers can index kBonus without a check: −1
// gives bonus 0. The stored value itself is not changed.
int32_t savedBonus() {
    const int32_t b = vipSave()->selectedBonus();
    return b >= 0 && b < VipLayer::kBonuses ? b : 0;
}

}  // namespace

// Each row holds the button's frame and position, the text's frame and its offset from the cloud's
// centre, and the check mark's position. The row order is what the save data refers to, so moving
// rows would change what a stored choice means.
const VipLayer::Bonus VipLayer::kBonus[kBonuses] = {
    {"dg-vip.png", {97.75f, 199.5f}, "tgdg-vip.png", {-17.75f, 1.25f}, {144.25f, 168.0f}},
    {"ggx-vip.png", {236.25f, 199.75f}, "gaogenxie-vip.png", {-13.75f, 1.0f}, {267.75f, 175.5f}},
    {"hzp-vip.png", {103.5f, 95.25f}, "fd-vip.png", {-13.25f, 1.25f}, {136.25f, 70.5f}},
    {"zcm-vip.png", {224.5f, 102.5f}, "zhaocaimao-vip.png", {-14.25f, 8.75f}, {255.75f, 69.5f}},
};

// Falls back to row 0 for an index outside the table. Bonus 1 on a tall screen gives y = 175.5 +
// 44 = 219.5.
CGPoint VipLayer::checkPosition(int32_t bonus) {
    const CGPoint p = kBonus[bonus >= 0 && bonus < kBonuses ? bonus : 0].checkAt;
    return ccp(p.x, p.y + vipDy());
}

bool VipLayer::init() {
    if (!CCLayer::init()) return false;
    const float dy = vipDy();

    Girl* g = Girl::bigGirl();
    float girlH = 0;
    if (g) {
        girlH = g->contentSize().height;
        // She waits 1.8 of her widths to the right of her place, and outAnimation sends her back
        // to the same point.
        g->setPosition(ccp(kGirlX + 1.8f * g->contentSize().width, kGirlY + dy));
        addChild(g, 0, kTagGirl);
        g->doDelayMove(kGirlDelay, ccp(kGirlX, kGirlY + dy), kGirlMove);
    }
    (void)girlH;

    CheatSprite* cloud = CheatSprite::spriteWithFile("yuncai-vip.png");
    if (cloud) {
        // The cloud comes from one width to the left. It has to be a child before showBonus runs,
        // because that finds it by tag.
        cloud->setPosition(ccp(kCloudX - cloud->contentSize().width, kCloudY + dy));
        addChild(cloud, 1, kTagCloud);
        cloud->doDelayMove2(kCloudDelay, ccp(kCloudX, kCloudY + dy), kCloudMove, kCloudPeriod);
    }

    CheatSprite* table = CheatSprite::spriteWithFile("zhuozi-vip.png");
    // One distance for three things: the table, the bonus menu and the check mark all start this
    // far down and rise in kRise, so the buttons seem to stand on the table. Without a table it is
    // 0 and they start in place.
    const float tableH = table ? table->contentSize().height : 0.0f;
    if (table) {
        table->setPosition(ccp(kTableX, kTableY + dy - tableH));
        addChild(table, 1, kTagTable);
        table->doDelayMove(0, ccp(kTableX, kTableY + dy), kRise);
    }

    menu1_ = CCMenu::menuWithArray(nullptr);
    for (int b = 0; b < kBonuses; ++b) {
        CCSprite* look = CCSprite::spriteWithSpriteFrameName(kBonus[b].button);
        // A bonus whose frame is missing gets no button, and bonusButton then returns null for it.
        if (!look) continue;
        auto* button = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(look, nullptr, [this](NSObject* s) { buttonCallBack(s); });
        button->setPosition(ccp(kBonus[b].buttonAt.x, kBonus[b].buttonAt.y + dy));
        menu1_->addChild(button, 0, kTagBonusBase + b);
    }
    menu1_->setPosition(ccp(0, -tableH));
    // The draw order is table 1, buttons 2, check mark 3, so the mark lies on top of its button.
    addChild(menu1_, 2);
    menu1_->doDelayMove(0, CGPointZero, kRise);

    const int32_t bonus = savedBonus();
    selected_ = CCSprite::spriteWithSpriteFrameName("duigou1-vip.png");
    if (selected_) {
        const CGPoint at = checkPosition(bonus);
        selected_->setPosition(ccp(at.x, at.y - tableH));
        addChild(selected_, 3);
        selected_->doDelayMove(0, at, kRise);
    }
    showBonus(bonus);

    // The back button has a menu of its own so that it stays put while menu1_ slides in and out.
    menu2_ = CCMenu::menuWithArray(nullptr);
    menu2_->setPosition(CGPointZero);
    back_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CCSprite::spriteWithSpriteFrameName("fanhui-sm.png"), nullptr,
                                                                 [this](NSObject*) { backCallBack(); });
    if (back_) {
        back_->setPosition(ccp(289.5f, 33.5f + dy));
        menu2_->addChild(back_);
    }
    addChild(menu2_, 2);

    menu1_->setTouchEnabled(false);
    menu2_->setTouchEnabled(false);
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kMenuOffTime), CCCallBlock::actionWithBlock([this] {
        // If the player's exit has begun by now, the menus must stay off.
        if (leaving_) return;
        menu1_->setTouchEnabled(true);
        menu2_->setTouchEnabled(true);
    })));
    return true;
}

Girl* VipLayer::girl() const { return dynamic_cast<Girl*>(getChildByTag(kTagGirl)); }

CCMenuItem* VipLayer::bonusButton(int32_t bonus) const {
    return menu1_ ? dynamic_cast<CCMenuItem*>(menu1_->getChildByTag(kTagBonusBase + bonus)) : nullptr;
}

// Swaps the text on the cloud for that of `bonus`, which must be a valid row because it is not
// checked here; both callers pass savedBonus(). The text is the cloud's child, so it travels with
// the cloud. With no cloud nothing changes.
void VipLayer::showBonus(int32_t bonus) {
    const Bonus& b = kBonus[bonus];
    CCNode* cloud = getChildByTag(kTagCloud);
    if (cloud) {
        if (helpTxt_) {
            helpTxt_->removeFromParentAndCleanup(true);
            // Cleared at once, since the removal may have freed the sprite and the next lookup may
            // find no frame.
            helpTxt_ = nullptr;
        }
        helpTxt_ = CCSprite::spriteWithSpriteFrameName(b.text);
        if (helpTxt_) {
            const CGSize s = cloud->contentSize();
            helpTxt_->setPosition(ccp(s.width / 2 + b.textOffset.x, s.height / 2 + b.textOffset.y));
            cloud->addChild(helpTxt_);
        }
    }
}

void VipLayer::buttonCallBack(NSObject* sender) {
    auto* button = dynamic_cast<CCNode*>(sender);
    SoundManager::singleton()->effect("vipsel.mp3");
    const int tag = button ? button->tag() : -1;
    // The tag minus its base is the row, so kTagBonusBase + 2 stores 2. A sender that is not a
    // node has tag −1 here and stores nothing, but the sound and the redraw still follow.
    if (tag >= kTagBonusBase && tag < kTagBonusBase + kBonuses) vipSave()->setSelectedBonus(tag - kTagBonusBase);
    const int32_t bonus = savedBonus();
    showBonus(bonus);
    if (selected_) {
        // A rise still running would carry the mark away from the position set next.
        selected_->stopAllActions();
        selected_->setPosition(checkPosition(bonus));
    }
}

void VipLayer::outAnimation() {
    const float dy = vipDy();
    Girl* g = girl();
    const float girlW = g ? g->contentSize().width : 0.0f, girlH = g ? g->contentSize().height : 0.0f;
    // The cloud, the table and the girl go back to the points init started them from, so these
    // sums have to match the ones there.
    if (CCNode* cloud = getChildByTag(kTagCloud)) cloud->doOut(ccp(kCloudX - cloud->contentSize().width, kCloudY + dy), kVipOutTime);
    if (CCNode* table = getChildByTag(kTagTable)) table->doOut(ccp(kTableX, kTableY + dy - table->contentSize().height), kVipOutTime);
    if (g) g->doOut(ccp(kGirlX + 1.8f * girlW, kGirlY + dy), kVipOutTime);
    if (selected_) {
        const CGPoint at = checkPosition(savedBonus());
        // The mark and menu1_ drop by the same distance in the same time, so the mark stays on its
        // button on the way out.
        selected_->doOut(ccp(at.x, at.y - girlH), kVipOutTime);
    }
    if (menu1_) menu1_->doOut(ccp(0, -girlH), kVipOutTime);
}

void VipLayer::backCallBack() {
    if (leaving_) return;
    // Set first: it turns away a second press and stops init's delayed block from switching the
    // menus on again.
    leaving_ = true;
    SoundManager::singleton()->menuClick2();
    outAnimation();
    if (menu1_) menu1_->setTouchEnabled(false);
    if (menu2_) menu2_->setTouchEnabled(false);
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kLeaveDelay), CCCallBlock::actionWithBlock([this] {
        // The parent is looked up when the delay ends, and a parent of another kind is passed
        // over. The host takes this layer off, so this call comes last.
        if (auto* host = dynamic_cast<VipLayerParent*>(parent())) host->toMainLayerFromVip();
    })));
}
