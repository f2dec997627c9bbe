/*
 * Runs the clothes shop: a girl beside tabbed strips of part icons, with a price tag, the gold
 * total, a purchase question and a share picture. A first press on an icon goes through
 * `iconCallBack`, which wears an owned part or tries on one not owned; a second press takes the
 * part off, wears it or opens the question, whose buttons call `confirmBuy` and `closeBuy`.
 * `highLithtItem_` is the highlighted icon and `chooItem_` the one with the check mark. The menus
 * are off during the entrance, the question, sharing and leaving.
 */
#include "street/ClothesLayer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KXStatistics/KXStatisticsEngine.h"
#include "KXUtility/UIImage.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Layout.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "effects/CCRenderTexture.h"
#include "labels/CCLabelBMFont.h"
#include "menu/Girl.h"
#include "menus/CCMenu.h"
#include "meta/IsBuyGoldLayer.h"
#include "meta/SharePreviewLayer.h"
#include "meta/SinaMenu.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/WallClock.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"
#include "support/NSDictionary.h"

namespace {

constexpr float kEnterMove = 0.7f;
constexpr float kEnterPeriod = 0.9f;
constexpr float kOutTime = 0.3f;
constexpr float kFloatDelay = 0.8f;
constexpr float kFloatTime = 1.6f;
constexpr float kFloatRise = 12.0f;
// The hint is moved at 0.3 s, while it is still transparent; its fade starts at 0.4 s, so the jump
// from its first position is not seen.
constexpr float kHintDelay = 0.4f, kHintFade = 0.3f, kHintMoveDelay = 0.3f;
constexpr float kHintBelowIcon = 44.0f;

constexpr const char* kPanelFrame = "kuangzi--clo.png";
constexpr const char* kShadowFrame = "yingzi-clo.png";
constexpr const char* kPriceFrame = "jiage-clo.png";
constexpr const char* kGoldFrame = "jinbi-clo.png";
constexpr const char* kHintFrame = "zbt.png";
constexpr const char* kBackFrame = "fanhui-clo.png";
constexpr const char* kBuyGoldFrame = "goumaijinbi-clo.png";
constexpr const char* kShareImage = "xuanyao.png";
constexpr const char* kHighlightFrame = "gaoliang-clo.png";
constexpr const char* kBuyHintFrame = "djgm-clo.png";
constexpr const char* kCheckFrame = "duigou-clo.png";
constexpr const char* kConfirmBox = "k2-ho.png";
constexpr const char* kConfirmTitle = "querengoumai-clo.png";
constexpr const char* kConfirmOk = "queding1-clo.png";
constexpr const char* kConfirmClose = "x-clo.png";

bool shopTall() { return isTallScreen(); }
float winHeight() { return CCDirector::sharedDirector()->winSize().height; }

GameSaveInfos* saveInfo() { return GameDataManager::singleton()->saveInfo(); }

// A sheet frame's sprite, or nil (a missing frame leaves its element out, never a crash).
CCSprite* frameSprite(const char* name) { return CCSprite::spriteWithSpriteFrameName(name); }

// A picture of "clothes.ar" in the big figure's folder.
CCSprite* clothesSprite(const std::string& image) {
    const float scale = CCDirector::sharedDirector()->contentScaleFactor();
    return spriteWithArchName(Girl::memberName(image, true, scale), resourceArchivePath(kClothesArchiveName));
}

// An overlay on an icon's picture, centred on it.
void addOverlay(CCMenuItemSprite* icon, CCNode* overlay, int tag) {
    // The overlay becomes a child of the picture, so it moves with the icon and is placed in the
    // picture's own coordinates: on one of 60 by 60 it stands at (30, 30). The tag is how
    // `removeOverlay` finds it later.
    CCNode* image = icon ? icon->normalImage() : nullptr;
    if (!image || !overlay) return;
    const CGSize s = image->contentSize();
    overlay->setPosition(ccp(s.width / 2, s.height / 2));
    image->addChild(overlay, 1, tag);
}
// The loop takes off every child with the tag, so an overlay added twice leaves nothing behind.
void removeOverlay(CCMenuItemSprite* icon, int tag) {
    CCNode* image = icon ? icon->normalImage() : nullptr;
    if (!image) return;
    while (CCNode* n = image->getChildByTag(tag)) n->removeFromParentAndCleanup(true);
}

// The part ids of a type in ascending order.
std::vector<int32_t> partIdsOfType(int32_t type) {
    // An unknown type, or an entry that is no dictionary, gives an empty list and so a tab without
    // icons. The icons are laid out by index, so the sort is what gives each part a fixed place.
    std::vector<int32_t> ids;
    CCArray* all = GameDataManager::singleton()->allClothesInfos();
    if (!all || type < 0 || static_cast<uint32_t>(type) >= all->count()) return ids;
    auto* dict = dynamic_cast<NSDictionary*>(all->objectAtIndex(static_cast<uint32_t>(type)));
    if (!dict) return ids;
    for (const auto& [key, value] : *dict) {
        (void)key;
        if (auto* info = dynamic_cast<GirlPartInfo*>(value.get())) ids.push_back(info->partID);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The wait is an action of `node`, so cleaning the node up stops it. The callers' blocks hold a
// bare `this` and depend on that: `node` has to be the object the block uses.
void after(CCNode* node, float delay, std::function<void()> block) {
    node->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCCallBlock::actionWithBlock(std::move(block))));
}

}  // namespace

