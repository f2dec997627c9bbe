/*
 * Turns sprite sheet dictionaries into named frames and hands them out by name or alias. A sheet
 * file is read into a dictionary, its texture is chosen, and one shared routine parses the entries
 * for all the add calls that take a sheet. Frames, aliases and the names of loaded sheets are
 * three separate stores: the last one makes repeated loads return early, so removals that should
 * allow a reload must clear it too. Call init before anything else, since it creates the two
 * dictionaries; the shared accessor does so.
 */
#include "sprites/CCSpriteFrameCache.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSpriteFrame.h"
#include "support/CCFileUtils.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

namespace {

CCSpriteFrameCache* gSharedFrameCache = nullptr;

// Frames larger than this (in pixels) cannot come from a real texture: the sheet is wrong.
constexpr float kMaxFrameExtent = 65536.f;

// Sheets may store a value as a number or as text, so both are accepted. A missing key or an
// object of another type gives 0, which callers can't tell from a real 0; intOf and boolOf follow
// the same pattern.
float numberOf(NSDictionary* d, const char* key) {
    NSObject* o = d->objectForKey(key);
    if (auto* n = dynamic_cast<NSNumber*>(o)) return n->floatValue();
    if (auto* s = dynamic_cast<NSString*>(o)) return s->floatValue();
    return 0.f;
}
int intOf(NSDictionary* d, const char* key) {
    NSObject* o = d->objectForKey(key);
    if (auto* n = dynamic_cast<NSNumber*>(o)) return n->intValue();
    if (auto* s = dynamic_cast<NSString*>(o)) return s->intValue();
    return 0;
}
bool boolOf(NSDictionary* d, const char* key) {
    NSObject* o = d->objectForKey(key);
    if (auto* n = dynamic_cast<NSNumber*>(o)) return n->boolValue();
    if (auto* s = dynamic_cast<NSString*>(o)) return s->boolValue();
    return false;
}
std::string textOf(NSDictionary* d, const char* key) {
    if (auto* s = dynamic_cast<NSString*>(d->objectForKey(key))) return s->str();
    return {};
}

// The finite test rejects NaN and infinity, and the limit itself is allowed: 65536 passes, 65537
// does not. Negative values pass here because offsets can be negative; saneRect adds the check for
// rectangles.
bool sane(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxFrameExtent; }
bool saneRect(const CGRect& r) {
    return sane(r.origin.x) && sane(r.origin.y) && sane(r.size.width) && sane(r.size.height) &&
           r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0;
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    if (!gSharedFrameCache) {
        gSharedFrameCache = new CCSpriteFrameCache();
        gSharedFrameCache->init();
        // Both registrations run again when a new instance is created after a purge. The callbacks
        // go through the static purge function and capture no pointer, so they can't hold on to an
        // old instance.
        SharedInstances::registerReset("CCSpriteFrameCache", 40, [] { purgeSharedSpriteFrameCache(); });
        // Emptied when the engine ends; a memory warning keeps the frames.
        CCDirector::registerEndHook("CCSpriteFrameCache", [] { purgeSharedSpriteFrameCache(); }, 40);
    }
    return gSharedFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    CCSpriteFrameCache* c = gSharedFrameCache;
    // Cleared before the release so that the global never points at an object being destroyed. A
    // purge with no instance does nothing, which lets the reset and the end hook both run.
    gSharedFrameCache = nullptr;
    if (c) c->release();
}

CCSpriteFrameCache::CCSpriteFrameCache() = default;
CCSpriteFrameCache::~CCSpriteFrameCache() = default;

bool CCSpriteFrameCache::init() {
    _spriteFrames = NSMutableDictionary::dictionaryWithCapacity(100);
    _spriteFramesAliases = NSMutableDictionary::dictionaryWithCapacity(10);
    _loadedFilenames.clear();
    return true;
}

// The texture reference may be a file name string or a texture; its runtime type decides how each
// frame is initialised. Bad entries are skipped one by one, while an unsupported format rejects
// the whole sheet.
void CCSpriteFrameCache::addSpriteFramesWithDictionary(NSDictionary* dictionary, NSObject* textureReference) {
    if (!dictionary) return;
    auto* metadata = dynamic_cast<NSDictionary*>(dictionary->objectForKey("metadata"));
    // A sheet without metadata, or without a format entry, is read as format 0.
    const int format = metadata ? intOf(metadata, "format") : 0;
    if (format < 0 || format > 3) {
        platform::systemLogf("CCSpriteFrameCache: sprite sheet format %d is not supported; sheet skipped", format);
        return;
    }
    auto* frames = dynamic_cast<NSDictionary*>(dictionary->objectForKey("frames"));
    if (!frames) return;

    auto* filename = dynamic_cast<NSString*>(textureReference);
    auto* texture = dynamic_cast<CCTexture2D*>(textureReference);

    for (const auto& entry : *frames) {
        const std::string& name = entry.first;
        auto* f = dynamic_cast<NSDictionary*>(entry.second.get());
        if (!f) continue;

        CGRect rect;
        bool rotated = false;
        CGPoint offset;
        CGSize original;
        switch (format) {
        case 0:
            rect = CGRectMake(numberOf(f, "x"), numberOf(f, "y"), numberOf(f, "width"), numberOf(f, "height"));
            offset = ccp(numberOf(f, "offsetX"), numberOf(f, "offsetY"));
            // Negative original sizes lose their sign here, so -64 is read as 64. Format 0 has no
            // rotation key, and rotated stays false.
            original = CGSizeMake(static_cast<float>(std::abs(static_cast<long>(intOf(f, "originalWidth")))),
                                  static_cast<float>(std::abs(static_cast<long>(intOf(f, "originalHeight")))));
            break;
        case 1:
        case 2:
            rect = CGRectFromString(textOf(f, "frame"));
            // Formats 1 and 2 share their keys, but the rotated flag counts only in format 2.
            rotated = format == 2 && boolOf(f, "rotated");
            offset = CGPointFromString(textOf(f, "offset"));
            original = CGSizeFromString(textOf(f, "sourceSize"));
            break;
        // The range check above leaves only format 3 for this branch. The position comes from
        // textureRect and the size from spriteSize: {{10,20},{32,64}} with a sprite size of
        // {64,32} gives (10, 20, 64, 32).
        default: {
            const CGSize spriteSize = CGSizeFromString(textOf(f, "spriteSize"));
            const CGRect textureRect = CGRectFromString(textOf(f, "textureRect"));
            rect = CGRectMake(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            rotated = boolOf(f, "textureRotated");
            offset = CGPointFromString(textOf(f, "spriteOffset"));
            original = CGSizeFromString(textOf(f, "spriteSourceSize"));
            if (auto* aliases = dynamic_cast<NSArray*>(f->objectForKey("aliases"))) {
                NSString* frameName = NSString::stringWithUTF8String(std::string_view(name));
                // Each alias maps to the frame's name, not to the frame object, so replacing the
                // frame under that name also changes what the alias finds.
                for (const auto& a : *aliases)
                    if (auto* alias = dynamic_cast<NSString*>(a.get())) _spriteFramesAliases->setObject(frameName, alias);
            }
            break;
        }
        }
        // Checked before anything is allocated. Offsets and original sizes need only be finite and
        // within the limit, while the rectangle must also have no negative part.
        if (!saneRect(rect) || !sane(offset.x) || !sane(offset.y) || !sane(original.width) ||
            !sane(original.height)) {
            platform::systemLogf("CCSpriteFrameCache: frame '%s' has an impossible rectangle; skipped",
                         name.c_str());
            continue;
        }

        CCSpriteFrame* frame = new CCSpriteFrame();
        if (filename)
            frame->initWithTextureFilename(filename->str(), rect, rotated, offset, original);
        else
            frame->initWithTexture(texture, rect, rotated, offset, original);
        // A frame already stored under this name is replaced; sprites that retained the old one
        // keep it.
        _spriteFrames->setObject(frame, std::string_view(name));
        // Gives up the reference from new, leaving the dictionary as the owner.
        // removeUnusedSpriteFrames relies on this, since an extra reference would make the frame
        // look in use for good.
        frame->release();
    }
}

void CCSpriteFrameCache::addSpriteFramesWithDictionary(NSDictionary* dictionary, const std::string& textureFilename) {
    addSpriteFramesWithDictionary(dictionary, NSString::stringWithUTF8String(std::string_view(textureFilename)));
}
void CCSpriteFrameCache::addSpriteFramesWithDictionary(NSDictionary* dictionary, CCTexture2D* texture) {
    // The cast selects the NSObject overload; without it this function would call itself without
    // end.
    addSpriteFramesWithDictionary(dictionary, static_cast<NSObject*>(texture));
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, NSObject* textureReference) {
    // The key is the name as passed, not the resolved path, so two spellings of one file count as
    // two sheets.
    if (_loadedFilenames.count(plist)) return;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    NSDictionary* dict = NSDictionary::dictionaryWithContentsOfFile(path);
    // Only a sheet that was read counts as loaded, so a later call can try again.
    if (!dict) return;
    addSpriteFramesWithDictionary(dict, textureReference);
    _loadedFilenames.insert(plist);
}
void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename) {
    addSpriteFramesWithFile(plist, NSString::stringWithUTF8String(std::string_view(textureFilename)));
}
void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture) {
    addSpriteFramesWithFile(plist, static_cast<NSObject*>(texture));
}

