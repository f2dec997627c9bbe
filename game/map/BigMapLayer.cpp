/*
 * Builds the world map screen and plays the events of arriving on it. The description is read
 * first, because the layer refuses to start without it; backgrounds, strips, buildings and dots
 * then go into the drag layer's content node, while the status bar and fixed buttons stay outside
 * and do not scroll. Arrival is a chain of delays: collected gold sets the first, new awards
 * lengthen it, and the view and the player's marker move after it. Friends' photos are placed at
 * once or when a notification brings them.
 */
#include "map/BigMapLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "anim/AeAnimation.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenu.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/Layout.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "map/BigMapLayer_path.h"
#include "map/MapMenu.h"
#include "map/MapStatusLayer.h"
#include "map/SliderLayer.h"
#include "map/WorldModeStartLayer.h"
#include "menu/Advertising.h"
#include "menu/LifeLayer.h"
#include "math/CGGeometry.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/FaceBook.h"
#include "meta/HousePopups.h"
#include "meta/zozedJorvBridge.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "ui/SceneRoute.h"

namespace {

// A static inside the function is built on the first call, so the maker can be set at any point of
// start-up. The reference lets the setter and menuMainScene share one object.
std::function<CCScene*()>& menuMainMaker() {
    static std::function<CCScene*()> maker;
    return maker;
}

GameSaveInfos* mapSave() {
    GameDataManager* m = GameDataManager::singleton();
    return m ? m->saveInfo() : nullptr;
}

// Stage numbers start at 1, so a missing save or a stored 0 reads as the first stage.
int32_t maxUnlock() {
    GameSaveInfos* s = mapSave();
    return s ? std::max(1, s->nm_maxUnlockLevel()) : 1;
}
int32_t lastSelected() {
    GameSaveInfos* s = mapSave();
    return s ? std::max(1, s->nm_lastSeletedLevel()) : 1;
}

// Fixed buttons: image, y on a 480-point window (44 more on a 568-point one).
constexpr const char* kForumImage = "show_forum.png";
constexpr const char* kCenterImage = "show_center.png";
constexpr const char* kRedeemImage = "show_redeem.png";
constexpr const char* kBackImage = "fh-w.png";
constexpr float kForumY = 183.5f, kCenterY = 133.5f, kRedeemY = 83.5f, kBackY = 33.5f;

// Where the gold pieces fly: the status bar's gold near the top right corner.
constexpr float kGoldTargetX = 290, kGoldTargetY = 465;

// Hands back a system without a parent: the caller must add it to a node. It removes itself when
// finished, and null means the file gave no system, which callers test.
CCParticleSystemQuad* particleAt(const std::string& file, CGPoint at) {
    CCParticleSystemQuad* p = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(file);
    if (!p) return nullptr;
    p->setPosition(at);
    p->setAutoRemoveOnFinish(true);
    return p;
}

int32_t labelNumber(CCLabelBMFont* label) {
    return label ? std::atoi(label->string().c_str()) : 0;
}

std::string mapDecimal(int32_t n) { return std::to_string(n); }

// A picture of the description: its texture from "image.ar" and a sprite frame under its name, which stay in
// the caches after the map is gone (the start-up warm-up builds a map for that); the frame of the shared
// sheet when the archive packs the picture into one. A missing picture gives an empty sprite.
CCSprite* mapPicture(const std::string& name) {
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCSpriteFrame* frame = archiveImageFrame(hdFileName(name), resourceArchivePath("image.ar"));
    // An earlier visit stored the frame under the plain name, not the hdFileName one, so this
    // lookup avoids making it again.
    if (!frame) frame = frames->spriteFrameByName(name);
    if (!frame) {
        CCTexture2D* texture =
            addArchiveTextureName(CCTextureCache::sharedTextureCache(), hdFileName(name), resourceArchivePath("image.ar"));
        if (texture) {
            const CGSize size = texture->contentSize();
            frame = CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, size.width, size.height));
            if (frame) frames->addSpriteFrame(frame, name);
        }
    }
    // The empty sprite lets callers set a position or add the result without a null test, as
    // initInterFace does.
    CCSprite* sprite = frame ? CCSprite::spriteWithSpriteFrame(frame) : nullptr;
    return sprite ? sprite : CCSprite::node<CCSprite>();
}

// A button's picture: a sheet frame when one of that name is loaded (the back button's comes with the status
// bar's sheets), else the image of "image.ar".
CCSprite* buttonPicture(const std::string& name) {
    // If the frame yields no sprite, control falls through to the image file below.
    if (CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name))
        if (CCSprite* s = CCSprite::spriteWithSpriteFrame(f)) return s;
    return CheatSprite::spriteWithFile(name);
}

}  // namespace

void BigMapLayer::setMenuMainMaker(std::function<CCScene*()> maker) { menuMainMaker() = std::move(maker); }
CCScene* BigMapLayer::menuMainScene() { return menuMainMaker() ? menuMainMaker()() : nullptr; }

// Null stands for strips not yet built as well as for an index past the end.
BigMapLayer_path* BigMapLayer::sharedStrip(std::size_t i) {
    CCArray* strips = BigMapLayer_path::sharedPaths();
    return strips && i < strips->count() ? dynamic_cast<BigMapLayer_path*>(strips->objectAtIndex(static_cast<unsigned>(i))) : nullptr;
}
std::size_t BigMapLayer::sharedStripCount() {
    CCArray* strips = BigMapLayer_path::sharedPaths();
    return strips ? strips->count() : 0;
}
// addStrips reuses whatever strips are shared, so after this the next map samples them anew from
// its own description.
void BigMapLayer::forgetSharedStrips() { BigMapLayer_path::purgeSharedPaths(); }

// Makes one piece for each begun hundred, up to the cap, and puts the remainder of the division
// into the last, so the pieces add up to the exact amount. With the cap out of reach, 250 gives 3
// pieces of 83, 83 and 84. Dividing by 100.0 matters: a whole-number division would lose the begun
// hundred.
std::vector<int32_t> BigMapLayer::goldPieces(int32_t gold) {
    if (gold < 1) return {};
    const int32_t n = std::min<int32_t>(kMaxGoldPieces, static_cast<int32_t>(std::ceil(gold / 100.0)));
    const int32_t base = gold / n;
    std::vector<int32_t> out(static_cast<std::size_t>(n - 1), base);
    out.push_back(gold - base * (n - 1));
    return out;
}