// ---- icon overlays ---------------------------------------------------------------------------------------

void highLight(CCMenuItemSprite* icon, bool on, bool withHint) {
    if (!icon) return;
    // Both overlays come off first, whatever `on` says, so repeated calls do not stack them.
    removeOverlay(icon, ClothesLayer::kTagHighlight);
    removeOverlay(icon, ClothesLayer::kTagBuyHint);
    if (!on) return;
    if (CCSprite* light = frameSprite(kHighlightFrame)) {
        addOverlay(icon, light, ClothesLayer::kTagHighlight);
        light->runAction(CCRepeatForever::actionWithAction(CCSequence::actions(
            CCScaleTo::actionWithDuration(0.4f, 1.05f), CCScaleTo::actionWithDuration(0.4f, 1.0f))));
    }
    if (CCSprite* hint = frameSprite(kBuyHintFrame)) {
        hint->setVisible(withHint);
        addOverlay(icon, hint, ClothesLayer::kTagBuyHint);
    }
}

// A marked part is owned, so setting the check also removes the buy hint left by an earlier
// `highLight`. After a purchase this clears the hint from the icon while the highlight stays.
void choose(CCMenuItemSprite* icon, bool on) {
    if (!icon) return;
    removeOverlay(icon, ClothesLayer::kTagCheck);
    if (!on) return;
    if (CCSprite* check = frameSprite(kCheckFrame)) addOverlay(icon, check, ClothesLayer::kTagCheck);
    removeOverlay(icon, ClothesLayer::kTagBuyHint);
}

// The cover marks a part that is not owned. Taking it off is animated: a light under the same tag
// fades in for 0.2 s and out for 0.8 s, then removes itself. Because of the shared tag, a new call
// in that second replaces the light.
void shadow(CCMenuItemSprite* icon, bool on) {
    if (!icon) return;
    removeOverlay(icon, ClothesLayer::kTagShadowOverlay);
    if (on) {
        if (CCSprite* s = clothesSprite("iconShadow.png")) addOverlay(icon, s, ClothesLayer::kTagShadowOverlay);
        return;
    }
    if (CCSprite* flash = clothesSprite("iconLight.png")) {
        flash->setOpacity(0);
        addOverlay(icon, flash, ClothesLayer::kTagShadowOverlay);
        flash->runAction(CCSequence::actions(CCFadeIn::actionWithDuration(0.2f), CCFadeOut::actionWithDuration(0.8f),
                                             CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParentAndCleanup(true); })));
    }
}

// ---- the strip --------------------------------------------------------------------------------------------

void ClothesScrolLayer::onFrameUpdate(float dt) { KXCUIScrollLayer::onFrameUpdate(dt); }

// ---- the shop ---------------------------------------------------------------------------------------------

ClothesLayer::ClothesLayer() = default;
ClothesLayer::~ClothesLayer() = default;

const char* ClothesLayer::tabName(int32_t partType) {
    static const char* const names[kTabs] = {"toushi-clo.png", "fuzhuang-clo.png", "zhengtao-clo.png",
                                             "yanjing-clo.png", "faxing-clo.png",   "lian-clo.png"};
    return partType >= 0 && partType < kTabs ? names[partType] : names[0];
}

// How far the strip must shift so that the hint does not stand right of `kHintLimitX`: 25 points
// past the limit gives 25, at the limit or left of it gives 0.
float ClothesLayer::gateScroll(float hintX) { return hintX > kHintLimitX ? hintX - kHintLimitX : 0.0f; }

