/*
 * Makes the sprite from the image archive, after passing the file name through hdFileName.
 */
#include "app/CheatSprite.h"

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "support/CCFileUtils.h"

CheatSprite* CheatSprite::spriteWithFile(const std::string& file) {
    return spriteWithArchName<CheatSprite>(hdFileName(file), resourceArchivePath("image.ar"));
}
