/*
 * Builds sprites and frames from single pictures in the image archive, both through the same name
 * mapping and archive path.
 */
#include "ui/CheatSprite.h"

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrame.h"
#include "support/CCFileUtils.h"

CheatSprite* CheatSprite::spriteWithFile(const std::string& file) {
    return spriteWithArchName<CheatSprite>(hdFileName(file), resourceArchivePath("image.ar"));
}

CCSpriteFrame* CheatSprite::frameWithFile(const std::string& file) {
    const std::string archive = resourceArchivePath("image.ar");
    // The shared sheet is asked first; only a picture without a frame there is loaded as its own
    // texture and framed whole.
    if (CCSpriteFrame* shared = archiveImageFrame(hdFileName(file), archive)) return shared;
    CCTexture2D* t = addArchiveTextureName(CCTextureCache::sharedTextureCache(), hdFileName(file), archive);
    if (!t) return nullptr;
    const CGSize s = t->contentSize();
    return CCSpriteFrame::frameWithTexture(t, CGRectMake(0, 0, s.width, s.height));
}