// Builds the shop with its menus off. `gateItem` names a part to present at once: its tab is
// opened, its icon pressed and a hint placed at it; a negative value, or an id without an icon,
// does none of this. The girl and the price tag have to be made before the icons, since that press
// already uses them.
bool ClothesLayer::initWithGateItem(int32_t gateItem) {
    if (!CCLayer::init()) return false;
    const bool tall = shopTall();
    const float dy = tall ? 44.0f : 0.0f;
    iconMenus_ = CCArray::arrayWithCapacity(kTabs);

    // The girl, the glow behind her and her shadow come in from the left.
    Girl* g = Girl::bigGirl();
    const float girlW = g ? g->contentSize().width : 0.0f;
    // The start lies one and a half girl widths left of her place. Without a girl the width is 0,
    // and the glow and the shadow begin where they end.
    const float outX = kGirlX - 1.5f * girlW;
    if (g) {
        g->setPosition(ccp(outX, kGirlY + dy));
        addChild(g, 1, kTagGirl);
        g->doDelayMove2(0, ccp(kGirlX, kGirlY + dy), kEnterMove, kEnterPeriod);
    }
    if (CCParticleSystem* glow = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("effClothesGirlBack.plist")) {
        glow->setPosition(ccp(outX, kGirlY + dy));
        addChild(glow, 0, kTagParticle);
        glow->doDelayMove2(0, ccp(kGirlX, kGirlY + dy), kEnterMove, kEnterPeriod);
    }
    CCSprite* shade = frameSprite(kShadowFrame);
    if (shade) {
        shade->setOpacity(150);
        shade->setPosition(ccp(outX, kShadowY + dy));
        addChild(shade, 0, kTagShadow);
        shade->doDelayMove2(0, ccp(kGirlX, kShadowY + dy), kEnterMove, kEnterPeriod);
    }
    // The entry moves are given 0.7 s, so the float, starting at 0.8 s, should begin from the
    // girl's resting place. She rises 12 points in 1.6 s and sinks again while the shadow shrinks
    // to 0.7 and grows back; the shared `kFloatTime` keeps the two in step.
    after(this, kFloatDelay, [this] {
        if (CCNode* girl = getChildByTag(kTagGirl))
            girl->runAction(CCRepeatForever::actionWithAction(CCSequence::actions(
                CCMoveBy::actionWithDuration(kFloatTime, ccp(0, kFloatRise)), CCMoveBy::actionWithDuration(kFloatTime, ccp(0, -kFloatRise)))));
        if (CCNode* s = getChildByTag(kTagShadow))
            s->runAction(CCRepeatForever::actionWithAction(CCSequence::actions(
                CCScaleTo::actionWithDuration(kFloatTime, 0.7f), CCScaleTo::actionWithDuration(kFloatTime, 1.0f))));
    });

    // The panel drops in from a third of the screen above.
    CCLayer* panel = CCLayer::node();
    // On a 480-point window the panel starts 160 points up; the tabs and strips are its children
    // and come down with it.
    panel->setPosition(ccp(0, winHeight() / 3));
    addChild(panel, 0, kTagPanel);
    panel->doDelayMove2(0, CGPointZero, kEnterMove, kEnterPeriod);
    if (CheatSprite* frame = CheatSprite::spriteWithFile(kPanelFrame)) {
        frame->setPosition(ccp(160.5f, 343.75f + dy));
        panel->addChild(frame);
    }
    tabMenu_ = BubbleMenu::node();
    tabMenu_->setPosition(CGPointZero);
    tabMenu_->setTouchEnabled(false);
    panel->addChild(tabMenu_, 2);
    tabMarker_ = frameSprite(tabName(0));
    if (tabMarker_) {
        tabMarker_->setPosition(ccp(kTabX[0], kTabY + dy));
        panel->addChild(tabMarker_, 1);
    }

    // The price tag (hidden until a part not owned is tried) and the gold plate.
    if (CCSprite* tag = frameSprite(kPriceFrame)) {
        tag->setPosition(ccp(kPriceX, kPriceY + dy));
        tag->setVisible(false);
        addChild(tag, 1, kTagPriceTag);
        price_ = CCLabelBMFont::labelWithString("0", "clothesPrice.fnt");
        if (price_) {
            const CGSize s = tag->contentSize();
            price_->setPosition(ccp(s.width / 2 - 0.65f, s.height / 2 - 11.9f));
            tag->addChild(price_);
        }
    }
    if (CCSprite* plate = frameSprite(kGoldFrame)) {
        const float w = plate->contentSize().width;
        plate->setPosition(ccp(kGoldX + 2 * w, kGoldY + dy));
        addChild(plate, 1, kTagGoldPlate);
        plate->doDelayMove2(0, ccp(kGoldX, kGoldY + dy), kEnterMove, kEnterPeriod);
        totalGold_ = CCLabelBMFont::labelWithString(std::to_string(saveInfo()->totalGoldCount()), "clothesTotalGold.fnt");
        if (totalGold_) {
            const CGSize s = plate->contentSize();
            totalGold_->setAnchorPoint(ccp(0, 0.5f));
            totalGold_->setPosition(ccp(s.width / 2 - 30.235f, s.height / 2 - 0.94f));
            plate->addChild(totalGold_);
        }
    }

    // The tabs and their icon strips.
    gateHitTab_ = -1;
    const float stripY = kStripY + dy;
    // The tabs are made in type order, so the index in `iconMenus_` and the strip's tag both
    // follow from the part type. `iconMenu` and `strip` rely on this.
    for (int t = 0; t < kTabs; ++t) {
        auto* area = BubbleMenuItemRect::itemWithBlock<BubbleMenuItemRect>([this, t](NSObject*) { switchTab(t); });
        area->setSize(CGSizeMake(kTabW, kTabH));
        area->setPosition(ccp(kTabX[t], kTabY + dy));
        tabMenu_->addChild(area, 0, t);

        BubbleMenu* icons = BubbleMenu::node();
        icons->setPosition(ccp(0, tall ? -14.0f : kIconMenuY));
        // `currentTab_` can change inside this loop when the gate part is found; strips made later
        // then compare with the newly opened tab.
        icons->setVisible(t == currentTab_);
        icons->setTouchEnabled(false);
        ClothesScrolLayer* strip = ClothesScrolLayer::node();
        strip->setDirection(1);
        strip->setContentLayer(icons);
        strip->setContentSize(CGSizeMake(kStripW, kStripH));
        strip->setAnchorPoint(CGPointZero);
        strip->setPosition(ccp(kStripX, stripY));
        strip->setCurrentContentPosition(ccp(kStripX, stripY));
        strip->setDelegate(this);
        panel->addChild(strip, 1, kTagStripBase + t);
        iconMenus_->addObject(icons);

        const std::vector<int32_t> ids = partIdsOfType(t);
        const int n = static_cast<int>(ids.size());
        // Splits the icons into two rows, the upper one taking the odd icon. With 7 parts `upper`
        // is 3: indexes 0 to 3 fill columns 0 to 3 above, and 4 to 6 fill columns 0 to 2 below.
        const int upper = (n - 1) / 2;
        const int32_t worn = saveInfo()->clothesCurrentWearing(t);
        for (int k = 0; k < n; ++k) {
            const int32_t id = ids[static_cast<size_t>(k)];
            CCSprite* picture = clothesSprite(std::to_string(id) + "-0.png");
            // A part without a picture leaves its column empty, since the place comes from `k`.
            if (!picture) continue;
            auto* icon = CCMenuItemSprite::itemWithNormalSprite(picture, nullptr, nullptr,
                                                                [this](NSObject* s) { iconCallBack(s); });
            const bool top = k <= upper;
            const int column = top ? k : k - upper - 1;
            icon->setPosition(ccp(kIconX0 + kIconDX * static_cast<float>(column), (top ? kIconUpperY : kIconLowerY) + dy));
            icons->addChild(icon, 0, id);
            if (!GameDataManager::singleton()->isOwnPart(id)) shadow(icon, true);
            if (t == currentTab_ && id == worn && !((t == 0 || t == 1) && GameDataManager::singleton()->haveSuit())) {
                chooItem_ = icon;
                choose(icon, true);
            }
            if (id != gateItem || gateItem < 0) continue;
            gateHitTab_ = t;
            // The tab is opened before the press because `switchTab` clears the highlight and the
            // price tag that the press sets. Strips of later tabs do not exist yet, and
            // `switchTab` skips them.
            switchTab(t);
            gateHint_ = frameSprite(kHintFrame);
            const float hintX = icon->position().x + 40;
            if (gateHint_) {
                gateHint_->setOpacity(0);
                gateHint_->setPosition(ccp(hintX, icon->position().y + 136));
                addChild(gateHint_, kZGateHint);
                gateHint_->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kHintDelay),
                                                         CCFadeIn::actionWithDuration(kHintFade)));
            }
            if (const float scroll = gateScroll(hintX); scroll > 0)
                strip->setCurrentContentPosition(ccp(strip->currentContentPosition().x - scroll, stripY));
            // Acts as a first press: a part not owned is tried on with its price shown, an owned
            // one is worn and saved. The callback reads the type from the strip's tag, so the
            // strip must already be tagged.
            iconCallBack(icon);
            _gateIcon = icon;
            after(this, kHintMoveDelay, [this] { moveGateHint(); });
        }
    }

    // Back, gold shop and share.
    sysMenu_ = CCMenu::menuWithArray(nullptr);
    sysMenu_->setPosition(CGPointZero);
    sysMenu_->setTouchEnabled(false);
    back_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(frameSprite(kBackFrame), nullptr, [this](NSObject*) { backCallBack(); });
    buyGold_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(frameSprite(kBuyGoldFrame), nullptr, [this](NSObject*) { buyGoldCallBack(); });
    share_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile(kShareImage), nullptr, [this](NSObject*) { shareCallBack(); });
    if (back_) {
        back_->setPosition(ccp(289.5f, 33.5f + dy));
        sysMenu_->addChild(back_);
    }
    if (buyGold_) {
        buyGold_->setPosition(ccp(29.75f, 31.75f + dy));
        sysMenu_->addChild(buyGold_);
    }
    if (share_) {
        share_->setPosition(ccp(103.75f, 40.75f + dy));
        sysMenu_->addChild(share_);
    }
    addChild(sysMenu_, 1);
    if (SinaMenu* sina = SinaMenu::menuWithPosition(1)) addChild(sina);

    after(this, kEnterTime, [this] {
        if (!leaving_) setMenusEnabled(true);
    });
    return true;
}

