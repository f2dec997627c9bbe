/*
 * Works as a small state machine: backTo_, set at init, picks the first layer in onEnter and the
 * scene built in sceneForLeaving. Layers call the switching operations, which take the old layer
 * off, clear its field and let a show method make and add the next. onEnter loads the sheets
 * before it makes a layer, because layers look up their pictures by frame name. The ways out go
 * through one set of routes shared by all street scenes, so setRoutes has to run before a player
 * leaves.
 */
#include "street/StreetScene.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "ui/SceneRoute.h"
#include "director/CCDirector.h"
#include "flow/StreetSavePack.h"
#include "nodes/CCLayer.h"
#include "platform/SystemLog.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "street/StreetMainLayer.h"
#include "support/CCFileUtils.h"

namespace {
StreetScene::Routes& streetRoutes() {
    // Made on first use and kept for the whole run, so routes set once serve every later street.
    static StreetScene::Routes routes;
    return routes;
}
// The scene a handed-in route makes; nil when the program handed none.
CCScene* routed(const std::function<CCScene*()>& route) { return route ? route() : nullptr; }
}  // namespace

// Lowest byte first: item 17 becomes 17, 0, 0, 0 and −1 becomes four bytes of 255. Going through
// uint32_t keeps the shifts clear of the sign bit.
NSData* StreetScene::gateItemData(int32_t item) {
    uint8_t bytes[4];
    const uint32_t u = static_cast<uint32_t>(item);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
    return NSData::dataWithBytes(bytes, sizeof bytes);
}

