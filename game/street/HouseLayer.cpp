/*
 * Builds the house screen and runs it. init() puts a tall content strip (sky, clouds, floors,
 * roof, name sign) inside a scroll container, while the back and buy buttons and the gold count
 * sit on the layer itself and do not scroll. The save record decides each floor's state and
 * whether this is the naming visit, which starts with a roll down the strip under locked menus.
 * Floors call back through the delegate methods for locking, helps, smoke and pop-ups. The name
 * pop-up ends in answerName(), which releases the lock and, on the naming visit, starts the steps
 * that were held back.
 */
#include "street/HouseLayer.h"

#include <string>

#include "actions/CCAction.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "platform/GL.h"
#include "support/CCFileUtils.h"
#include "ui/BubbleMenu.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Layout.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/HousePopups.h"
#include "meta/SinaMenu.h"
#include "particles/CCParticleSystem.h"
#include "particles/CCParticleSystemQuad.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "ui/NonSwallowingScrollLayer.h"
#include "support/ccRandom.h"

namespace {

constexpr const char* kHouseSheet = "hpack1";
constexpr const char* kNameFont = "TrebuchetMS-Bold";
constexpr float kNameFontSize = 19;
constexpr ccColor3B kNameColor{96, 25, 134};
// Pop-ups are children of the layer, so this height puts them over the strip and the fixed
// buttons, which are added at the default 0.
constexpr int kPopupZ = 1000;

// A random number in [0, 1) from the engine's random source.
float houseUnitRandom() { return static_cast<float>(ccRandom()) / 2147483648.0f; }

GameSaveInfos* houseSaveInfo() { return GameDataManager::singleton()->saveInfo(); }

// The house's sheet, loaded from "image.ar" when the frame cache lacks it.
void ensureHouseFrames() {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for the whole sheet: if it is cached, the sheet is taken as loaded. The
    // sprites made from frame names later in init() depend on this having run first.
    if (cache->spriteFrameByName("yun-ho.png")) return;
    addArchiveFrameName(cache, hdFileName(std::string(kHouseSheet) + ".plist"),
                        hdFileName(std::string(kHouseSheet) + ".png"), resourceArchivePath("image.ar"));
}

// Returns null when the frame gives no sprite, so callers test the result and leave that ornament
// out.
CCSprite* houseSheetSprite(const char* frame, CGPoint at) {
    CCSprite* s = CCSprite::spriteWithSpriteFrameName(frame);
    if (s) s->setPosition(at);
    return s;
}

CCSprite* houseImage(const char* file, CGPoint at) {
    CCSprite* s = CheatSprite::spriteWithFile(file);
    if (s) s->setPosition(at);
    return s;
}

// Null is accepted because the help menu exists only while the help is open, yet locking and
// unlocking pass it every time.
void setMenuTouches(CCLayer* menu, bool on) {
    if (menu) menu->setTouchEnabled(on);
}

// A record without a name gives an empty string, since a std::string must not be built from a null
// pointer.
std::string savedHouseName() {
    NSString* name = houseSaveInfo()->houseName();
    return name ? std::string(name->UTF8String()) : std::string();
}

}  // namespace

HouseLayer* HouseLayer::node() { return obelCreate<HouseLayer>(); }

// Defined here rather than in the header, where PopHelp is only forward-declared, so the map of
// helps is destroyed where the type is complete.
HouseLayer::~HouseLayer() = default;

// Uses find() rather than operator[], so asking for an unknown floor returns null and adds no
// empty entry to the map.
HouseCell* HouseLayer::cell(int32_t floor) const {
    auto it = cells_.find(floor);
    return it == cells_.end() ? nullptr : it->second.get();
}

PopHelp* HouseLayer::prepareHelp(int32_t floor) const {
    auto it = prepareHelps_.find(floor);
    return it == prepareHelps_.end() ? nullptr : it->second.get();
}