Girl* ClothesLayer::girl() const { return dynamic_cast<Girl*>(getChildByTag(kTagGirl)); }

BubbleMenu* ClothesLayer::iconMenu(int32_t partType) const {
    if (!iconMenus_ || partType < 0 || static_cast<uint32_t>(partType) >= iconMenus_->count()) return nullptr;
    return dynamic_cast<BubbleMenu*>(iconMenus_->objectAtIndex(static_cast<uint32_t>(partType)));
}

ClothesScrolLayer* ClothesLayer::strip(int32_t partType) const {
    CCNode* panel = getChildByTag(kTagPanel);
    return panel ? dynamic_cast<ClothesScrolLayer*>(panel->getChildByTag(kTagStripBase + partType)) : nullptr;
}

// Nil for a part whose picture was missing, so callers must expect it.
CCMenuItemSprite* ClothesLayer::iconOf(int32_t partType, int32_t partId) const {
    BubbleMenu* menu = iconMenu(partType);
    return menu ? dynamic_cast<CCMenuItemSprite*>(menu->getChildByTag(partId)) : nullptr;
}

void ClothesLayer::setMenusEnabled(bool on) {
    if (tabMenu_) tabMenu_->setTouchEnabled(on);
    if (sysMenu_) sysMenu_->setTouchEnabled(on);
    for (int t = 0; t < kTabs; ++t)
        if (BubbleMenu* m = iconMenu(t)) m->setTouchEnabled(on);
}