// Undoes gateItemData byte by byte, whatever the machine's own byte order. Four bytes of 255 read
// back as −1, the same answer as for no data.
int32_t StreetScene::gateItemOf(NSData* data) {
    if (!data || data->length() != 4) return -1;
    const uint8_t* b = data->bytes();
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

StreetScene::~StreetScene() {
    // What the street's sheets and pictures held that no node shows any more.
    saveData_ = nullptr;
    // The layers go first: the node's own clean-up would free them only after this body, so their frames
    // would still count as used.
    streetMainLayer_ = nullptr;
    // These fields do not own their layers, so they are cleared before the removal below can free
    // what they point at.
    vipLayer_ = clothesLayer_ = houseLayer_ = nullptr;
    iapLayer_ = nullptr;
    removeAllChildrenWithCleanup(true);
    // Asking for the shared director could create one, so a scene destroyed after the director
    // stops here.
    if (!CCDirector::hasSharedDirector()) return;
    // Frames go before textures: a frame holds on to its texture, which would otherwise still
    // count as used in the purge.
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
    CCDirector::sharedDirector()->purgeCachedData();
}

bool StreetScene::initWithLastScene(int32_t lastScene, NSData* saveData) {
    if (!CCScene::init()) return false;
    backTo_ = lastScene;
    saveData_ = saveData;
    return true;
}

// Parses the data into a pack that is then thrown away; only whether the read succeeded matters.
// Missing data counts as no level.
bool StreetScene::hasLevelToResume() const {
    if (!saveData_) return false;
    StreetSavePack pack;
    return StreetSavePack::read(saveData_->bytes(), saveData_->length(), &pack);
}

void StreetScene::onEnter() {
    CCScene::onEnter();
    if (entered_) return;  // a scene entered again keeps its layer
    entered_ = true;
    // Sheets come first, since the layer made below needs their frames, and the background goes in
    // before it too.
    loadSheets();
    addBackground();
    switch (backTo_) {
        case kBackToFirstLevel:
        case kBackToWorlds: showHouse(); break;
        case kBackToLevels: showClothes(gateItem()); break;
        case kBackToLevel:
            // Decided before any layer is made, so on this path the street shows only its
            // background until the scene is replaced.
            if (!hasLevelToResume()) {
                // Nothing to come back to: the title menu, as the street did before it had a hub.
                platform::systemLog("StreetScene: no paused level to return to: the menu");
                if (CCScene* menu = routedScene(routed(streetRoutes().menuMain), "StreetScene", "the title menu"))
                    replaceWith(menu);
                return;
            }
            showHub();
            break;
        default: showHub(); break;
    }
}

void StreetScene::loadSheets() {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    const std::string archive = resourceArchivePath("image.ar");
    for (const char* name : {"spack1", "spack2", "hpack1"}) {
        // A street opened on the dress-up shop needs no house sheet.
        if (backTo_ == kBackToLevels && std::strcmp(name, "hpack1") == 0) continue;
        addArchiveFrameName(cache, hdFileName(std::string(name) + ".plist"), hdFileName(std::string(name) + ".png"),
                            archive);
    }
}

void StreetScene::addBackground() {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    CCSprite* bg = CheatSprite::spriteWithFile("bj-vip.jpg");
    bg->setPosition(ccp(win.width / 2, win.height / 2));
    // Order −1 keeps the background under the content layers, which are added at 0.
    addChild(bg, -1, kTagBackground);
    // On the tall window two more pictures are pinned by their anchors to the bottom-left and
    // top-right corners; other windows do with the centred one.
    if (win.height != kTallHeight) return;
    CCSprite* low = CheatSprite::spriteWithFile("add-str-0.png");
    low->setAnchorPoint(ccp(0, 0));
    low->setPosition(ccp(0, 0));
    addChild(low, -1);
    CCSprite* high = CheatSprite::spriteWithFile("add-str-1.png");
    high->setAnchorPoint(ccp(1, 1));
    high->setPosition(ccp(win.width, win.height));
    addChild(high, -1);
}

// Relies on each switch clearing the old field before setting the next. The gold shop is asked
// last, and null comes back when no field is set.
CCNode* StreetScene::shownLayer() const {
    if (streetMainLayer_) return streetMainLayer_;
    if (vipLayer_) return vipLayer_;
    if (clothesLayer_) return clothesLayer_;
    if (houseLayer_) return houseLayer_;
    return iapLayer_;
}

// ---- the layers ----------------------------------------------------------------------------------------

CCLayer* StreetScene::makeVipLayer() { return VipLayer::node(); }
CCLayer* StreetScene::makeClothesLayer(int32_t gate) { return ClothesLayer::layerWithGateItem(gate); }
CCLayer* StreetScene::makeHouseLayer() { return HouseLayer::node(); }

void StreetScene::showHub() {
    if (StreetMainLayer* hub = StreetMainLayer::node()) {
        // The field is set before addChild, because adding to a running scene enters the layer at
        // once and it may already look at the scene. If no layer was made, the field stays null
        // and only the background shows.
        streetMainLayer_ = hub;
        addChild(hub);
    }
}

void StreetScene::showVip() {
    if (CCLayer* l = makeVipLayer()) {
        vipLayer_ = l;
        addChild(l);
    }
}

void StreetScene::showClothes(int32_t gate) {
    if (CCLayer* l = makeClothesLayer(gate)) {
        clothesLayer_ = l;
        addChild(l);
    }
}

void StreetScene::showHouse() {
    if (CCLayer* l = makeHouseLayer()) {
        houseLayer_ = l;
        addChild(l);
    }
}

// Takes the field by reference so that it can be cleared before the removal, which may free the
// layer. An empty field is left alone.
void StreetScene::removeLayer(CCNode*& field) {
    if (!field) return;
    CCNode* gone = field;
    field = nullptr;
    gone->removeFromParentAndCleanup(true);
}

// The same steps as removeLayer, written out because a StreetMainLayer* field cannot bind to a
// CCNode*&.
void StreetScene::removeHub() {
    if (!streetMainLayer_) return;
    StreetMainLayer* gone = streetMainLayer_;
    streetMainLayer_ = nullptr;
    gone->removeFromParentAndCleanup(true);
}

// ---- switching -----------------------------------------------------------------------------------------

void StreetScene::toVip() {
    removeHub();
    showVip();
}

void StreetScene::toClothes() {
    removeHub();
    // Coming from the hub there is no gate item to open on, hence −1.
    showClothes(-1);
}

void StreetScene::toHouse() {
    removeHub();
    showHouse();
}

void StreetScene::toMainLayerFromVip() {
    removeLayer(vipLayer_);
    showHub();
}

void StreetScene::toMainLayerFromCloth() {
    // Here the shop was the first layer and no hub came before it, so closing it means leaving.
    if (backTo_ == kBackToLevels) {
        back();
        return;
    }
    removeLayer(clothesLayer_);
    showHub();
}

void StreetScene::toMainLayerFromHouse() {
    // The house was the first layer for these two values, so closing it leaves the street.
    if (backTo_ == kBackToFirstLevel || backTo_ == kBackToWorlds) {
        back();
        return;
    }
    removeLayer(houseLayer_);
    showHub();
}

void StreetScene::toIpaFrom(int32_t kind) {
    switch (kind) {
        case kFromHub: removeHub(); break;
        case kFromClothes: removeLayer(clothesLayer_); break;
        case kFromHouse: removeLayer(houseLayer_); break;
        default: break;
    }
    if (IapLayer* shop = IapLayer::layerWithBackTo(kind)) {
        // An earlier shop is taken off only once the new one exists, so a failed creation does not
        // lose it.
        if (iapLayer_) iapLayer_->removeFromParentAndCleanup(true);
        iapLayer_ = shop;
        addChild(shop);
    }
}

void StreetScene::backFromIpaTo(int32_t kind) {
    if (iapLayer_) {
        IapLayer* gone = iapLayer_;
        iapLayer_ = nullptr;
        gone->removeFromParentAndCleanup(true);
    }
    switch (kind) {
        case kFromHouse: showHouse(); break;
        // Asks for the gate item again so the shop reopens where it was: data holding 17 with
        // backTo 2 gives 17, and another backTo gives −1, as toClothes does.
        case kFromClothes: showClothes(gateItem()); break;
        case kFromHub: showHub(); break;
        default: break;  // only the background stays
    }
}

// Replaces the whole set: a route left empty in the new one is empty from then on, even if it was
// set before.
void StreetScene::setRoutes(Routes routes) { streetRoutes() = std::move(routes); }

// ---- leaving -------------------------------------------------------------------------------------------

CCScene* StreetScene::sceneForLeaving() {
    switch (backTo_) {
        case kBackToLevel:
            // Resuming needs both a readable level and a route for it; if either is missing, the
            // title menu takes its place.
            if (hasLevelToResume() && streetRoutes().gameWithStreetSavePack)
                return streetRoutes().gameWithStreetSavePack(saveData_);
            return routed(streetRoutes().menuMain);
        case kBackToTitle: return routed(streetRoutes().menuMain);
        case kBackToLevels: return routed(streetRoutes().menuLevels);
        case kBackToFirstLevel: return streetRoutes().gameClassic ? streetRoutes().gameClassic(0, 0) : nullptr;
        case kBackToWorlds: return routed(streetRoutes().menuWorldEnd);
        default: return nullptr;
    }
}

void StreetScene::back() {
    // With no scene to go to, nothing is replaced and the current layer stays.
    if (CCScene* next = routedScene(sceneForLeaving(), "StreetScene", "the screen it came from")) replaceWith(next);
}

void StreetScene::replaceWith(CCScene* next) {
    if (next) CCDirector::sharedDirector()->replaceScene(next);
}