// Turns a number counted from 1 into an index from 0 and pulls strays to the nearest end, so a
// stage past the last one still finds a dot.
int32_t BigMapLayer::stageIndex(int32_t runningNumber) {
    return std::clamp(runningNumber, 1, kStages) - 1;
}

// The notification centre was given this layer as an observer; left registered, a later photo
// notification would be sent to a destroyed object.
BigMapLayer::~BigMapLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// The description is loaded before any node is made, so a failure leaves nothing half built.
// isPass_ and gold_ must be set before initInterFace, which ends by starting the arrival that
// reads them.
bool BigMapLayer::initWithIsPass(bool isPass, int32_t gold) {
    if (!CCLayer::init()) return false;
    if (!loadJson()) return false;
    isPass_ = isPass;
    gold_ = gold;
    dotArray_.reserve(kStages);
    initInterFace();

    // Comes after initInterFace because placing friends needs the content node, the dots' points
    // and the player's marker, whose size sets the photos' distance.
    FaceBook* fb = FaceBook::getSingleton();
    const int state = fb ? fb->state() : 0;
    NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
    // Below 5 both observers are registered. At exactly 5 the friends are placed at once and the
    // photo observer is still added; above 5 they are placed and nothing is observed.
    if (state < 5)
        centre->addObserver(this, notification_selector(BigMapLayer::initFaceFriendes),
                            FaceBook::kNotificationGetFriendReach, nullptr);
    else
        initFaceFriendes();
    if (state <= 5)
        centre->addObserver(this, notification_selector(BigMapLayer::replacePhotoWithNof),
                            FaceBook::kNotificationGetFriendPhoto, nullptr);
    return true;
}

bool BigMapLayer::loadJson() { return readDescription(description_, true); }

// Serves both the map itself and prefetchPictures, which passes false so that one bad file is not
// logged twice. An empty path counts as a missing file and is not opened.
bool BigMapLayer::readDescription(BigMapDescription& out, bool logFailure) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(kMapFile);
    std::vector<uint8_t> bytes;
    const platform::FileRead r =
        path.empty() ? platform::FileRead::Missing : platform::readFile(path, kMaxMapFileSize, bytes);
    if (r != platform::FileRead::Ok) {
        if (logFailure) platform::systemLog(std::string("World map: ") + kMapFile + " " + platform::describe(r));
        return false;
    }
    std::string error;
    if (!readBigMapDescription(bytes.data(), bytes.size(), out, &error)) {
        if (logFailure) platform::systemLog(std::string("World map: ") + kMapFile + " unusable: " + error);
        return false;
    }
    return true;
}

std::vector<std::string> BigMapLayer::prefetchPictures() {
    std::vector<std::string> keys;
    MapStatusLayer::prefetchPictures(&keys);
    // The description is read afresh into a local, since no map layer exists at this point. When
    // it fails, the keys gathered for the status bar are still returned.
    BigMapDescription description;
    // A map that cannot be read is reported when it is built.
    if (!readDescription(description, false)) return keys;
    const std::string imageAr = resourceArchivePath("image.ar");
    // In the order the map loads them: the backgrounds, the strips, the buildings (their sheet also holds
    // the dots).
    for (const std::string& name : description.bgFiles) prefetchArchivePicture(hdFileName(name), imageAr, &keys);
    // The index of the highest open pack, from 0: stage 25 gives 24 / 25 = 0 and stage 26 gives 1.
    // The strip pictures must be chosen by the same rule as in addStrips, or the wrong ones would
    // be fetched.
    const int32_t openPacks = (maxUnlock() - 1) / bigmap::kLevelsPerPack;
    for (std::size_t i = 0; i < description.edges1.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        prefetchArchivePicture(hdFileName(BigMapLayer_path::textureFileFor(index, index > openPacks)), imageAr, &keys);
    }
    for (const std::vector<BigMapDescription::Picture>& pack : description.builds)
        for (const BigMapDescription::Picture& record : pack) prefetchArchivePicture(hdFileName(record.name), imageAr, &keys);
    return keys;
}

CCNode* BigMapLayer::content() const { return draglayer_ ? draglayer_->contentLayer() : nullptr; }

// The order carries dependencies: content() is null before the drag layer exists, the dots must be
// in dotArray_ before the arrival looks them up, and addCups needs both the build sprites and
// cupMenu_. Children added to the content with the same z are drawn in the order they are added.
void BigMapLayer::initInterFace() {
    draglayer_ = SliderLayer::node();
    addChild(draglayer_);
    mapStatusLayer_ = MapStatusLayer::node();
    if (mapStatusLayer_) addChild(mapStatusLayer_, kStatusBarZ);
    addBackgrounds();
    addFixedButtons();
    addStrips();
    // Every record of every pack as a sprite at its place, the cups of locked packs too (their pictures then
    // stay in the caches for a later visit); the buildings show at once.
    buildArray_.clear();
    for (const std::vector<BigMapDescription::Picture>& pack : description_.builds) {
        std::vector<Ref<CCSprite>> sprites;
        for (const BigMapDescription::Picture& record : pack) {
            CCSprite* s = mapPicture(record.name);
            s->setPosition(record.position);
            sprites.emplace_back(s);
        }
        // Record 0 is the building. The other six sprites have no parent yet and are kept alive by
        // the references in buildArray_ until addCups picks from them. The description check
        // guarantees seven records, so index 0 exists.
        content()->addChild(sprites[0].get());
        buildArray_.push_back(std::move(sprites));
    }
    addDots();
    cupMenu_ = BubbleMenu::node();
    cupMenu_->setPosition(CGPointZero);
    cupMenu_->setTouchEnabled(true);
    // Lets a touch that lands on a cup go on to the layers beneath, so a drag can begin there.
    cupMenu_->setIsSwallowTouches(false);
    content()->addChild(cupMenu_, kCupMenuZ);
    runArrival();
}

