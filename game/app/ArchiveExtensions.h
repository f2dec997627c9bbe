// What the game adds to the engine's caches and sprite class to use archive members: textures, sprite
// frames and sprites made from the bytes of an archive member, and property lists read from bytes. Each
// extension is a free function taking the engine object it extends as its first argument.
//
// Usage:
//   std::string imageAr = resourceArchivePath("image.ar");
//   CCTexture2D* t = addArchiveTextureName(CCTextureCache::sharedTextureCache(), "bj.jpg", imageAr);
//   addArchiveFrameName(CCSpriteFrameCache::sharedSpriteFrameCache(), "pack0.plist", "pack0.png", imageAr);
//   CCSprite* s = spriteWithArchName("pointer.png", imageAr);          // zero size when the member is missing
//   NSDictionary* d = dictionaryWithContentsOfData(data);              // nil unless a plist dictionary
//
// An archive texture is cached under "arch-" + the archive's file name + the member name ("arch-image.ara.png"),
// so two archives of one file name share keys; a texture is made once and made again after a purge.
// Nothing is cached when the member is missing or does not decode.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sprites/CCSprite.h"
#include "support/NSObject.h"

class CCLabelBMFont;
class CCSpriteFrame;
class CCSpriteFrameCache;
class CCTexture2D;
class CCTextureCache;
class NSData;
class NSDictionary;

// The texture-cache key of an archive member.
std::string archiveTextureKey(const std::string& name, const std::string& archive);

// The texture of an image member (PNG or JPEG), made once and kept in the cache's key table; nil when no
// texture can be made. The caller does not own it.
CCTexture2D* addArchiveTextureName(CCTextureCache* cache, const std::string& name, const std::string& archive);

// Adds every frame of the sheet member (a sprite-sheet property list), replacing frames of the same name.
// The frames' texture is the member the sheet's metadata names ("textureFileName", beside the sheet
// member) when the archive holds it and it decodes, so that sheets naming one texture share it; else the
// image member `texture`. A named texture that is absolute or climbs out of the archive is refused (and
// `texture` used). The sheet is parsed again on every call; a sheet that does not parse adds nothing.
void addArchiveFrameName(CCSpriteFrameCache* cache, const std::string& sheet, const std::string& texture,
                         const std::string& archive);

// Single images that screens draw together are also frames of one shared sheet, so that they share a texture
// (and draw calls): the archive's "imagesheets.plist" is a dictionary from an image's plain name ("dot0_1.png")
// to the name of its sheet ("mappack": the members "mappack.plist" and "mappack-hd.plist", whose frames carry
// the images' plain names). The frame shows exactly the member's picture.
extern const char* const kArchiveImageSheetsMember;
// The index's entries: image names and sheet names that are plain names (no folder, no "..", no NUL, at most
// 255 bytes); anything else in the bytes is left out. Empty for bytes that are no dictionary.
std::map<std::string, std::string> parseImageSheetIndex(const NSData* bytes);
// The frame of the image member `name` ("dot0_1.png", or "dot0_1-hd.png" at a content scale of 2) in the
// sheet the archive's index names for it, from the frame cache (its sheet's frames loaded into it when they
// are not there); nil when the index names none, or the sheet or its texture does not give the frame.
CCSpriteFrame* archiveImageFrame(const std::string& name, const std::string& archive);
// A bitmap-font label (CCLabelBMFont::labelWithString) whose glyphs come from the frame of the font's page
// image in the shared sheet the archive's index names for that page ("levelSelectNumber.png"; the "-hd" page
// at a content scale of 2), so that a screen's labels draw in the draw calls of that sheet's pictures; from
// the page beside the descriptor when the index names none. Nil when the font cannot be read.
CCLabelBMFont* labelWithArchiveFont(const std::string& text, const std::string& fnt, const std::string& archive);

// Decoding ahead, on worker threads (ImagePrefetch.h), of the pictures a coming screen will load from the
// archive, so that the loads above only upload them (the same picture a decode there gives). The member's
// bytes are read now; each answers whether it started a decode and appends its texture key to `keys`
// (the key to drop it by, should the screen not come). Nothing starts for a texture already cached, one
// already being decoded, or a member the archive lacks.
bool prefetchArchiveImage(const std::string& name, const std::string& archive, std::vector<std::string>* keys);
// The texture of a sheet's frames, as `addArchiveFrameName` picks it (the member its metadata names, else
// `texture`).
bool prefetchArchiveSheet(const std::string& sheet, const std::string& texture, const std::string& archive,
                          std::vector<std::string>* keys);
// The texture `initWithArchName` shows the image member with: its shared sheet's, else its own.
bool prefetchArchivePicture(const std::string& name, const std::string& archive, std::vector<std::string>* keys);
// Forgets decodes started ahead that were not taken (their results are thrown away).
void dropArchivePrefetches(const std::vector<std::string>& keys);

// A sprite showing the whole picture of the image member: a frame of its shared sheet when the archive's
// index names one, else the member's own texture; without a picture it has no texture and zero size.
bool initWithArchName(CCSprite* sprite, const std::string& name, const std::string& archive);
template <class T = CCSprite>
T* spriteWithArchName(const std::string& name, const std::string& archive) {
    return obelCreate<T>([&](T* s) { return initWithArchName(s, name, archive); });
}

// A sprite showing image bytes, its texture cached under `ResourcePackage::keyForTextureCache(name)` and made
// once per key.
bool initWithData(CCSprite* sprite, const NSData* data, const std::string& name);
template <class T = CCSprite>
T* spriteWithData(const NSData* data, const std::string& name) {
    return obelCreate<T>([&](T* s) { return initWithData(s, data, name); });
}

class ResourcePackage {
public:
    // "KXPack-" + name.
    static std::string keyForTextureCache(const std::string& name);
};

// The bytes as a property list (XML or binary) whose root is a dictionary (autoreleased, immutable root);
// nil for anything else.
NSDictionary* dictionaryWithContentsOfData(const NSData* data);
