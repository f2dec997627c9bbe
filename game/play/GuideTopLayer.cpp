/*
 * Plays an animated guide page on a layer, finds the tapping fingers in it and decides when the
 * layer goes away. Each of the three initialisers sets type_ before loading, because type_ picks
 * both the page file and the touch handling. With a map, the OK button or the end of the page
 * leads to handBackMap, which passes the map to the parent and removes the layer. The other two
 * carry no map and add no button; touchAt ends them for the types that react to touch. playPage
 * replaces page_ and fingers_ together.
 */
#include "play/GuideTopLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "app/MorvantSettingEngine.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "menus/CCMenu.h"
#include "platform/SystemLog.h"
#include "sprites/CCSprite.h"

namespace {
constexpr double kGuidePi = 3.14159265358979323846;
}  // namespace

// ---- construction ----

bool GuideTopLayer::initWithType(int32_t type, MapReader* map) {
    if (!TopLayer::init()) return false;
    setType(type);
    mapData_ = map;
    // Must follow setType, since the step count is worked out from type_.
    setStep();
    initInterface();
    return true;
}

bool GuideTopLayer::initPropGuideWithType(int32_t type) {
    if (!TopLayer::initNotBlack()) return false;
    use_ = Use::Prop;
    setType(type);
    initInterfaceForPropGuide();
    return true;
}

bool GuideTopLayer::initNormalGuideWithType(int32_t type) {
    if (!TopLayer::initNotBlack()) return false;
    use_ = Use::InLevel;
    setType(type);
    initInterfaceForNormal();
    return true;
}

void GuideTopLayer::setType(int32_t type) {
    type_ = type;
    // Only these three types are reported to the settings engine; the others leave no record
    // there.
    if (type == 5 || type == 7 || type == 9) MorvantSettingEngine::sharedEngine()->setReachGuideType(type);
}

// Step 2 means that a second page, showing the bad ball, follows the first OK press. Type 12 has
// picture 15 and gets two pages; type 5 has none and gets one.
void GuideTopLayer::setStep() { step_ = badBallPictureOfType(type_) != 0 ? 2 : 1; }

int32_t GuideTopLayer::badBallPictureOfType(int32_t type) {
    switch (type) {
        case 10: return 20;  // gun rotation
        case 12: return 15;  // slow shots
        case 13: return 13;  // demon
        case 15: return 17;  // score loss
        default: return 0;
    }
}

CGPoint GuideTopLayer::vipTarget() { return CGPointMake(243, Y(368, 412)); }

std::string GuideTopLayer::guideFilePath(int32_t number) {
    // The template becomes the screen's variant and a bundle path first; the number goes in last.
    std::string path = aeAnimationPath("xinshou%d.json");
    const std::size_t at = path.rfind("%d");
    // A path without the placeholder is returned as it is. Replacing the last "%d" leaves any
    // earlier text in the path alone.
    if (at != std::string::npos) path.replace(at, 2, std::to_string(number));
    return path;
}

// ---- pages ----

AeAnimation* GuideTopLayer::playPage(const std::string& path) {
    pageFile_ = path;
    // Fingers belong to a single page, so they are dropped before loading; if the load fails, none
    // are left over from the previous page.
    fingers_.clear();
    page_ = AeAnimation::animationWithJsonFile(path);
    if (!page_) return nullptr;
    addChild(page_->layer());
    findFingers();
    return page_;
}

// Pairs the n-th hand timeline with the n-th ripple timeline, in the order the page lists them; a
// surplus of either kind is ignored.
void GuideTopLayer::findFingers() {
    std::vector<const AeAnimationTimeLine*> hands, ripples;
    for (const Ref<AeAnimationTimeLine>& t : page_->listTimeLines()) {
        if (t->fileName() == kFingerImage) hands.push_back(t.get());
        else if (t->fileName() == kRippleImage) ripples.push_back(t.get());
    }
    auto node = [this](const AeAnimationTimeLine* t) {
        return dynamic_cast<CCNode*>(page_->spritesDictionary()->objectForKey(aeIndexKey(t->index())));
    };
    for (std::size_t i = 0; i < hands.size() && i < ripples.size(); ++i) {
        Finger f;
        f.hand = node(hands[i]);
        f.ripple = node(ripples[i]);
        // The ripple spreads where the finger taps; it does not travel.
        if (!f.hand || !f.ripple || f.hand->parent() != f.ripple->parent() || ripples[i]->listPosition().empty()) break;
        f.place = ripples[i]->listPosition()[0].startPos();
        fingers_.push_back(f);
    }
}

