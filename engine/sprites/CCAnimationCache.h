// The shared cache of frame animations by name, readable from animation property lists (versions 1, 2).
//   CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile("hero_anims.plist");
//   CCAnimation* walk = CCAnimationCache::sharedAnimationCache()->animationByName("walk");   // nil if absent
#pragma once

#include <string>

#include "support/NSObject.h"

// Forward declarations are enough because this header names these classes through pointers and a
// Ref; a source that calls their methods has to include their headers itself.
class CCAnimation;
class NSDictionary;
class NSMutableDictionary;

class CCAnimationCache : public NSObject {
public:
    static CCAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    CCAnimationCache();
    ~CCAnimationCache() override;
    bool init() override;

    void addAnimation(CCAnimation* animation, const std::string& name);
    void removeAnimationByName(const std::string& name);
    CCAnimation* animationByName(const std::string& name) const;

    void addAnimationsWithDictionary(NSDictionary* dictionary);
    void addAnimationsWithFile(const std::string& plist);
    void parseVersion1(NSDictionary* animations);
    void parseVersion2(NSDictionary* animations);

    std::size_t animationCount() const;
    std::string description() const override;

private:
    // Held through a Ref and not a raw pointer, so the cache owns a reference to its dictionary;
    // animationByName() is const and hands out a raw pointer, with nil as the answer to test for.
    Ref<NSMutableDictionary> _animations;
};