// Order matters here: the sheet is loaded before any sprite needs it, the floors are stacked from
// the ground picture, and the roll or lock at the end needs the container and menus to exist.
bool HouseLayer::init() {
    if (!CCLayer::init()) return false;
    ensureHouseFrames();
    GameSaveInfos* record = houseSaveInfo();
    const CGSize win = CCDirector::sharedDirector()->winSize();

    // Behind everything: sky above, ground colour below.
    CCLayerColor* upper = CCLayerColor::layerWithColor(ccc4(kTopColor.r, kTopColor.g, kTopColor.b, 255), win.width, win.height / 2);
    upper->setPosition(ccp(0, win.height / 2));
    addChild(upper);
    CCLayerColor* lower = CCLayerColor::layerWithColor(ccc4(kGroundColor.r, kGroundColor.g, kGroundColor.b, 255), win.width, win.height / 2);
    lower->setPosition(CGPointZero);
    addChild(lower);

    CCLayerGradient* content = CCLayerGradient::layerWithColor(ccc4(kTopColor.r, kTopColor.g, kTopColor.b, 255),
                                                               ccc4(kBottomColor.r, kBottomColor.g, kBottomColor.b, 255));
    content->setContentSize(CGSizeMake(win.width, kContentHeight));
    content->setPosition(CGPointZero);
    content_ = content;

    // The sun: two copies turning against each other.
    for (float degreesPerSecond : {30.0f, -50.0f}) {
        if (CCSprite* sun = houseImage("taiyang-ho.png", ccp(0, kContentHeight))) {
            // Additive blending, so the two copies brighten each other where they overlap. At 30
            // and -50 degrees a second they turn 80 degrees a second relative to each other.
            sun->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
            sun->setScale(1.25f);
            sun->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(1.0f, degreesPerSecond)));
            content->addChild(sun);
        }
    }

    // Must exist before scheduleUpdate(), because update() walks this array without a null check.
    // Only clouds that were really created are put in it.
    clouds_ = CCArray::arrayWithCapacity(4);
    for (float y : kCloudY) {
        if (CCSprite* cloud = houseSheetSprite("yun-ho.png", ccp(win.width * houseUnitRandom(), y))) {
            content->addChild(cloud);
            clouds_->addObject(cloud);
        }
    }
    scheduleUpdate();

    CCSprite* ground = CheatSprite::spriteWithFile(HouseCell::cellImageName(1));
    // With the sprite's centre as its anchor, half its height puts its lower edge at the bottom of
    // the strip. Without the picture the floors are stacked from y 0 instead.
    const CGPoint groundAt = ccp(win.width / 2, ground ? ground->contentSize().height / 2 : 0);
    if (ground) {
        // Nearest-pixel sampling keeps the picture from being smoothed when drawn.
        if (CCTexture2D* t = ground->texture()) t->setAliasTexParameters();
        ground->setPosition(groundAt);
        content->addChild(ground, 1);
    }

    activeHouseMenu_ = BubbleInTableMenu::node();
    activeHouseMenu_->setPosition(CGPointZero);
    content->addChild(activeHouseMenu_);
    // Centre of floor i, counted from the ground picture's centre: floor 0 lies 112.56 above it,
    // floor 2 lies 112.56 + 2 * 82.56 = 277.68 above it.
    auto floorAt = [&](int32_t i) { return ccp(groundAt.x, groundAt.y + kFirstFloorDY + kFloorStep * static_cast<float>(i)); };
    // Read once, so the floor loop, the help and the choice between rolling and jumping at the end
    // all agree on what kind of visit this is.
    const bool naming = record->askInputHouseName();
    for (int32_t i = 0; i < HouseCell::kFloors; ++i) {
        const CGPoint at = floorAt(i);
        const int32_t state = record->houseState(i);
        HouseCell* c = HouseCell::cellWithState(state, i);
        c->setDelegate(this);
        c->setPosition(at);
        activeHouseMenu_->addChild(c, HouseCell::kFloors - i);  // lower floors in front
        cells_[i] = c;
        // Still saved as locked although its world is unlocked, so this floor is due to become
        // ready. On a naming visit no timer is started here; answerName() starts the one for floor
        // 0.
        if (state == 0 && record->maxUnlockWorld() >= i) {
            c->setIsEnabled(false);
            if (!naming) {
                c->changeToPrepareAfter(kPrepareDelay);
                // The loop runs upwards, so the highest floor made ready wins: with floors 2 and 3
                // both due, this ends as 3 and the view goes there.
                lastPrepared_ = i;
            }
        }
        PopHelp* help = PopHelp::houseCanOpenHelp();
        help->setPosition(ccp(at.x + 102.985f, at.y - 9.46f));
        // Every floor gets its help now, fully transparent. Showing and hiding only fade it, so
        // nothing is created or removed later.
        help->setOpacity(0);
        content->addChild(help, 100);
        prepareHelps_[i] = help;
    }
    // Floors that were already ready in the save. Those just given a timer above are still saved
    // as 0 and are not matched here.
    for (int32_t i = 0; i < HouseCell::kFloors; ++i)
        if (record->houseState(i) == 1) showPrepareHelp(i);

    // floorAt(kFloors) is one step above the top floor, whose index is kFloors - 1; the roof sits
    // 8 points below that spot.
    if (CCSprite* roof = houseImage("wuding-ho.png", ccp(win.width / 2, floorAt(HouseCell::kFloors).y - 8))) content->addChild(roof, 1);
    if (CCSprite* sweets = houseSheetSprite("tang-ho.png", ccp(274.25f, 205.75f))) content->addChild(sweets);

    // The name sign.
    CCMenuItemSprite* sign = CCMenuItemSprite::itemWithNormalSprite(CheatSprite::spriteWithFile("paizi-ho.png"), nullptr,
                                                                    [this](NSObject*) {
                                                                        // Held until the pop-up reports back: confirm() and
                                                                        // cancel() both lead to answerName(), which unlocks.
                                                                        lockMenu();
                                                                        InputNameLayer* ask = InputNameLayer::node();
                                                                        ask->setPar(this);
                                                                        addChild(ask, kPopupZ);
                                                                    });
    sign->setPosition(ccp(kNameX, kNameY));
    nameMenu_ = CCMenu::menuWithItems({sign});
    nameMenu_->setPosition(CGPointZero);
    content->addChild(nameMenu_, 1);
    const char* lights[2] = {"light-ho1.png", "light-ho2.png"};
    for (int k = 0; k < 2; ++k) {
        CCSprite* light = houseImage(lights[k], ccp(kNameX, kNameY));
        if (!light) continue;
        content->addChild(light, 1);
        if (k == 0) {
            light->runAction(CCRepeatForever::actionWithAction(CCBlink::actionWithDuration(1.0f, 2)));
        } else {
            // Two blinks a second make a 0.5 s cycle, so starting 0.25 s late makes this light
            // show while the other is hidden. The endless blink is started from a callback because
            // a sequence can hold only actions of finite length.
            light->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.25f), CCCallBlockN::actionWithBlock([](CCNode* n) {
                                                     n->runAction(CCRepeatForever::actionWithAction(CCBlink::actionWithDuration(1.0f, 2)));
                                                 })));
        }
    }
    houseNamel_ = CCLabelTTF::labelWithString(savedHouseName(), kNameFont, kNameFontSize);
    houseNamel_->setColor(kNameColor);
    houseNamel_->setPosition(ccp(kNameX, kNameY));
    content->addChild(houseNamel_, 1);
    if (CCSprite* ice = houseImage("ice-ho.png", ccp(52.75f, 134.5f))) content->addChild(ice, 1);

    container_ = KXCUIScrollLayer::node<NonSwallowingScrollLayer>();
    container_->setDirection(2);
    container_->setContentLayer(content);
    container_->setPosition(CGPointZero);
    // Offset 0 shows the roof end of the strip; a larger y moves the view down towards the ground
    // floor, which is the way updateFreshRoll() goes.
    container_->setCurrentContentPosition(CGPointZero);
    container_->setDelegate(this);
    addChild(container_);

    CCMenuItemSprite* back = CCMenuItemSprite::itemWithNormalSprite(CCSprite::spriteWithSpriteFrameName("back-ho.png"), nullptr,
                                                                    [this](NSObject*) {
                                                                        SoundManager::singleton()->menuClick2();
                                                                        // A parent that is not a HouseLayerParent makes the
                                                                        // button do nothing beyond its click sound.
                                                                        if (auto* p = dynamic_cast<HouseLayerParent*>(parent()))
                                                                            p->toMainLayerFromHouse();
                                                                    });
    back->setPosition(ccp(kBackX, kBackY));
    CCMenuItemSprite* buy = CCMenuItemSprite::itemWithNormalSprite(CCSprite::spriteWithSpriteFrameName("goumaijinbi-ho.png"), nullptr,
                                                                   [this](NSObject*) {
                                                                       SoundManager::singleton()->menuClick2();
                                                                       if (auto* p = dynamic_cast<HouseLayerParent*>(parent()))
                                                                           p->toIpaFrom(2);
                                                                   });
    buy->setPosition(ccp(kBuyGoldX, kBuyGoldY));
    sysMenu_ = CCMenu::menuWithItems({back, buy});
    sysMenu_->setPosition(CGPointZero);
    addChild(sysMenu_);

    if (CCSprite* plate = houseSheetSprite("jinbi-ho.png", ccp(64, Y(417.75f, 461.75f)))) addChild(plate);
    totalGold_ = CCLabelBMFont::labelWithString("0", "clothesTotalGold.fnt");
    if (totalGold_) {
        totalGold_->setAnchorPoint(ccp(0, 0.5f));
        totalGold_->setPosition(ccp(33.4f, Y(416.72f, 460.72f)));
        addChild(totalGold_);
    }
    updateGoldLabel();
    addChild(SinaMenu::menuWithPosition(5));

    // A house still to be named first asks for its name (after the roll): its help follows the answer, so the
    // two never stand over each other.
    if (record->houseHelp == 0 && !naming) addHelp(1);

    if (naming) {
        rolling_ = true;
        schedule(schedule_selector(HouseLayer::updateFreshRoll));
        // Comes after all menus are built, since null ones are skipped. The lock outlasts the roll
        // and ends only when the name pop-up is answered.
        lockMenu();
    } else {
        const CGPoint now = container_->currentContentPosition();
        // Higher floors need a smaller offset: with ten floors, floor 3 gives (10 - 3) * 82.56 =
        // 577.92.
        container_->setCurrentContentPosition(ccp(now.x, static_cast<float>(HouseCell::kFloors - lastPrepared_) * kFloorStep));
    }
    return true;
}

