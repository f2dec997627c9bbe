// The shared cache of sprite frames by name, filled from sprite-sheet property lists (formats 0 to 3)
// or frame by frame; aliases from format 3 sheets; a set of sheet files already read.
//   CCSpriteFrameCache* c = CCSpriteFrameCache::sharedSpriteFrameCache();
//   c->addSpriteFramesWithFile("balls.plist");             // texture name from the sheet's metadata
//   CCSpriteFrame* f = c->spriteFrameByName("red_01.png"); // nil when unknown
//   c->removeUnusedSpriteFrames();                         // drops the frames only the cache holds
// Bad sheets (unreadable, malformed, unknown format, absurd rectangles) add nothing for what is bad.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "support/NSObject.h"

class CCSpriteFrame;
class CCTexture2D;
class NSDictionary;
class NSMutableDictionary;

class CCSpriteFrameCache : public NSObject {
public:
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    CCSpriteFrameCache();
    ~CCSpriteFrameCache() override;
    bool init() override;

    // The reference is a texture file name (an NSString), a CCTexture2D, or anything else (no texture).
    void addSpriteFramesWithDictionary(NSDictionary* dictionary, NSObject* textureReference);
    void addSpriteFramesWithDictionary(NSDictionary* dictionary, const std::string& textureFilename);
    void addSpriteFramesWithDictionary(NSDictionary* dictionary, CCTexture2D* texture);
    void addSpriteFramesWithDictionaryTextureFile(NSDictionary* dictionary, const std::string& textureFilename) {
        addSpriteFramesWithDictionary(dictionary, textureFilename);
    }

    void addSpriteFramesWithFile(const std::string& plist, NSObject* textureReference);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename);
    void addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture);
    void addSpriteFramesWithFileTextureFile(const std::string& plist, const std::string& textureFilename) {
        addSpriteFramesWithFile(plist, textureFilename);
    }
    void addSpriteFramesWithFile(const std::string& plist);

    void addSpriteFrame(CCSpriteFrame* frame, const std::string& name);

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(NSDictionary* dictionary);
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

    CCSpriteFrame* spriteFrameByName(const std::string& name) const;

    std::string description() const override;

    // Seams for tests and tools.
    std::size_t frameCount() const;
    // Every frame with its name (aliases left out), in no set order; `visit` must not change the cache.
    void forEachSpriteFrame(const std::function<void(const std::string& name, CCSpriteFrame* frame)>& visit) const;
    bool isFileLoaded(const std::string& plist) const { return _loadedFilenames.count(plist) != 0; }

private:
    static std::string textureNameForSheet(const std::string& plist, NSDictionary* dict);

    Ref<NSMutableDictionary> _spriteFrames;
    Ref<NSMutableDictionary> _spriteFramesAliases;
    std::set<std::string> _loadedFilenames;
};