// The content takes the summed height of the pieces and the width of the last one: two pieces 840
// points high give 1680. centreAt and changAnchorPointWith divide by this size, so it has to be
// set before the arrival runs.
void BigMapLayer::addBackgrounds() {
    CCNode* c = content();
    float height = 0;
    for (std::size_t i = 0; i < description_.bgFiles.size(); ++i) {
        CCSprite* piece = mapPicture(description_.bgFiles[i]);
        // Nearest-pixel sampling keeps the border of a piece from being blended, which could show
        // as a line where two pieces meet.
        if (piece->texture()) piece->texture()->setAliasTexParameters();
        piece->setPosition(description_.bgPositions[i]);
        c->addChild(piece);
        height += piece->contentSize().height;
        c->setContentSize(CGSizeMake(piece->contentSize().width, height));
    }
}

void BigMapLayer::addFixedButtons() {
    const float lift = isTallScreen() ? kTallLift : 0;
    // Wraps an action so that the click sounds first. The action is captured by copy because the
    // callback outlives this helper.
    auto button = [&](const char* image, float y, std::function<void()> action) {
        BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
            buttonPicture(image), nullptr, [action](NSObject*) {
                SoundManager::singleton()->menuClick2();
                action();
            });
        item->setPosition(CGPointMake(kFixedButtonX, y + lift));
        return item;
    };
    forumButton_ = button(kForumImage, kForumY, [] { zozedJorvBridge::showForum(); });
    centerButton_ = button(kCenterImage, kCenterY, [] { zozedJorvBridge::showCenter(); });
    redeemCode_ = button(kRedeemImage, kRedeemY, [this] {
        if (InputNameLayer* input = InputNameLayer::node()) addChild(input);
    });
    backButton_ = button(kBackImage, kBackY, [] {
        leaveByRoute(menuMainScene(), "BigMapLayer", "the main menu");
        // Then the view controller's full-screen advert (which shows nothing in this build).
        menuShowFullscreenAd();
    });
    GameSaveInfos* save = mapSave();
    // Without a save the button stays hidden. It remains in the menu either way, and cornerRects
    // asks for its visibility.
    redeemCode_->setVisible(save && save->isCanShowRedeem());
    backMenu_ = CCMenu::menuWithItems({forumButton_, centerButton_, redeemCode_, backButton_});
    backMenu_->setPosition(CGPointZero);
    addChild(backMenu_);
}

// The first map samples the strips from its description and shares them; a later map takes the
// shared ones and does not look at its own edges. Just the locked look is refreshed on each visit.
void BigMapLayer::addStrips() {
    CCNode* c = content();
    const int32_t openPacks = (maxUnlock() - 1) / bigmap::kLevelsPerPack;
    CCArray* strips = BigMapLayer_path::sharedPaths();
    if (!strips) {
        strips = CCArray::arrayWithCapacity(static_cast<unsigned>(description_.edges1.size()));
        auto pointArray = [](const std::vector<CGPoint>& edge) {
            CCPointArray* a = CCPointArray::arrayWithCapacity(30);
            for (const CGPoint& p : edge) a->addControlPoint(p);
            return a;
        };
        for (std::size_t i = 0; i < description_.edges1.size(); ++i) {
            const int32_t index = static_cast<int32_t>(i);
            if (BigMapLayer_path* strip = BigMapLayer_path::pathWithPathData(
                    index, pointArray(description_.edges1[i]), pointArray(description_.edges2[i]), index > openPacks))
                strips->addObject(strip);
        }
        BigMapLayer_path::setSharedPaths(strips);
    }
    for (unsigned i = 0; i < strips->count(); ++i) {
        auto* strip = static_cast<BigMapLayer_path*>(strips->objectAtIndex(i));
        // The sampled geometry is the process's; the look follows the packs opened now.
        strip->setLocked(static_cast<int32_t>(i) > openPacks);
        // A node can have one parent, and a strip may still hang in the previous map's content.
        // Passing false detaches it without cleaning up, as it is used again at once.
        strip->removeFromParentAndCleanup(false);
        c->addChild(strip);
    }
}

void BigMapLayer::addDots() {
    dotmenu_ = MapMenu::node();
    dotmenu_->setPosition(CGPointZero);
    content()->addChild(dotmenu_);
    draglayer_->setCanTouchMenu(dotmenu_);
    for (std::size_t p = 0; p < description_.levels.size(); ++p)
        for (std::size_t l = 0; l < description_.levels[p].size(); ++l) {
            CCNode* dot = getDot(static_cast<int32_t>(p), static_cast<int32_t>(l));
            dot->setPosition(description_.levels[p][l]);
            // Pushed in pack and level order, so a dot's index is its running number less one.
            // goldMoveActionWithGold, unLockNewLevelWithUseTime and frontierRect rely on that.
            dotArray_.push_back(dot);
            dotmenu_->addChild(dot);
        }
}

