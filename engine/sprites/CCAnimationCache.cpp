/*
 * Keeps animations by name and fills itself from property lists in two formats. A file is read
 * into a dictionary, the sprite sheets it names are loaded into the sprite frame cache, and then
 * the parser for its format looks up each frame there by name and stores the finished animations.
 * That order matters, because a frame name not yet in the frame cache is dropped. The shared cache
 * is made on first use and emptied by the purge, after which the next use starts a new one.
 */
#include "sprites/CCAnimationCache.h"

#include <cstdio>
#include <vector>

#include "director/CCDirector.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

namespace {

CCAnimationCache* gShared = nullptr;

// Accepts a number or its text form, so "0.5" and 0.5 read alike. A missing key arrives as null,
// fails both casts and gives 0; the two helpers below work the same way.
float floatOf(NSObject* o) {
    if (auto* n = dynamic_cast<NSNumber*>(o)) return n->floatValue();
    if (auto* s = dynamic_cast<NSString*>(o)) return s->floatValue();
    return 0.f;
}
long long integerOf(NSObject* o) {
    if (auto* n = dynamic_cast<NSNumber*>(o)) return n->longLongValue();
    if (auto* s = dynamic_cast<NSString*>(o)) return s->longLongValue();
    return 0;
}
bool boolOf(NSObject* o) {
    if (auto* n = dynamic_cast<NSNumber*>(o)) return n->boolValue();
    if (auto* s = dynamic_cast<NSString*>(o)) return s->boolValue();
    return false;
}

}  // namespace

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
    if (!gShared) {
        gShared = new CCAnimationCache();
        gShared->init();
        // The purge is registered both with the shared reset and with the director's end.
        // Whichever runs second finds gShared null and does nothing.
        SharedInstances::registerReset("CCAnimationCache", 30, [] { purgeSharedAnimationCache(); });
        CCDirector::registerEndHook("CCAnimationCache", [] { purgeSharedAnimationCache(); }, 30);
    }
    return gShared;
}

void CCAnimationCache::purgeSharedAnimationCache() {
    CCAnimationCache* c = gShared;
    // Cleared before the release, so nothing that runs during the release can pick up the dying
    // cache.
    gShared = nullptr;
    if (c) c->release();
}

CCAnimationCache::CCAnimationCache() = default;
CCAnimationCache::~CCAnimationCache() = default;

bool CCAnimationCache::init() {
    _animations = NSMutableDictionary::dictionaryWithCapacity(20);
    return true;
}

void CCAnimationCache::addAnimation(CCAnimation* animation, const std::string& name) {
    if (!animation) return;
    // A name already in use gets the new animation in place of the old one.
    _animations->setObject(animation, std::string_view(name));
}

// An action that is already playing the animation holds its own reference and carries on.
void CCAnimationCache::removeAnimationByName(const std::string& name) { _animations->removeObjectForKey(name); }

// Returns the stored object itself, or null for an unknown name. Changes to it reach everyone who
// uses that name; take a copy() to adjust it for one sprite.
CCAnimation* CCAnimationCache::animationByName(const std::string& name) const {
    return dynamic_cast<CCAnimation*>(_animations->objectForKey(name));
}

std::size_t CCAnimationCache::animationCount() const { return _animations->count(); }

// In this format an entry is a list of frame names with one delay for all: each frame gets one
// unit, so "delay" is the seconds per frame, and the animation plays once.
void CCAnimationCache::parseVersion1(NSDictionary* animations) {
    if (!animations) return;
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& entry : *animations) {
        auto* dict = dynamic_cast<NSDictionary*>(entry.second.get());
        if (!dict) continue;
        auto* names = dynamic_cast<NSArray*>(dict->objectForKey("frames"));
        if (!names) continue;
        const float delay = floatOf(dict->objectForKey("delay"));
        NSMutableArray* frames = NSMutableArray::arrayWithCapacity(names->count());
        for (const auto& n : *names) {
            auto* name = dynamic_cast<NSString*>(n.get());
            CCSpriteFrame* sf = name ? frameCache->spriteFrameByName(name->str()) : nullptr;
            if (!sf) continue;
            auto* af = new CCAnimationFrame();
            af->initWithSpriteFrame(sf, 1.f, nullptr);
            frames->addObject(af);
            af->release();
        }
        // An entry with no known frame is not stored, so animationByName() gives null for it
        // unless the name was added before.
        if (frames->count() == 0) continue;
        addAnimation(CCAnimation::animationWithAnimationFrames(frames, delay, 1), entry.first);
    }
}