// The base call has to come first: it brings the children on stage, which would undo a switch-off
// made earlier.
void HouseLayer::onEnter() {
    CCLayer::onEnter();
    // The strip switches its own touches on when it enters the stage; a locked house keeps it off.
    if (locked_ && container_) container_->setIsUserInteractionEnabled(false);
}

void HouseLayer::update(float dt) {
    const float width = CCDirector::sharedDirector()->winSize().width;
    for (NSObject* o : *clouds_) {
        auto* cloud = static_cast<CCSprite*>(o);
        CGPoint p = cloud->position();
        // The speed is drawn anew for each cloud on each frame, between 25 and 45 points a second,
        // so a cloud drifts unevenly at about 35 on average.
        p.x += dt * (25.0f + 20.0f * houseUnitRandom());
        const float w = cloud->contentSize().width;
        // The position is the cloud's centre, so both ends of the jump are out of sight. On a
        // screen 320 wide, a cloud 100 wide goes on to 420 and returns at -50, its right edge
        // touching the screen's left edge.
        if (p.x >= width + w) p.x = -w / 2;
        cloud->setPosition(p);
    }
    smokeTimer_ += dt;
    if (smokeTimer_ >= 1.0f) {
        // Reset to zero instead of subtracting a second, so a long frame yields one puff and not a
        // burst of them.
        smokeTimer_ = 0;
        addSmokePuff();
    }
}