// An open stage becomes a menu item and a locked one a plain sprite, and other methods tell them
// apart by a cast to the item type.
CCNode* BigMapLayer::getDot(int32_t pack, int32_t level) {
    NewGameModeInfo* info = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    // Pictures are numbered from 1, so mode 0 or a stage without info uses dot0_1.png or
    // dot1_1.png.
    const int32_t image = (info ? info->mode() : 0) + 1;
    // Pack 1, level 3 is stage 1 × 25 + 3 + 1 = 29. It is open once the highest unlocked stage is
    // 29, and still locked at 28.
    const int32_t running = pack * bigmap::kLevelsPerPack + level + 1;
    if (running - 1 >= maxUnlock()) return CheatSprite::spriteWithFile("dot1_" + mapDecimal(image) + ".png");

    CCSprite* normal = CheatSprite::spriteWithFile("dot0_" + mapDecimal(image) + ".png");
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        normal, nullptr, [this, pack, level](NSObject*) { tapDot(pack, level); });
    item->setTag(running);
    const CGSize size = item->contentSize();
    if (CCLabelBMFont* number = CCLabelBMFont::labelWithString(mapDecimal(running), "levelSelectNumber.fnt")) {
        number->setScale(0.6f);
        // The number stands above the item's top edge, outside its content size, which is why
        // frontierRect adds the label's box separately.
        number->setPosition(CGPointMake(size.width / 2, size.height + 3));
        item->addChild(number, kDotNumberZ, kDotNumberTag);
    }
    GameSaveInfos* save = mapSave();
    if (NewGameModeReader::isGoldModeWithPack(pack, level)) {
        const int32_t left = save ? save->specialLevelGold(pack, level) : 0;
        if (CCLabelBMFont* gold = CCLabelBMFont::labelWithString(mapDecimal(left), "clothesTotalGold.fnt")) {
            gold->setScale(0.5f);
            gold->setPosition(CGPointMake(size.width / 2, size.height / 5.5f));
            // Hung on the picture rather than on the item: goldMoveActionWithGold looks for the
            // tag under normalImage().
            normal->addChild(gold, 0, kGoldLabelTag);
        }
    } else {
        // Stays 0 without a save or a star table, and then the three stars are made but hidden.
        int32_t stars = 0;
        if (save && save->nm_levelStarInfos())
            stars = ScoreInfo::getStar(dynamic_cast<NSDictionary*>(
                save->nm_levelStarInfos()->objectForKey(GameSaveInfos::levelStarInfosKey(pack, level))));
        const float xs[3] = {size.width / 2 - 10, size.width / 2 - 1, size.width / 2 + 9};
        for (int n = 1; n <= 3; ++n) {
            CCSprite* star = CheatSprite::spriteWithFile("dot0_0.png");
            star->setPosition(CGPointMake(xs[n - 1], size.height / 2 - 8));
            // Two stars show the first and second picture and hide the third.
            star->setVisible(stars >= n);
            normal->addChild(star);
        }
    }
    return item;
}

// Lives are tested first: without any, the tap offers the lives layer and the start panel is not
// opened.
void BigMapLayer::tapDot(int32_t pack, int32_t level) {
    if (GameDataManager::singleton()->isNoLife()) {
        if (LifeLayer* lives = LifeLayer::layerWithIsRunUpdate(true)) addChild(lives);
        return;
    }
    if (WorldModeStartLayer* start = WorldModeStartLayer::layerWithPack(pack, level, WorldModeStartLayer::kLocationMap))
        addChild(start);
}

// Wraps a build sprite in a menu item that stands where the sprite stood and shows a tip when
// tapped.
BubbleMenuItem* BigMapLayer::getCupShadow(CCSprite* shadow, const std::string& tipName) {
    const CGPoint at = shadow->position();
    // Removing the sprite from a parent may drop a reference, so this one holds it until the item
    // has taken it over.
    Ref<CCSprite> keep(shadow);
    shadow->removeFromParentAndCleanup(false);
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(shadow, nullptr, [shadow, tipName](NSObject*) {
        CCSprite* tip = CheatSprite::spriteWithFile(tipName);
        const CGSize s = shadow->contentSize();
        tip->setPosition(CGPointMake(s.width / 2, s.height / 1.7f));
        tip->setOpacity(0);
        shadow->addChild(tip);
        // The tip fades in for 0.3 s, stands for 3 s, fades out for 0.3 s and then removes itself,
        // 3.6 s in all. Each tap adds a tip of its own.
        tip->runAction(CCSequence::actions(CCFadeIn::actionWithDuration(0.3f), CCDelayTime::actionWithDuration(3),
                                           CCFadeOut::actionWithDuration(0.3f), CCCallBlock::actionWithBlock([tip] {
                                               tip->removeFromParentAndCleanup(true);
                                           })));
    });
    item->setPosition(at);
    // The item now carries the place; with the old position left on the sprite the offset would
    // count twice.
    shadow->setPosition(CGPointZero);
    return item;
}

// For each open pack, places the three awards by their saved state: 0 shows the shadow from
// records 4 to 6, 1 plays the award as newly won, and any other value shows the cup from records 1
// to 3.
void BigMapLayer::addCups() {
    GameSaveInfos* save = mapSave();
    if (!save) return;
    // Held to the last pack: an unlocked stage of 76 would give 75 / 25 = 3, one past the end of
    // the builds.
    const int32_t openPacks = std::min<int32_t>((maxUnlock() - 1) / bigmap::kLevelsPerPack, bigmap::kPacks - 1);
    for (int32_t p = 0; p <= openPacks; ++p) {
        const std::vector<BigMapDescription::Picture>& b = description_.builds[static_cast<std::size_t>(p)];
        const std::vector<Ref<CCSprite>>& sprites = buildArray_[static_cast<std::size_t>(p)];
        for (int32_t kind = 1; kind <= 3; ++kind) {
            AchievementInfo* a = save->getAchievementWithPack(p);
            // A pack without a record counts as having won nothing, so its shadows are shown.
            const int32_t state = !a ? 0 : kind == 1 ? a->isGetAllStars : kind == 2 ? a->isNoGold : a->isCombo;
            const BigMapDescription::Picture& won = b[static_cast<std::size_t>(kind)];
            if (state == 0) {
                cupMenu_->addChild(getCupShadow(sprites[static_cast<std::size_t>(kind + 3)].get(), kAwardTips[kind - 1]));
            } else if (state == 1) {
                // The current total goes in as the start delay and this award's own length is
                // added, so awards play one after another. If the total is 2 s and an award takes
                // 3 s, the next starts at 5 s.
                arrivalDelay_ += playAchievementWithType(kind, won.position, arrivalDelay_);
                playedAwards_.emplace_back(p, kind);
                // State 2 marks the award as played, so the next map shows the cup standing
                // instead of playing it again.
                if (kind == 1) save->setAchievementGetAllStarsWithPack(p, 2);
                else if (kind == 2) save->setAchievementNoGoldWithPack(p, 2);
                else save->setAchievementComboWithPack(p, 2);
            } else {
                content()->addChild(sprites[static_cast<std::size_t>(kind)].get());
            }
        }
    }
}

// Gold goes first because playGetGold may set the no-gold award to 1, which addCups then finds and
// plays. The marker comes last, as its delay is the sum of the two.
void BigMapLayer::runArrival() {
    arrivalDelay_ = playGetGold();
    addCups();
    unLockNewLevelWithUseTime(arrivalDelay_);
}