// Shows another strip and ends what was going on in the old one: the highlight, the check mark and
// the price tag go, and the new tab's mark is set from the save. Pressing the open tab does
// nothing, not even the sound.
void ClothesLayer::switchTab(int32_t t) {
    if (t < 0 || t >= kTabs || t == currentTab_) return;
    currentTab_ = t;
    if (gateHint_) gateHint_->setVisible(currentTab_ == gateHitTab_);
    if (tabMarker_) {
        if (CCSprite* look = frameSprite(tabName(t))) tabMarker_->setDisplayFrame(look->displayFrame());
        tabMarker_->setPosition(ccp(kTabX[t], tabMarker_->position().y));
    }
    // The marks are removed while both pointers still name the old icons; with the pointers
    // cleared first, the marks would stay behind.
    highLight(highLithtItem_, false, false);
    choose(chooItem_, false);
    highLithtItem_ = nullptr;
    chooItem_ = nullptr;
    if (CCNode* tag = getChildByTag(kTagPriceTag)) tag->setVisible(false);
    for (int i = 0; i < kTabs; ++i) {
        ClothesScrolLayer* s = strip(i);
        CCLayer* content = s ? s->contentLayer() : nullptr;
        if (!content) continue;
        content->setVisible(i == currentTab_);
        // Touches follow the shown tab once the entrance has switched them on.
        if (tabMenu_ && tabMenu_->isTouchEnabled()) content->setTouchEnabled(i == currentTab_);
    }
    const int32_t worn = saveInfo()->clothesCurrentWearing(t);
    // No mark when nothing is worn (-1), nor in tabs 0 and 1 while `haveSuit` holds: the parts
    // saved for those types are then not the ones to show as worn.
    if (worn != -1 && !((t == 0 || t == 1) && GameDataManager::singleton()->haveSuit())) {
        if (CCMenuItemSprite* icon = iconOf(t, worn)) {
            chooItem_ = icon;
            choose(icon, true);
        }
    }
    if (Girl* g = girl()) g->refresh();
    SoundManager::singleton()->effect("clothesTab.mp3");
}

// The old mark goes before the new one is set, so this also works when both are the same icon. A
// nil `icon` just clears the mark, since `choose` ignores nil.
void ClothesLayer::moveCheckTo(CCMenuItemSprite* icon) {
    choose(chooItem_, false);
    chooItem_ = icon;
    choose(icon, true);
}

// An earlier try-on may have left the price tag showing, so it is hidden here.
// `fixGirlPartInfoKeep` then resets the types that cannot be worn together with the new part.
void ClothesLayer::wearOwned(CCMenuItemSprite* icon, int32_t type, int32_t partId) {
    if (CCNode* tag = getChildByTag(kTagPriceTag)) tag->setVisible(false);
    moveCheckTo(icon);
    if (Girl* g = girl()) g->changePart(type, partId);
    saveInfo()->setCurrentWearingClothes(partId, type);
    fixGirlPartInfoKeep(type);
}