// Here each frame is a dictionary with its own units, and the entry adds a loop count and the
// restore flag.
void CCAnimationCache::parseVersion2(NSDictionary* animations) {
    if (!animations) return;
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const auto& entry : *animations) {
        auto* dict = dynamic_cast<NSDictionary*>(entry.second.get());
        if (!dict) continue;
        auto* list = dynamic_cast<NSArray*>(dict->objectForKey("frames"));
        if (!list) continue;
        NSObject* loopsValue = dict->objectForKey("loops");
        // A missing count means 1, while a count of 0 in the file stays 0.
        long long loops = loopsValue ? integerOf(loopsValue) : 1;
        // Clamped before the cast to unsigned int, which would otherwise wrap: -1 would turn into
        // 4294967295 and 4294967296 into 0.
        if (loops < 0) loops = 0;
        if (loops > 0xFFFFFFFFll) loops = 0xFFFFFFFFll;
        const bool restore = boolOf(dict->objectForKey("restoreOriginalFrame"));
        const float delayPerUnit = floatOf(dict->objectForKey("delayPerUnit"));
        NSMutableArray* frames = NSMutableArray::arrayWithCapacity(list->count());
        for (const auto& f : *list) {
            auto* fd = dynamic_cast<NSDictionary*>(f.get());
            if (!fd) continue;
            auto* name = dynamic_cast<NSString*>(fd->objectForKey("spriteframe"));
            CCSpriteFrame* sf = name ? frameCache->spriteFrameByName(name->str()) : nullptr;
            if (!sf) continue;
            auto* af = new CCAnimationFrame();
            // A missing "delayUnits" gives 0, so the frame takes no time of its own: units 1, 0, 1
            // start at 0, 0.5 and 0.5, and the last two are set in the same step. The
            // "notification" dictionary becomes the user info that CCAnimate posts.
            af->initWithSpriteFrame(sf, floatOf(fd->objectForKey("delayUnits")),
                                    dynamic_cast<NSDictionary*>(fd->objectForKey("notification")));
            frames->addObject(af);
            af->release();
        }
        auto* animation = new CCAnimation();
        animation->initWithAnimationFrames(frames, delayPerUnit, static_cast<unsigned int>(loops));
        animation->setRestoreOriginalFrame(restore);
        addAnimation(animation, entry.first);
        // The cache holds its own reference now.
        animation->release();
    }
}

void CCAnimationCache::addAnimationsWithDictionary(NSDictionary* dictionary) {
    if (!dictionary) return;
    auto* animations = dynamic_cast<NSDictionary*>(dictionary->objectForKey("animations"));
    if (!animations) return;
    // Format 1 applies when there is no "properties" dictionary. If there is one without a
    // readable "format", the version becomes 0 and neither parser runs, though the sheets are
    // still loaded.
    long long version = 1;
    auto* properties = dynamic_cast<NSDictionary*>(dictionary->objectForKey("properties"));
    if (properties) {
        version = integerOf(properties->objectForKey("format"));
        // Must come before parsing, which finds frames only in the sprite frame cache. Entries
        // that are not strings, or whose name isSafeDataName() turns down, are passed over.
        if (auto* sheets = dynamic_cast<NSArray*>(properties->objectForKey("spritesheets")))
            for (const auto& s : *sheets)
                if (auto* name = dynamic_cast<NSString*>(s.get()); name && CCFileUtils::isSafeDataName(name->str()))
                    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(name->str());
    }
    if (version == 1) parseVersion1(animations);
    else if (version == 2) parseVersion2(animations);
}

// If no dictionary comes back for the path, the null is caught in addAnimationsWithDictionary()
// and the cache stays unchanged.
void CCAnimationCache::addAnimationsWithFile(const std::string& plist) {
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    addAnimationsWithDictionary(NSDictionary::dictionaryWithContentsOfFile(path));
}

std::string CCAnimationCache::description() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "<%s = %p | num of animations =  %lu>", className().c_str(),
                  static_cast<const void*>(this), static_cast<unsigned long>(_animations->count()));
    return buf;
}