// Stage 29 has index 28, which is pack 28 / 25 = 1 and level 28 % 25 = 3.
CGPoint BigMapLayer::dotPoint(int32_t runningNumber) const {
    const int32_t i = stageIndex(runningNumber);
    return description_.levels[static_cast<std::size_t>(i / bigmap::kLevelsPerPack)]
                              [static_cast<std::size_t>(i % bigmap::kLevelsPerPack)];
}

// The middle of the window, corrected to what the drag layer allows. Callers set the content's
// anchor first, since it is the anchor that this place is meant for.
CGPoint BigMapLayer::limitedCentre() const {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    return draglayer_->limitPosition(CGPointMake(win.width / 2, win.height / 2));
}

// Makes p the anchor, so that positioning the content places p itself: y 840 in a content 1680
// high is an anchor of 0.5. A content without size gets 0 instead of a division by zero. The view
// jumps; nothing is animated.
void BigMapLayer::centreAt(CGPoint p) {
    CCNode* c = content();
    const CGSize size = c->contentSize();
    c->setAnchorPoint(CGPointMake(size.width > 0 ? p.x / size.width : 0, size.height > 0 ? p.y / size.height : 0));
    c->setPosition(limitedCentre());
}

// Moves the anchor while the picture stays where it is, apart from what the limits correct, so a
// glide can start from there. Going from 0.25 to 0.5 on a box 1680 high raises the position by
// 420. The bounding box is used because it includes the scale.
void BigMapLayer::changAnchorPointWith(CGPoint p) {
    CCNode* c = content();
    const CGSize size = c->contentSize();
    const CGPoint old = c->anchorPoint();
    const CGPoint anchor = CGPointMake(size.width > 0 ? p.x / size.width : 0, size.height > 0 ? p.y / size.height : 0);
    const CGRect box = c->boundingBox();
    c->setAnchorPoint(anchor);
    c->setPosition(draglayer_->limitPosition(CGPointMake(c->position().x + (anchor.x - old.x) * box.size.width,
                                                         c->position().y + (anchor.y - old.y) * box.size.height)));
}

// Books the gold at once and then only plays its flight. The answer is the time the flight takes,
// or 0 when there is no gold, no save, or the last selected stage is not a gold stage.
float BigMapLayer::playGetGold() {
    if (gold_ < 1) return 0;
    GameSaveInfos* save = mapSave();
    if (!save) return 0;
    const int32_t i = stageIndex(lastSelected());
    const int32_t pack = i / bigmap::kLevelsPerPack, level = i % bigmap::kLevelsPerPack;
    if (!NewGameModeReader::isGoldModeWithPack(pack, level)) return 0;

    // One write holds both sides: the stage's gold goes down and the player's goes up by the whole amount.
    {
        GameDataManager::Transaction t;
        // Subtracted in 64 bits so that the difference cannot overflow, and stopped at zero: 300
        // left with 500 collected leaves 0.
        const int64_t left = static_cast<int64_t>(save->specialLevelGold(pack, level)) - gold_;
        save->setSpecialLevelGold(static_cast<int32_t>(std::max<int64_t>(left, 0)), pack, level);
        GameDataManager::singleton()->addGold(gold_);
        save->setAchievementNoGoldWithPack(pack, 1);
        GameDataManager::singleton()->saveAll();
    }
    // The save already holds the full amount, so the status bar is told how much to leave out
    // until the pieces land.
    goldInFlight_ = gold_;
    if (mapStatusLayer_) mapStatusLayer_->setGoldHeldBack(goldInFlight_);

    const CGPoint dot = dotPoint(lastSelected());
    centreAt(dot);
    // Converted after centreAt, which moves the content. The effects are children of this layer,
    // not of the content, so they need the point as the window sees it.
    const CGPoint world = content()->convertToWorldSpace(dot);
    float burst = 0;
    if (CCParticleSystemQuad* fx = particleAt("gold_around2.plist", world)) {
        // A particle effect without an end has a negative duration, which must not reach the
        // delay.
        burst = std::max(0.0f, fx->duration());
        addChild(fx, kParticlesZ);
    }
    SoundManager::singleton()->effect("ditu_gold.mp3");
    const std::vector<int32_t> pieces = goldPieces(gold_);
    std::vector<CCFiniteTimeAction*> steps{CCDelayTime::actionWithDuration(burst)};
    // The pieces start kGoldPieceGap apart and do not wait for each other to land, so several can
    // be in the air together.
    for (int32_t g : pieces) {
        steps.push_back(CCCallBlock::actionWithBlock([this, g, world] { goldMoveActionWithGold(g, world); }));
        steps.push_back(CCDelayTime::actionWithDuration(kGoldPieceGap));
    }
    runAction(CCSequence::actionWithArray(steps));
    return goldFlightTime(burst, static_cast<int32_t>(pieces.size()));
}

void BigMapLayer::goldMoveActionWithGold(int32_t gold, CGPoint world) {
    const std::size_t i = static_cast<std::size_t>(stageIndex(lastSelected()));
    auto* item = i < dotArray_.size() ? dynamic_cast<CCMenuItemSprite*>(dotArray_[i]) : nullptr;
    CCNode* normal = item ? item->normalImage() : nullptr;
    // The dot was built before the gold was booked, so its label still shows the old amount and is
    // counted down here: 250 with pieces of 83, 83 and 84 goes to 167, 84 and 0. A locked dot
    // fails the cast above and is skipped.
    if (auto* label = normal ? dynamic_cast<CCLabelBMFont*>(normal->getChildByTag(kGoldLabelTag)) : nullptr)
        label->setString(mapDecimal(std::max(0, labelNumber(label) - gold)));

    if (CCParticleSystemQuad* fx = particleAt("gold_around.plist", world)) {
        addChild(fx, kParticlesZ);
        // The effect stops emitting when its move to the status bar ends.
        fx->setDuration(kGoldPieceFlight);
        const float lift = isTallScreen() ? kTallLift : 0;
        fx->runAction(CCMoveTo::actionWithDuration(kGoldPieceFlight, CGPointMake(kGoldTargetX, kGoldTargetY + lift)));
    }
    SoundManager::singleton()->effect("levelgold.mp3");
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kGoldPieceFlight), CCCallBlock::actionWithBlock([this, gold] {
        // Already in the save: the bar only counts it in now.
        goldInFlight_ = std::max(0, goldInFlight_ - gold);
        if (mapStatusLayer_) {
            mapStatusLayer_->setGoldHeldBack(goldInFlight_);
            mapStatusLayer_->reSetGoldLabel();
        }
    })));
}