// Prefers the texture named in the metadata, resolved relative to the sheet; that result can be
// empty, and the caller must check for it. Otherwise the sheet's extension becomes .png, so
// "ui/hero.plist" gives "ui/hero.png".
std::string CCSpriteFrameCache::textureNameForSheet(const std::string& plist, NSDictionary* dict) {
    if (dict) {
        if (auto* metadata = dynamic_cast<NSDictionary*>(dict->objectForKey("metadata"))) {
            const std::string name = textOf(metadata, "textureFileName");
            if (!name.empty()) return CCFileUtils::sharedFileUtils()->pathForNameInFile(name, plist);
        }
    }
    const auto slash = plist.find_last_of('/');
    const auto dot = plist.find_last_of('.');
    // A dot counts as an extension only after the last slash: "v1.2/hero" becomes "v1.2/hero.png",
    // not "v1.png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return plist.substr(0, dot) + ".png";
    return plist + ".png";
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (_loadedFilenames.count(plist)) return;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    NSDictionary* dict = NSDictionary::dictionaryWithContentsOfFile(path);
    if (!dict) return;
    const std::string texture = textureNameForSheet(plist, dict);
    if (texture.empty()) return;  // the sheet names a texture outside its folder or the bundle
    addSpriteFramesWithDictionary(dict, texture);
    _loadedFilenames.insert(plist);
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    _spriteFrames->setObject(frame, std::string_view(name));
}