// Gives the tap point in this layer's space, going from the parent's space through world space.
// Once setFingerTap has moved the pair, the holder's offset is added to the original place. An
// unknown index or a detached node gives no value.
std::optional<CGPoint> GuideTopLayer::fingerTap(std::size_t n) const {
    if (n >= fingers_.size()) return std::nullopt;
    const Finger& f = fingers_[n];
    CCNode* parent = f.holder ? f.holder->parent() : f.hand->parent();
    if (!parent) return std::nullopt;
    const CGPoint offset = f.holder ? f.holder->position() : CGPointZero;
    return const_cast<GuideTopLayer*>(this)->convertToNodeSpace(
        parent->convertToWorldSpace(CGPointMake(f.place.x + offset.x, f.place.y + offset.y)));
}

bool GuideTopLayer::setFingerTap(std::size_t n, CGPoint point) {
    if (n >= fingers_.size()) return false;
    Finger& f = fingers_[n];
    if (!f.holder) {
        CCNode* parent = f.hand->parent();
        if (!parent) return false;
        // The pair goes into a node of its own, in the place it held: moving that node moves both, and their
        // keyframes (positions in the parent's space) go on playing about the new place.
        f.holder = CCNode::node<CCNode>();
        // Re-adding gives the nodes a new order of arrival, which decides drawing between equal
        // z-orders, so whichever was drawn underneath has to be added first.
        const bool handFirst = f.hand->zOrder() < f.ripple->zOrder() ||
                               (f.hand->zOrder() == f.ripple->zOrder() && f.hand->orderOfArrival() < f.ripple->orderOfArrival());
        parent->addChild(f.holder.get(), std::min(f.hand->zOrder(), f.ripple->zOrder()));
        for (CCNode* node : handFirst ? std::vector<CCNode*>{f.hand, f.ripple} : std::vector<CCNode*>{f.ripple, f.hand}) {
            // The reference keeps the node alive while it has no parent, and passing false for
            // cleanup keeps its running actions.
            Ref<CCNode> keep(node);
            node->removeFromParentAndCleanup(false);
            f.holder->addChild(node, node->zOrder());
        }
    }
    CCNode* parent = f.holder->parent();
    if (!parent) return false;
    const CGPoint there = parent->convertToNodeSpace(convertToWorldSpace(point));
    // The holder takes only the difference from the original place. With place (100, 50) and a
    // target of (130, 90) it sits at (30, 40), and fingerTap adds the two back to (130, 90).
    // Repeated calls therefore don't accumulate.
    f.holder->setPosition(CGPointMake(there.x - f.place.x, there.y - f.place.y));
    return true;
}

// Needs both the "xsjc.png" layer to hold the menu and a timeline of index 3. When it returns
// false the caller must schedule handBackAtPageEnd, or nothing on the page would release the map.
bool GuideTopLayer::addOkButton() {
    okButton_ = nullptr;
    CCNode* holder = page_ ? page_->getSpriteWithFilename("xsjc.png") : nullptr;
    bool hasIndex = false;
    if (page_)
        for (const Ref<AeAnimationTimeLine>& t : page_->listTimeLines()) hasIndex = hasIndex || t->index() == 3;
    if (!holder || !hasIndex) {
        platform::systemLogf("GuideTopLayer: the guide page \"%s\" has no place for its OK button (%s): the level "
                             "starts when the page ends",
                             pageFile_.c_str(), holder ? "no layer of index 3" : "no layer \"xsjc.png\"");
        return false;
    }
    okButton_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(CheatSprite::spriteWithFile("xsjc-qd.png"), nullptr,
                                                                     [this](NSObject*) { okPressed(); });
    page_->spritesDictionary()->setObject(okButton_, kOkKey);
    CCMenu* menu = CCMenu::menuWithItems({okButton_});
    menu->setPosition(CGPointZero);
    menu->setTouchEnabled(true);
    holder->addChild(menu, 100);
    return true;
}

void GuideTopLayer::handBackAtPageEnd() {
    const float end = page_ ? page_->endPoint() : 0.0f;
    // Without a page the delay is zero. The sequence runs on this layer, so removing the layer
    // with cleanup cancels it.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(end),
                                  CCCallBlock::actionWithBlock([this] { handBackMap(); })));
}

void GuideTopLayer::initInterface() {
    onBadBallPage_ = false;
    if (!playPage(guideFilePath(type_))) return;
    const bool answerable = addOkButton();
    page_->playWithAutoRemove(false);
    if (!answerable) handBackAtPageEnd();
}