// Answers the glide plus the animation's length without the delay passed in, because addCups adds
// the answer to its running total. With no delay the view jumps to the award; otherwise it glides
// there once the delay is over.
float BigMapLayer::playAchievementWithType(int32_t kind, CGPoint p, float delay) {
    CCNode* c = content();
    std::vector<CCFiniteTimeAction*> steps{CCDelayTime::actionWithDuration(delay)};
    float glide = 0;
    if (delay != 0) {
        changAnchorPointWith(p);
        steps.push_back(CCMoveTo::actionWithDuration(kGlide, limitedCentre()));
        glide = kGlide;
    } else {
        centreAt(p);
    }
    Ref<AeAnimation> a(AeAnimation::animationWithJsonFile(aeSingleAnimationPath("ditu_build.json")));
    // Without an animation the camera move still runs and its time alone is counted.
    if (!a || !a->layer()) {
        c->runAction(CCSequence::actionWithArray(steps));
        return glide;
    }
    // The captured reference keeps the animation alive through the delay until it is played.
    steps.push_back(CCCallBlock::actionWithBlock([a, c, p, kind] {
        const CGSize s = a->layerSize();
        // Half the size is taken off to bring the animation's middle to p: a layer 200 points wide
        // meant for x 240 starts at 140.
        a->layer()->setPosition(CGPointMake(p.x - s.width / 2, p.y - s.height / 2));
        c->addChild(a->layer(), kAwardZ);
        a->replaceSpriteWithFileName(CheatSprite::spriteWithFile("build0-" + mapDecimal(kind) + ".png"), "#build0_1.png");
        if (CCParticleSystemQuad* fx = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(
                "build0_" + mapDecimal(kind) + ".plist"))
            a->replaceSpriteWithFileName(fx, "#lizi2|build0_1.plist");
        a->playWithAutoRemove(false);
    }));
    c->runAction(CCSequence::actionWithArray(steps));
    return glide + a->endPoint();
}

// Switches the dots, the dragging and the fixed buttons together; the cups are not included.
void BigMapLayer::setTouches(bool on) {
    if (dotmenu_) dotmenu_->setTouchEnabled(on);
    if (draglayer_) draglayer_->setTouchEnabled(on);
    if (backMenu_) backMenu_->setTouchEnabled(on);
}

// The player's photo stands 1.2 widths left of the dot and a friend's the same distance to the
// right: with a 40-point marker and a dot at x 100 that is 52 or 148. The marker's size is used
// for friends too.
CGPoint BigMapLayer::getPhotoPosition(CGPoint dot, bool isMe) const {
    const CGSize s = myPhotoSprite_ ? myPhotoSprite_->contentSize() : CGSizeZero;
    return CGPointMake(dot.x + (isMe ? -1.2f : 1.2f) * s.width, dot.y + 0.2f * s.height);
}

// Queues the end of the arrival on the content node: wait, bring the last selected stage into
// view, let the marker jump if a stage was passed, then give touches back and ring the frontier
// dot. Later steps run in callbacks because they depend on where earlier ones left the content.
void BigMapLayer::unLockNewLevelWithUseTime(float delay) {
    CCNode* c = content();
    const int32_t s = lastSelected();
    const int32_t m = maxUnlock();
    std::vector<CCFiniteTimeAction*> steps{CCDelayTime::actionWithDuration(delay)};
    // Without the marker's jump the view ends here; with it, where the jump takes it. Either way it ends with
    // the frontier stage clear of the corner buttons.
    if (delay > 0) {
        // Held off while the gold and awards play, so a drag cannot fight the moves; the last step
        // of the sequence turns them on again.
        setTouches(false);
        const CGPoint dot = dotPoint(s);
        steps.push_back(CCCallBlock::actionWithBlock([this, dot] {
            // Computed when the step runs, not when it is queued, since the award glides move the
            // content in between.
            changAnchorPointWith(dot);
            const CGPoint centre = limitedCentre();
            content()->runAction(CCMoveTo::actionWithDuration(kGlide, isPass_ ? centre : clearOfCorners(centre)));
        }));
        steps.push_back(CCDelayTime::actionWithDuration(kGlide + 0.5f));
    } else {
        centreAt(dotPoint(s));
        if (!isPass_) c->setPosition(clearOfCorners(c->position()));
    }

    if (myPhotoSprite_) myPhotoSprite_->removeFromParentAndCleanup(true);
    myPhotoSprite_ = dynamic_cast<CCSprite*>(FaceBook::getSingleton()->getPhotoSprite("", 0));
    if (!myPhotoSprite_) myPhotoSprite_ = CheatSprite::spriteWithFile("map_kuang.png");
    // After a pass the marker starts at the stage before the newly opened one and jumps from
    // there; otherwise it already stands at the frontier.
    myPhotoSprite_->setPosition(getPhotoPosition(dotPoint(isPass_ ? m - 1 : m), true));
    c->addChild(myPhotoSprite_, kMyPhotoZ);

    if (isPass_) {
        steps.push_back(CCCallBlock::actionWithBlock([this, m] {
            CCNode* content = this->content();
            const CGPoint target = getPhotoPosition(dotPoint(m), true);
            const CGPoint from = myPhotoSprite_->position();
            myPhotoSprite_->runAction(CCJumpTo::actionWithDuration(kJumpTime, target, kJumpHeight, kJumps));
            // The content moves against the marker, sideways only: a jump of 60 points to the
            // right at scale 1 shifts it 60 to the left. The limits are applied before the corners
            // are considered.
            const CGPoint follow = draglayer_->limitPosition(
                CGPointMake(content->position().x - content->scale() * (target.x - from.x), content->position().y));
            content->runAction(CCMoveTo::actionWithDuration(kJumpTime, clearOfCorners(follow)));
        }));
        // As long as the jump itself, so the ring and the sparkle wait until the marker has
        // landed.
        steps.push_back(CCDelayTime::actionWithDuration(kJumpTime));
    }
    steps.push_back(CCCallBlock::actionWithBlock([this, m] {
        // Comes first in this step, so touches return whether or not the ring's animation can be
        // loaded.
        setTouches(true);
        CCNode* content = this->content();
        const CGPoint at = dotPoint(m);
        if (AeAnimation* dian = AeAnimation::animationWithJsonFile(aeSingleAnimationPath("ditu_dian.json"))) {
            // Round the dot, over its picture and under its number (the ring's top runs where the number
            // stands); a dot that is no item (none is, the frontier being opened) takes it in the content.
            const std::size_t i = static_cast<std::size_t>(stageIndex(m));
            CCNode* dot = i < dotArray_.size() ? dynamic_cast<CCMenuItem*>(dotArray_[i]) : nullptr;
            if (dot) {
                const CGSize size = dot->contentSize();
                dian->layer()->setPosition(CGPointMake(size.width / 2, size.height / 2));
                dot->addChild(dian->layer(), kDotRingZ);
            } else {
                dian->layer()->setPosition(at);
                content->addChild(dian->layer());
            }
            frontierRing_ = dian->layer();
            dian->playWithAutoRemove(false);
        }
        if (isPass_) {
            if (CCParticleSystemQuad* fx = particleAt("oval-2.plist", at)) content->addChild(fx, 0, kUnlockedSparkleTag);
            SoundManager::singleton()->effect("ditu_unlocked.mp3");
        }
    }));
    c->runAction(CCSequence::actionWithArray(steps));
}

