/*
 * Puts one lookup under both functions, so a cached frame wins over the archive either way, and
 * menuSprite turns a null frame into a sprite without texture.
 */
#include "menu/MenuFrames.h"

#include "ui/CheatSprite.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"

CCSpriteFrame* menuSpriteFrame(const std::string& name) {
    if (CCSpriteFrame* cached = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) return cached;
    return CheatSprite::frameWithFile(name);
}

CCSprite* menuSprite(const std::string& name) {
    if (CCSpriteFrame* frame = menuSpriteFrame(name)) return CCSprite::spriteWithSpriteFrame(frame);
    return CCSprite::spriteWithTexture(nullptr);
}