void GuideTopLayer::initInterfaceForBadBall() {
    onBadBallPage_ = true;
    if (!playPage(guideFilePath(kBadBallPage))) return;
    const bool answerable = addOkButton();
    char picture[24];
    // Type 10, for example, gives "im20_0.png". Both sprites go into the dictionary before
    // playback starts.
    std::snprintf(picture, sizeof picture, "im%d_0.png", badBallPictureOfType(type_));
    for (const char* key : {"7", "8"}) page_->spritesDictionary()->setObject(CCSprite::spriteWithSpriteFrameName(picture), key);
    page_->playWithAutoRemove(false);
    if (!answerable) handBackAtPageEnd();
}

void GuideTopLayer::initInterfaceForPropGuide() {
    if (playPage(guideFilePath(type_))) page_->playWithAutoRemove(false);
}

void GuideTopLayer::initInterfaceForNormal() {
    const std::string path = type_ == 4 ? aeAnimationPath("xinshou_boss.json") : guideFilePath(type_);
    if (playPage(path)) page_->playWithAutoRemove(false);
}

void GuideTopLayer::okPressed() {
    SoundManager::singleton()->menuClick();
    if (step_ == 2 && !onBadBallPage_) {
        // Holds the layer while the old page, which contains the button now being handled, is torn
        // down.
        Ref<GuideTopLayer> keep(this);
        if (page_) page_->removeAndCleanup(true);
        initInterfaceForBadBall();
        return;
    }
    handBackMap();
}

void GuideTopLayer::handBackMap() {
    // The button, the timer and a touch can all lead here; the flag lets only the first one
    // deliver the map.
    if (handedBack_) return;
    handedBack_ = true;
    Ref<GuideTopLayer> keep(this);  // the scene may hold the last reference
    Ref<MapReader> map = mapData_;
    // The parent has to be told before the removal, because afterwards parent() no longer leads to
    // the scene.
    if (auto* scene = dynamic_cast<GuideTopLayerParent*>(parent())) scene->didClickGuideWithMap(map);
    removeFromParentAndCleanup(true);
}

// ---- touches ----

float GuideTopLayer::computerAngleWithPoint(CGPoint p1, CGPoint p2) {
    const double dx = static_cast<double>(p1.x) - p2.x, dy = static_cast<double>(p1.y) - p2.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0)) return 0.0f;  // no direction
    // Rounding can push the ratio slightly past 1, where acos would return NaN.
    const double c = std::fmax(-1.0, std::fmin(1.0, dx / d));
    const double degrees = std::acos(c) * 180.0 / kGuidePi;
    return static_cast<float>(p1.y > p2.y ? -degrees : degrees);
}

bool GuideTopLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    const CGPoint local = convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view())));
    return touchAt(local);
}

// Goes through handBackMap while a map is still waiting to be delivered; otherwise it just removes
// the layer.
void GuideTopLayer::leaveByTouch() {
    Ref<GuideTopLayer> keep(this);
    if (mapData_ && !handedBack_) {
        handBackMap();
        return;
    }
    removeFromParentAndCleanup(true);
}

// Returns true to claim the touch and keep the guide up, false to leave the touch unclaimed. Types
// 0 and 2 end only on the expected touch, type 4 on any touch, and type 1 never claims one.
bool GuideTopLayer::touchAt(CGPoint p) {
    const double dx = static_cast<double>(p.x) - obelPosition_.x, dy = static_cast<double>(p.y) - obelPosition_.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    switch (type_) {
        case 0: {
            if (distance > kShooterTouchRadius) return true;
            Ref<GuideTopLayer> keep(this);  // the bar's clean-up removes it
            if (auto* bar = dynamic_cast<GuideTopLayerParent*>(parent())) bar->cleanReplaceGun();
            leaveByTouch();
            return false;
        }
        case 1: return false;
        case 2: {
            // A touch exactly on the origin has no direction; the angle function would return 0,
            // which could pass for a real aim.
            if (!(distance > 0)) return true;
            const float touchAngle = computerAngleWithPoint(p, obelPosition_);
            const float targetAngle = computerAngleWithPoint(vipTarget(), obelPosition_);
            // Compares direction only, so a touch at any distance along the line to the target
            // counts. The negated test also turns away NaN.
            if (!(std::fabs(touchAngle - targetAngle) < kVipAngleTolerance)) return true;
            Ref<GuideTopLayer> keep(this);
            if (auto* bar = dynamic_cast<GuideTopLayerParent*>(parent())) bar->cleanHitVipGuide();
            leaveByTouch();
            return false;
        }
        case 4: leaveByTouch(); return false;
        default: return true;
    }
}