namespace {

// A node's own rectangle as the window shows it.
CGRect windowRect(CCNode* node, CGRect local) {
    // The transform takes in the position and scale of each parent, so results for nodes in the
    // content and for the fixed buttons can be compared.
    return CGRectApplyAffineTransform(local, node->nodeToWorldTransform());
}
CGRect windowBox(CCNode* node) {
    const CGSize s = node->contentSize();
    return windowRect(node, CGRectMake(0, 0, s.width, s.height));
}

}  // namespace

// The window area that must stay free round the frontier stage: its dot, number and ring, with the
// content where it stands now. Without a dot it is empty, which clearOfCorners takes as nothing to
// do.
CGRect BigMapLayer::frontierRect() const {
    const std::size_t i = static_cast<std::size_t>(stageIndex(maxUnlock()));
    CCNode* dot = i < dotArray_.size() ? dotArray_[i] : nullptr;
    if (!dot) return CGRectZero;
    const CGSize size = dot->contentSize();
    CGRect local = CGRectMake(0, 0, size.width, size.height);
    if (CCNode* number = dot->getChildByTag(kDotNumberTag)) local = CGRectUnion(local, number->boundingBox());
    // The ring stands round the dot's middle at its picture's size (it pops in and settles there).
    CCSprite* picture = CheatSprite::spriteWithFile("ditu_dian.png");
    const CGSize ring = picture ? picture->contentSize() : CGSizeZero;
    // The ring is centred on the dot and may be larger, so the origin can be negative: a ring of
    // 60 on a dot of 40 starts at −10.
    local = CGRectUnion(local, CGRectMake((size.width - ring.width) / 2, (size.height - ring.height) / 2, ring.width, ring.height));
    return windowRect(dot, local);
}

std::vector<CGRect> BigMapLayer::cornerRects() const {
    std::vector<CGRect> out;
    // The fixed buttons as one column: the frontier does not stand in a gap between two of them (a hidden
    // redeem button leaves one), where a finger aiming at it meets a button.
    bool column = false;
    CGRect buttons = CGRectZero;
    for (CCNode* button : {static_cast<CCNode*>(forumButton_), static_cast<CCNode*>(centerButton_),
                           static_cast<CCNode*>(redeemCode_), static_cast<CCNode*>(backButton_)})
        if (button && button->isVisible()) {
            buttons = column ? CGRectUnion(buttons, windowBox(button)) : windowBox(button);
            column = true;
        }
    if (column) out.push_back(buttons);
    // The status bar: from where its buttons and plates come to rest (it drops in from above the window) up,
    // across the window.
    if (mapStatusLayer_) {
        const CGSize win = CCDirector::sharedDirector()->winSize();
        const float bottom = mapStatusLayer_->restingBottom();
        // With the bar resting at 440 in a window 480 high, the strip is 40 high. A bar resting at
        // or above the top edge takes no room.
        if (bottom < win.height) out.push_back(CGRectMake(0, bottom, win.width, win.height - bottom));
    }
    return out;
}