void CCSpriteFrameCache::removeSpriteFrames() {
    _spriteFrames->removeAllObjects();
    _spriteFramesAliases->removeAllObjects();
    // Without this, adding a sheet again would return early and leave the cache empty.
    _loadedFilenames.clear();
}

// A retain count of 1 means that only the dictionary holds the frame. Run it while the frames
// still wanted are retained elsewhere, or they go too.
void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& entry : *_spriteFrames)
        if (entry.second->retainCount() == 1) unused.push_back(entry.first);
    // Names are collected first because removing entries during the walk could upset the
    // iteration; the other bulk removals do the same.
    for (const auto& name : unused) _spriteFrames->removeObjectForKey(name);
    // Frames do not record their sheet, so all sheet names are forgotten and any of them can be
    // loaded again.
    if (!unused.empty()) _loadedFilenames.clear();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // Given an alias, this removes the frame it stands for as well as the alias. Other aliases of
    // that frame stay, and looking them up then gives null.
    if (auto* key = dynamic_cast<NSString*>(_spriteFramesAliases->objectForKey(name))) {
        const std::string target = key->str();
        _spriteFrames->removeObjectForKey(target);
        _spriteFramesAliases->removeObjectForKey(name);
    } else {
        _spriteFrames->removeObjectForKey(name);
    }
    _loadedFilenames.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    // An unreadable file gives a null dictionary, which removes nothing; the name is forgotten
    // either way.
    removeSpriteFramesFromDictionary(NSDictionary::dictionaryWithContentsOfFile(path));
    _loadedFilenames.erase(plist);
}

// Matches by name alone, whichever sheet supplied the frame. The loaded names are left to the
// caller, as removeSpriteFramesFromFile shows.
void CCSpriteFrameCache::removeSpriteFramesFromDictionary(NSDictionary* dictionary) {
    if (!dictionary) return;
    auto* frames = dynamic_cast<NSDictionary*>(dictionary->objectForKey("frames"));
    if (!frames) return;
    std::vector<std::string> names;
    for (const auto& entry : *frames)
        if (_spriteFrames->objectForKey(entry.first)) names.push_back(entry.first);
    for (const auto& n : names) _spriteFrames->removeObjectForKey(n);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
    std::vector<std::string> names;
    for (const auto& entry : *_spriteFrames) {
        auto* frame = static_cast<CCSpriteFrame*>(entry.second.get());
        // For a frame that has only a file name, texture() asks the texture cache, so this
        // comparison may load an image.
        if (frame->texture() == texture) names.push_back(entry.first);
    }
    for (const auto& n : names) _spriteFrames->removeObjectForKey(n);
}

// Real names win over aliases, and an alias is followed one step only. The casts rely on the add
// methods storing nothing but CCSpriteFrame objects.
CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const std::string& name) const {
    if (auto* f = static_cast<CCSpriteFrame*>(_spriteFrames->objectForKey(name))) return f;
    if (auto* key = dynamic_cast<NSString*>(_spriteFramesAliases->objectForKey(name)))
        return static_cast<CCSpriteFrame*>(_spriteFrames->objectForKey(key->str()));
    return nullptr;
}

std::size_t CCSpriteFrameCache::frameCount() const { return _spriteFrames->count(); }

// Aliases are not visited. The callback should not add or remove frames, because the walk runs
// over the live dictionary.
void CCSpriteFrameCache::forEachSpriteFrame(
    const std::function<void(const std::string&, CCSpriteFrame*)>& visit) const {
    for (const auto& entry : *_spriteFrames)
        if (auto* frame = dynamic_cast<CCSpriteFrame*>(entry.second.get())) visit(entry.first, frame);
}

std::string CCSpriteFrameCache::description() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "<%s = %p | num of sprite frames =  %lu>", className().c_str(),
                  static_cast<const void*>(this), static_cast<unsigned long>(_spriteFrames->count()));
    return buf;
}