// The result depends on whether the icon is already highlighted. The first press highlights it: an
// owned part is worn and saved, one not owned is only tried on, with the save untouched. A further
// press takes off a worn removable part, wears an owned one, or asks whether to buy. So three
// presses put a removable owned part on, off and on again, as the highlight stays throughout.
void ClothesLayer::iconCallBack(NSObject* sender) {
    auto* icon = dynamic_cast<CCMenuItemSprite*>(sender);
    // The icon sits in a menu and the menu in a strip, whose tag holds the type, so both parents
    // are needed.
    if (!icon || !icon->parent() || !icon->parent()->parent()) return;
    SoundManager::singleton()->effect("clothessel.mp3");
    const int32_t type = icon->parent()->parent()->tag() - kTagStripBase;
    const int32_t id = icon->tag();
    GirlPartInfo* info = clothesInfoOf(type, id);
    if (type < 0 || type >= kTabs || !info) return;
    const bool owned = GameDataManager::singleton()->isOwnPart(id);
    if (icon != highLithtItem_) {
        highLight(highLithtItem_, false, false);
        highLithtItem_ = icon;
        if (!owned) {
            highLight(icon, true, true);
            if (price_) price_->setString(std::to_string(info->partCost));
            if (CCNode* tag = getChildByTag(kTagPriceTag)) tag->setVisible(true);
            if (Girl* g = girl()) g->changePart(type, id);
            return;
        }
        highLight(icon, true, false);
        wearOwned(icon, type, id);
        return;
    }
    // Taking a part off means saving the type's default in its place. With `chooItem_` cleared,
    // the next press on this icon falls through to the owned case below.
    if (icon == chooItem_ && GameSaveInfos::isRemoveablePart(type)) {
        choose(chooItem_, false);
        chooItem_ = nullptr;
        const int32_t d = GameSaveInfos::defaultIDOfPart(type);
        if (Girl* g = girl()) g->changePart(type, d);
        saveInfo()->setCurrentWearingClothes(d, type);
        fixGirlPartInfoKeep(type);
        return;
    }
    if (owned) {
        wearOwned(icon, type, id);
        return;
    }
    ClothesConfirmLayer* question = ClothesConfirmLayer::layerWithPart(id, type, this);
    if (!question) return;
    addChild(question, kZConfirm);
    // The menus under the question stay off until `confirmBuy`, `closeBuy` or `cancel` turns them
    // on again.
    setMenusEnabled(false);
}

// Type 2 cannot be combined with types 0 and 1: wearing type 2 resets both others to their
// defaults, and wearing type 0 or 1 resets type 2. Other types are left alone. Only the save
// changes here, not the girl's picture.
void ClothesLayer::fixGirlPartInfoKeep(int32_t t) {
    GameSaveInfos* s = saveInfo();
    if (t == 2) {
        s->setCurrentWearingClothes(GameSaveInfos::defaultIDOfPart(1), 1);
        s->setCurrentWearingClothes(GameSaveInfos::defaultIDOfPart(0), 0);
    } else if (t == 0 || t == 1) {
        s->setCurrentWearingClothes(GameSaveInfos::defaultIDOfPart(2), 2);
    }
}

// Ends in one of three ways: too little gold opens the offer to buy some, a refused purchase ends
// the try-on, and a recorded one is worn at once. The question leaves the screen each time; `keep`
// holds it alive until the method returns, because the block of its own button is still running.
void ClothesLayer::confirmBuy(ClothesConfirmLayer* question) {
    if (!question) return;
    SoundManager::singleton()->menuClick2();
    Ref<ClothesConfirmLayer> keep(question);
    const int32_t id = question->partID, type = question->type;
    GirlPartInfo* info = clothesInfoOf(type, id);
    GameSaveInfos* s = saveInfo();
    GameDataManager* data = GameDataManager::singleton();
    const int32_t cost = info ? info->partCost : 0;
    // An unknown part goes the same way as one that costs too much. The menus are left off here:
    // the offer answers through `confirm`, which leaves the shop, or `cancel`, which turns them
    // on.
    if (!info || !data->canAffordGold(cost)) {
        highLight(highLithtItem_, false, false);
        highLithtItem_ = nullptr;
        if (IsBuyGoldLayer* ask = IsBuyGoldLayer::node()) {
            ask->setPar(this);
            addChild(ask, kZBuyGold);
        }
        question->removeFromParentAndCleanup(true);
        return;
    }
    bool bought = false;
    {
        // The gold, the ownership and the worn part reach the save file together. The owner answers first
        // whether the part can be recorded: a full list takes no gold.
        GameDataManager::Transaction once;
        bought = data->buyPart(id, cost);
        if (bought) {
            s->setCurrentWearingClothes(id, type);
            fixGirlPartInfoKeep(type);
        }
    }
    if (!bought) {
        // Nothing taken and nothing worn: the try-on ends and the shop goes on as before the question.
        highLight(highLithtItem_, false, false);
        highLithtItem_ = nullptr;
        if (CCNode* tag = getChildByTag(kTagPriceTag)) tag->setVisible(false);
        if (Girl* g = girl()) g->refresh();
        setMenusEnabled(true);
        question->removeFromParentAndCleanup(true);
        return;
    }
    // `highLithtItem_` still names this icon, so the next press counts as a further one and takes
    // the new part off if its type allows that. Without an icon the helpers do nothing but clear
    // the old mark.
    CCMenuItemSprite* icon = iconOf(type, id);
    moveCheckTo(icon);
    shadow(icon, false);
    if (CCParticleSystem* drop = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("StreetDropGold.plist")) {
        drop->setAutoRemoveOnFinish(true);
        drop->setPosition(ccp(205.75f, 145));
        addChild(drop, 100);
    }
    SoundManager::singleton()->effect("streetgolddrop.mp3");
    if (CCNode* tag = getChildByTag(kTagPriceTag)) tag->setVisible(false);
    if (totalGold_) totalGold_->setString(std::to_string(s->totalGoldCount()));
    setMenusEnabled(true);
    KXStatisticsEngine::sharedInstance()->record("Other_Data", {{"Buy_Clothes", std::to_string(id)}});
    question->removeFromParentAndCleanup(true);
}