void HouseLayer::addSmokePuff() {
    CCSprite* puff = houseImage("HouseSmoke.png", ccp(kSmokeX, kSmokeY));
    if (!puff) return;
    puff->setScale(0.5f);
    const float r1 = houseUnitRandom(), r2 = houseUnitRandom();
    const float endY = kSmokeTopY + 21.5f * r2;
    ccBezierConfig curve;
    // The first control point equals the start and the second lies straight above it, halfway to
    // the end height, so the puff climbs first and then bends right to an x between 339 and 360.5.
    curve.controlPoint_1 = ccp(kSmokeX, kSmokeY);
    curve.controlPoint_2 = ccp(kSmokeX, (endY - kSmokeY) / 2 + kSmokeY);
    curve.endPosition = ccp(339 + 21.5f * r1, endY);
    // The puff removes itself when the 4 s path ends, so puffs do not pile up in the strip.
    puff->runAction(CCSequence::actions(CCBezierTo::actionWithDuration(4.0f, curve),
                                        CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParentAndCleanup(true); })));
    // Runs longer than the puff lives: at removal after 4 of 4.5 s the scale has reached about
    // 3.8, not 4.2.
    puff->runAction(CCScaleTo::actionWithDuration(4.5f, 4.2f));
    puff->runAction(CCFadeTo::actionWithDuration(4.0f, 150));
    if (CCLayer* content = container_ ? container_->contentLayer() : nullptr) content->addChild(puff);
}