// Looks for the content position nearest to the given one at which the frontier is inside the
// window and off the corner areas, each with a margin. It moves nothing itself, and if no
// candidate fits it returns the position it was given.
CGPoint BigMapLayer::clearOfCorners(CGPoint position) const {
    CCNode* c = content();
    const CGRect now = frontierRect();
    if (!c || !draglayer_ || CGRectIsEmpty(now)) return position;
    // The frontier where `position` puts it (the content keeps its anchor and scale: it only moves).
    const CGRect there = CGRectOffset(now, position.x - c->position().x, position.y - c->position().y);
    const std::vector<CGRect> corners = cornerRects();
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const float m = kCornerClearance;
    const CGRect inside = CGRectMake(m, m, win.width - 2 * m, win.height - 2 * m);
    // Growing each corner by the margin on every side asks for that distance without a separate
    // measurement.
    auto clear = [&](CGRect r) {
        if (!CGRectContainsRect(inside, r)) return false;
        for (const CGRect& corner : corners)
            if (CGRectIntersectsRect(r, CGRectMake(corner.origin.x - m, corner.origin.y - m, corner.size.width + 2 * m,
                                                   corner.size.height + 2 * m)))
                return false;
        return true;
    };
    if (clear(there)) return position;
    // The moves that bring an edge of the frontier to an edge of a corner button or of the window, and their
    // pairs; the nearest that the limits allow and that clears everything wins.
    std::vector<float> dxs{0, m - CGRectGetMinX(there), win.width - m - CGRectGetMaxX(there)};
    std::vector<float> dys{0, m - CGRectGetMinY(there), win.height - m - CGRectGetMaxY(there)};
    for (const CGRect& corner : corners) {
        dxs.push_back(CGRectGetMinX(corner) - m - CGRectGetMaxX(there));
        dxs.push_back(CGRectGetMaxX(corner) + m - CGRectGetMinX(there));
        dys.push_back(CGRectGetMinY(corner) - m - CGRectGetMaxY(there));
        dys.push_back(CGRectGetMaxY(corner) + m - CGRectGetMinY(there));
    }
    CGPoint best = position;
    float bestDistance = -1;
    for (float dx : dxs)
        for (float dy : dys) {
            // The limits may shorten or change a move, so both the test and the distance use the
            // difference actually reached, not dx and dy.
            const CGPoint to = draglayer_->limitPosition(CGPointMake(position.x + dx, position.y + dy));
            const float mx = to.x - position.x, my = to.y - position.y;
            if (!clear(CGRectOffset(there, mx, my))) continue;
            const float distance = std::hypot(mx, my);
            // A negative distance means nothing has been found yet. Of two equally near candidates
            // the earlier one stays.
            if (bestDistance < 0 || distance < bestDistance) {
                best = to;
                bestDistance = distance;
            }
        }
    return best;
}

// Fills photoArray_ and photoRefs_ with one entry for each friend, empty ones included.
// replacePhotoWithNof finds a photo by the friend's index, so each branch must push exactly once
// to both.
void BigMapLayer::initFaceFriendes(NSObject*) {
    FaceBook* fb = FaceBook::getSingleton();
    if (!fb || !fb->friendsInfo()) return;
    // A repeated reach notification: the friends' earlier photos go first (the player's marker stays).
    for (const Ref<CCNode>& photo : photoRefs_)
        if (photo && photo.get() != myPhotoSprite_) photo->removeFromParentAndCleanup(true);
    photoArray_.clear();
    photoRefs_.clear();
    // The conditional yields a temporary string, which the reference keeps alive until the
    // function ends.
    const std::string& me = fb->myFbInfo() ? fb->myFbInfo()->fBId() : std::string();
    for (NSObject* o : *fb->friendsInfo()) {
        auto* r = dynamic_cast<FBInfo*>(o);
        if (!r) {
            photoArray_.push_back(nullptr);
            photoRefs_.emplace_back();
            continue;
        }
        if (!me.empty() && r->fBId() == me) {
            getMyPhotoSucceed(r);
        } else if (r->reachIndex() < 1) {
            // No stage to stand beside: the entry keeps the index free.
            photoArray_.push_back(nullptr);
            photoRefs_.emplace_back();
        } else {
            getFriendPhotoSucceed(fb->getPhotoSprite(r->fBId(), 0), r->reachIndex());
        }
    }
}

void BigMapLayer::getMyPhotoSucceed(FBInfo* record) {
    replaceMyPhoto(record);
    // The marker itself is entered here, which is why the clean-up in initFaceFriendes leaves out
    // the entry equal to myPhotoSprite_.
    photoArray_.push_back(myPhotoSprite_);
    photoRefs_.emplace_back(myPhotoSprite_);
}

void BigMapLayer::getFriendPhotoSucceed(CCNode* photo, int32_t reached) {
    if (photo) {
        photo->setPosition(getPhotoPosition(dotPoint(reached), false));
        content()->addChild(photo, kFriendPhotoZ);
    }
    // Entered even when null, to keep the indices in step with the friends list.
    photoArray_.push_back(photo);
    photoRefs_.emplace_back(photo);
}

// Lays the photo over the marker as its child and leaves the marker in place, so its position and
// a jump in progress carry on.
void BigMapLayer::replaceMyPhoto(FBInfo* record) {
    if (!record || !record->photo() || !myPhotoSprite_) return;
    CCNode* frame = FaceBook::getSingleton()->getPhotoSprite(record->fBId(), 0);
    if (!frame) return;
    const CGSize s = myPhotoSprite_->contentSize();
    frame->setPosition(CGPointMake(s.width / 2, s.height / 2));
    myPhotoSprite_->addChild(frame);
}

// Handles the arrival of one photo, with the friend's id as the notification's object. The
// player's own goes onto the marker; a friend's replaces the sprite standing on the map.
void BigMapLayer::replacePhotoWithNof(NSObject* notification) {
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* id = n ? dynamic_cast<NSString*>(n->object()) : nullptr;
    FaceBook* fb = FaceBook::getSingleton();
    if (!id || !fb || !fb->friendsInfo()) return;
    const std::string friendId = id->UTF8String();
    const bool mine = fb->myFbInfo() && fb->myFbInfo()->fBId() == friendId;
    NSArray* people = fb->friendsInfo();
    for (std::size_t i = 0; i < people->count(); ++i) {
        auto* r = dynamic_cast<FBInfo*>(people->objectAtIndex(i));
        if (!r || r->fBId() != friendId) continue;
        if (mine) {
            replaceMyPhoto(r);
            continue;
        }
        // Skips friends without a sprite on the map, and a list that has grown since the photos
        // were placed.
        if (i >= photoArray_.size() || !photoArray_[i] || !photoArray_[i]->parent()) continue;
        CCNode* old = photoArray_[i];
        CCNode* fresh = fb->getPhotoSprite(friendId, 0);
        if (!fresh) continue;
        // Position and parent are taken from the old photo before it is removed.
        fresh->setPosition(old->position());
        old->parent()->addChild(fresh, kFriendPhotoZ);
        old->removeFromParentAndCleanup(true);
        // Both arrays change together: the plain pointer is what later lookups read, and the
        // reference keeps the node alive behind it.
        photoArray_[i] = fresh;
        photoRefs_[i] = Ref<CCNode>(fresh);
    }
}
