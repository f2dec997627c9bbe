#include "menu/MenuFrames.h"

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"

CCSpriteFrame* menuSpriteFrame(const std::string& name) {
    if (CCSpriteFrame* cached = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name)) return cached;
    CCTexture2D* texture =
        addArchiveTextureName(CCTextureCache::sharedTextureCache(), hdFileName(name), resourceArchivePath("image.ar"));
    if (!texture) return nullptr;
    CGRect rect = CGRectZero;
    rect.size = texture->contentSize();
    return CCSpriteFrame::frameWithTexture(texture, rect);
}

CCSprite* menuSprite(const std::string& name) {
    if (CCSpriteFrame* frame = menuSpriteFrame(name)) return CCSprite::spriteWithSpriteFrame(frame);
    return CCSprite::spriteWithTexture(nullptr);
}