void HouseLayer::updateFreshRoll(float dt) {
    // The offset at which the strip's lower edge meets the screen's. With ten floors and a screen
    // 480 high it is 1073.28 - 480 = 593.28, a roll of about 5.5 s.
    const float bottom = kContentHeight - CCDirector::sharedDirector()->winSize().height;
    CGPoint p = container_->currentContentPosition();
    p.y += kRollSpeed * dt;
    if (p.y >= bottom) {
        // Clamped, because the last step usually overshoots and would scroll past the ground.
        p.y = bottom;
        container_->setCurrentContentPosition(p);
        // Stops the roll before asking; otherwise the next frame would land here again and add a
        // second name pop-up.
        unschedule(schedule_selector(HouseLayer::updateFreshRoll));
        rolling_ = false;
        InputNameLayer* ask = InputNameLayer::node();
        ask->setPar(this);
        addChild(ask, kPopupZ);
        return;
    }
    container_->setCurrentContentPosition(p);
}

void HouseLayer::addHelp(int32_t which) {
    // Only help 1 exists, and a non-null helpMenu_ doubles as the mark that it is already open.
    if (which != 1 || helpMenu_) return;
    if (CCSprite* box = houseSheetSprite("kuang-ho.png", ccp(isTallScreen() ? 95.5f : 85.5f, Y(308, 352)))) addChild(box, 0, kHelpBoxTag);
    if (CCSprite* girl = houseSheetSprite("meidaguan2-ho.png", ccp(77.5f, Y(314, 358)))) addChild(girl, 0, kHelpGirlTag);
    CCMenuItemSprite* ok = CCMenuItemSprite::itemWithNormalSprite(CCSprite::spriteWithSpriteFrameName("queding-ho.png"), nullptr,
                                                                  [this](NSObject*) { closeHelp(); });
    ok->setPosition(ccp(kHelpOkX, Y(330, 374)));
    helpMenu_ = CCMenu::menuWithItems({ok});
    helpMenu_->setPosition(CGPointZero);
    addChild(helpMenu_);
    // A lock made earlier could not reach this menu, so the new one takes over the current state.
    if (locked_) helpMenu_->setTouchEnabled(false);
}

