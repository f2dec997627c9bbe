#include "play/GuideTopLayer.h"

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
    if (type == 5 || type == 7 || type == 9) MorvantSettingEngine::sharedEngine()->setReachGuideType(type);
}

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
    if (at != std::string::npos) path.replace(at, 2, std::to_string(number));
    return path;
}

// ---- pages ----

AeAnimation* GuideTopLayer::playPage(const std::string& path) {
    pageFile_ = path;
    page_ = AeAnimation::animationWithJsonFile(path);
    if (!page_) return nullptr;
    addChild(page_->layer());
    return page_;
}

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
        Ref<GuideTopLayer> keep(this);
        if (page_) page_->removeAndCleanup(true);
        initInterfaceForBadBall();
        return;
    }
    handBackMap();
}

void GuideTopLayer::handBackMap() {
    if (handedBack_) return;
    handedBack_ = true;
    Ref<GuideTopLayer> keep(this);  // the scene may hold the last reference
    Ref<MapReader> map = mapData_;
    if (auto* scene = dynamic_cast<GuideTopLayerParent*>(parent())) scene->didClickGuideWithMap(map);
    removeFromParentAndCleanup(true);
}

// ---- touches ----

float GuideTopLayer::computerAngleWithPoint(CGPoint p1, CGPoint p2) {
    const double dx = static_cast<double>(p1.x) - p2.x, dy = static_cast<double>(p1.y) - p2.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0)) return 0.0f;  // no direction
    const double c = std::fmax(-1.0, std::fmin(1.0, dx / d));
    const double degrees = std::acos(c) * 180.0 / kGuidePi;
    return static_cast<float>(p1.y > p2.y ? -degrees : degrees);
}

bool GuideTopLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    const CGPoint local = convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view())));
    return touchAt(local);
}

void GuideTopLayer::leaveByTouch() {
    Ref<GuideTopLayer> keep(this);
    if (mapData_ && !handedBack_) {
        handBackMap();
        return;
    }
    removeFromParentAndCleanup(true);
}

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
            if (!(distance > 0)) return true;
            const float touchAngle = computerAngleWithPoint(p, obelPosition_);
            const float targetAngle = computerAngleWithPoint(vipTarget(), obelPosition_);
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