// Closing the question keeps the try-on: the highlight, the price tag and the girl's look stay,
// nothing is saved, and another press on the same icon asks again.
void ClothesLayer::closeBuy(ClothesConfirmLayer* question) {
    if (!question) return;
    SoundManager::singleton()->menuClick2();
    setMenusEnabled(true);
    question->removeFromParentAndCleanup(true);
}

// The hint is a child of the shop, not of the strip, so it does not scroll by itself. Its place is
// added up anew from the content's offset, the icon's place and fixed distances: with the content
// at x = -30 and the icon at x = 100 it stands at x = 110.
void ClothesLayer::moveGateHint() {
    if (!gateHint_ || !_gateIcon || !_gateIcon->parent()) return;
    CCNode* content = _gateIcon->parent();
    const CGPoint c = content->position(), i = _gateIcon->position();
    gateHint_->setPosition(ccp(c.x + i.x + 40, c.y + i.y - kHintBelowIcon + kStripY + (shopTall() ? 44.0f : 0.0f)));
}

void ClothesLayer::scrollLayerRollingWillBegin(KXCUIScrollLayer*) { moveGateHint(); }
void ClothesLayer::scrollLayerRollingDidEnd(KXCUIScrollLayer*) { moveGateHint(); }

// Sends the girl's side to the left, the panel up, and the price tag and gold plate to the right;
// each is fetched by tag and may be missing. The hint has no exit move and is removed at once,
// with the pointer cleared so that a later `moveGateHint` does nothing.
void ClothesLayer::outAnimation() {
    const float dy = shopTall() ? 44.0f : 0.0f;
    Girl* g = girl();
    const float girlW = g ? g->contentSize().width : 0.0f;
    if (g) g->doOut(ccp(kGirlX - 1.5f * girlW, kGirlY + dy), kOutTime);
    if (CCNode* panel = getChildByTag(kTagPanel)) panel->doOut(ccp(0, winHeight() / 3), kOutTime);
    if (CCNode* tag = getChildByTag(kTagPriceTag)) tag->doOut(ccp(kPriceX + 2 * tag->contentSize().width, kPriceY + dy), kOutTime);
    if (CCNode* plate = getChildByTag(kTagGoldPlate)) plate->doOut(ccp(kGoldX + 2 * plate->contentSize().width, kGoldY + dy), kOutTime);
    if (CCNode* s = getChildByTag(kTagShadow)) s->doOut(ccp(kGirlX - 1.5f * girlW, kShadowY + dy), kOutTime);
    if (CCNode* p = getChildByTag(kTagParticle)) p->doOut(ccp(kGirlX - 1.5f * p->contentSize().width, kGirlY + dy), kOutTime);
    if (gateHint_) {
        gateHint_->removeFromParentAndCleanup(true);
        gateHint_ = nullptr;
    }
}

ClothesLayerParent* ClothesLayer::host() const { return dynamic_cast<ClothesLayerParent*>(parent()); }

// The common way out for the back button, the gold button and the accepted offer. `leaving_` lets
// only the first call through, so the host is told once. The host is looked up after the delay; if
// the parent does not implement `ClothesLayerParent`, nothing is called.
void ClothesLayer::leave(bool toGoldShop) {
    if (leaving_) return;
    leaving_ = true;
    outAnimation();
    setMenusEnabled(false);
    after(this, kLeaveDelay, [this, toGoldShop] {
        ClothesLayerParent* h = host();
        if (!h) return;
        if (toGoldShop) h->toIpaFrom(1);
        else h->toMainLayerFromCloth();
    });
}

void ClothesLayer::backCallBack() {
    SoundManager::singleton()->menuClick2();
    leave(false);
}

void ClothesLayer::buyGoldCallBack() {
    SoundManager::singleton()->menuClick2();
    leave(true);
}

void ClothesLayer::confirm(NSObject* popup) {
    if (!dynamic_cast<IsBuyGoldLayer*>(popup)) return;
    leave(true);
}

// Declining the offer ends the wait begun in `confirmBuy`, which left the menus off.
void ClothesLayer::cancel(NSObject* popup) {
    if (!dynamic_cast<IsBuyGoldLayer*>(popup)) return;
    setMenusEnabled(true);
}

// ---- the share picture ------------------------------------------------------------------------------------

const char* ClothesLayer::shareBackgroundForHour(int hour) {
    // Both limits belong to the day, and the hour is a whole number, so the day picture lasts
    // through the last minute of `kDayToHour`.
    return hour >= kDayFromHour && hour <= kDayToHour ? kShareDay : kShareNight;
}

// Takes the whole days off the local time. At 1,007,200 s, 11 days (950,400 s) come off, 56,800 s
// remain, and 56,800 / 3,600 = 15.8 gives hour 15. `floor` keeps the remainder from going negative
// for times before the epoch, and the clamp catches a rounding up to 24.
int ClothesLayer::localHourNow() {
    const double now = platform::wallClockNow();
    const double local = now + platform::localUTCOffset(now);
    const double secondsOfDay = local - 86400.0 * std::floor(local / 86400.0);
    return std::clamp(static_cast<int>(secondsOfDay / 3600.0), 0, 23);
}