void HouseLayer::closeHelp() {
    SoundManager::singleton()->menuClick2();
    removeChildByTag(kHelpBoxTag, true);
    removeChildByTag(kHelpGirlTag, true);
    if (CCMenu* menu = helpMenu_) {
        // Cleared before the menu is removed, so later lock calls do not touch a dead pointer and
        // addHelp() can open the help again.
        helpMenu_ = nullptr;
        // The menu is running this very button's action: keep it alive until the action has returned.
        Ref<CCMenu> keep(menu);
        menu->removeFromParentAndCleanup(true);
    }
    // Written with the next save.
    houseSaveInfo()->houseHelp = 1;
}

// Reads the total from the save record on each call, so it has to be called after the gold there
// has changed.
void HouseLayer::updateGoldLabel() {
    if (totalGold_) totalGold_->setString(std::to_string(houseSaveInfo()->totalGoldCount()));
}

// A plain flag, not a counter: one unlockMenu() undoes any number of locks. The flag also lets
// onEnter() and addHelp() apply the lock to parts that start their touches later.
void HouseLayer::lockMenu() {
    locked_ = true;
    setMenuTouches(activeHouseMenu_, false);
    setMenuTouches(nameMenu_, false);
    setMenuTouches(sysMenu_, false);
    setMenuTouches(helpMenu_, false);
    if (container_) container_->setIsUserInteractionEnabled(false);
}

void HouseLayer::unlockMenu() {
    locked_ = false;
    setMenuTouches(activeHouseMenu_, true);
    setMenuTouches(nameMenu_, true);
    setMenuTouches(sysMenu_, true);
    setMenuTouches(helpMenu_, true);
    if (container_) container_->setIsUserInteractionEnabled(true);
}

void HouseLayer::showPrepareHelp(int32_t floor) {
    if (PopHelp* h = prepareHelp(floor)) {
        // Drops a fade still running the other way, which would otherwise fight over the opacity.
        // The new fade starts from whatever opacity the help has now.
        h->stopAllActions();
        h->runAction(CCFadeTo::actionWithDuration(kHelpFade, 255));
    }
}

void HouseLayer::hidePrepareHelp(int32_t floor) {
    if (PopHelp* h = prepareHelp(floor)) {
        h->stopAllActions();
        h->runAction(CCFadeTo::actionWithDuration(kHelpFade, 0));
    }
}

void HouseLayer::addOpenSmoke(CGPoint at) {
    auto* fx = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("opencell.plist");
    if (!fx || !content_) return;
    fx->setAutoRemoveOnFinish(true);
    // The point belongs to the content, so the smoke scrolls along with its floor. The effect
    // removes itself when finished.
    fx->setPosition(at);
    content_->addChild(fx, 1000);
}

void HouseLayer::addCellPopup(CCNode* popup) {
    // Added to the layer and not to the strip, so the pop-up stays put while the house scrolls.
    if (popup) addChild(popup, kPopupZ);
}

void HouseLayer::toGoldShopFromCell() {
    if (auto* p = dynamic_cast<HouseLayerParent*>(parent())) p->toIpaFrom(2);
}

// Shared end of a pop-up that has this layer as its opener. The lock is released for any pop-up;
// the rest applies to the name pop-up alone.
void HouseLayer::answerName(NSObject* popup) {
    unlockMenu();
    if (!dynamic_cast<InputNameLayer*>(popup)) return;
    // The text comes from the save record, not from the pop-up, so a new name must be stored there
    // before this call. After a cancel it shows whatever name is stored.
    houseNamel_->setString(savedHouseName());
    GameSaveInfos* record = houseSaveInfo();
    if (record->askInputHouseName()) {
        // Cleared on the first answer, so later renames through the sign change only the label and
        // do not restart floor 0 or the help.
        record->setAskInputHouseName(false);
        if (HouseCell* first = cell(0)) first->changeToPrepareAfter(kPrepareDelay);
        if (record->houseHelp == 0) addHelp(1);
    }
}

void HouseLayer::confirm(NSObject* popup) { answerName(popup); }

void HouseLayer::cancel(NSObject* popup) { answerName(popup); }
