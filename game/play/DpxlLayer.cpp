// The short animation that turns the gun into the cannon.
#include "play/DpxlLayer.h"

#include <string>

#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"

namespace {
// A sprite of the ball frame "%d_0.png" of the colour; nil when the sheet has no such frame (the holder
// then stays empty).
CCSprite* ballOfColor(int32_t color) {
    const std::string name = std::to_string(color) + "_0.png";
    if (!CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) return nullptr;
    return CCSprite::spriteWithSpriteFrameName(name);
}
}  // namespace

DpxlLayer* DpxlLayer::layerWithBulletColor(int32_t bulletColor, int32_t readyColor) {
    return obelCreate<DpxlLayer>([&](DpxlLayer* d) { return d->initWithBulletColor(bulletColor, readyColor); });
}

bool DpxlLayer::initWithBulletColor(int32_t bulletColor, int32_t readyColor) {
    if (!TopLayer::initNotBlack()) return false;
    bulletColor_ = bulletColor;
    readyColor_ = readyColor;
    animation_ = AeAnimation::animationWithJsonFile(aeSingleAnimationPath("bianshenpao.json"));
    if (!animation_) return true;
    animation_->replaceSpriteWithFileName(ballOfColor(bulletColor), "#1_0.png_2");
    animation_->replaceSpriteWithFileName(ballOfColor(readyColor), "#1_0.png_0");
    addChild(animation_->layer());
    const CGSize size = animation_->layerSize();
    setContentSize(size);
    animation_->layer()->setContentSize(size);
    delayTime_ = animation_->endPoint();
    animation_->playWithAutoRemove(false);
    return true;
}