// Switching the shop's own touches on again ends a share: `shareCallBack` switched them off and
// set `sharing_`, and the next call with true clears the flag and gives the menus back, unless the
// shop is leaving. Calls outside a share only reach the base class.
void ClothesLayer::setTouchEnabled(bool enabled) {
    CCLayer::setTouchEnabled(enabled);
    if (!enabled || !sharing_) return;
    sharing_ = false;
    if (!leaving_) setMenusEnabled(true);
}

// `sharing_` holds off another press until `setTouchEnabled(true)` clears it. The highlight goes
// and the girl is refreshed, which ends a try-on. The white flash fades in 0.3 s and the picture
// is made at 0.4 s, when the flash is gone.
void ClothesLayer::shareCallBack() {
    if (sharing_ || leaving_) return;
    SoundManager::singleton()->menuClick2();
    setTouchEnabled(false);
    sharing_ = true;
    setMenusEnabled(false);
    highLight(highLithtItem_, false, false);
    highLithtItem_ = nullptr;
    if (Girl* g = girl()) g->refresh();
    const CGSize win = CCDirector::sharedDirector()->winSize();
    CCLayerColor* flash = CCLayerColor::layerWithColor(ccc4(255, 255, 255, 255), win.width, win.height);
    flash->setPosition(CGPointZero);
    addChild(flash, 10);
    flash->runAction(CCFadeOut::actionWithDuration(0.3f));
    SoundManager::singleton()->effect("shutter.mp3");
    after(this, 0.4f, [this] { makeSharePicture(); });
}

// Draws the background, a new girl and the logo into a texture by visiting them directly; they are
// not added to the scene, and the order of the visits decides what covers what. A missing picture
// is left out, but without a texture or an image read from it the method returns nil and no
// preview opens.
CCNode* ClothesLayer::makeSharePicture() {
    const char* backName = shareBackgroundForHour(localHourNow());
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(static_cast<int>(kShareSide), static_cast<int>(kShareSide));
    if (!rt) return nullptr;
    CCSprite* back = CCSprite::spriteWithFile(backName);
    Girl* g = Girl::bigGirl();
    CCSprite* logo = CCSprite::spriteWithFile(kShareLogo);
    rt->beginWithClear(0, 0, 0, 0);
    if (back) {
        back->setPosition(ccp(kShareSide / 2, kShareSide / 2));
        back->visit();
    }
    if (g) {
        g->setPosition(ccp(kShareGirlX, kShareGirlY));
        g->visit();
    }
    if (logo) {
        logo->setPosition(ccp(kShareLogoX, kShareLogoY));
        logo->visit();
    }
    // The drawing has to be closed before `getUIImage` reads the texture back.
    rt->end();
    shareBackground_ = backName;
    std::unique_ptr<platform::RasterImage> image = rt->getUIImage();
    if (!image) return nullptr;
    SharePreviewLayer* preview = SharePreviewLayer::layerWithImage(UIImage::imageWithRasterImage(std::move(image)));
    if (preview) addChild(preview, kZShare);
    return preview;
}

// ---- the purchase question --------------------------------------------------------------------------------

bool ClothesConfirmLayer::initWithPart(int32_t partId, int32_t partType, ClothesLayer* shop) {
    // The part and its type are stored for `confirmBuy`, which reads them from the question when
    // the player agrees.
    if (!CCLayerColor::initWithColor(ccc4(0, 0, 0, 155))) return false;
    partID = partId;
    type = partType;
    const float dy = shopTall() ? 44.0f : 0.0f;
    if (CheatSprite* box = CheatSprite::spriteWithFile(kConfirmBox)) {
        box->setPosition(ccp(kBoxX, kBoxY + dy));
        addChild(box);
    }
    if (CCSprite* title = frameSprite(kConfirmTitle)) {
        title->setPosition(ccp(kTitleX, kTitleY + dy));
        addChild(title);
    }
    // The blocks keep a bare `shop` and `this`: the shop adds the question as its child and the
    // buttons belong to the question, so owning references here would form a circle.
    ok_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(frameSprite(kConfirmOk), nullptr,
                                                               [this, shop](NSObject*) { shop->confirmBuy(this); });
    close_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(frameSprite(kConfirmClose), nullptr,
                                                                  [this, shop](NSObject*) { shop->closeBuy(this); });
    CCMenu* menu = CCMenu::menuWithArray(nullptr);
    menu->setPosition(CGPointZero);
    if (ok_) {
        ok_->setPosition(ccp(kOkX, kButtonY + dy));
        menu->addChild(ok_);
    }
    if (close_) {
        close_->setPosition(ccp(kCloseX, kButtonY + dy));
        menu->addChild(close_);
    }
    addChild(menu);
    return true;
}
