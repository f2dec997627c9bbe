// A bonus drop on the field: its kind (`name`), centre and remaining time, shown by a `MagicBonusBody`.
// New drops are of kind 5 (the next shot becomes a rainbow ball) or 6 (the big gun); kinds 0 to 3 make a
// chain ball magic (`convertToEffect`) and 4 recolours the chains. A drop on the field is saved with the
// level in progress, so the record is archivable.
//
//   MagicBonus* drop = MagicBonus::bonusWithPosition(giftPoint, pack);   // lives getFirstExistTime seconds
//   drop->addToLayer(controller, 7);
//   if (drop->hit(bulletCentre)) drop->remove(true, classicLevel);      // within 28.2 points, on a layer
#pragma once

#include <cstdint>

#include "sprites/CCSprite.h"
#include "support/NSCoder.h"

class CCNode;

class MagicBonusBody : public CCSprite {
public:
    static MagicBonusBody* bodyWithBonusName(int32_t kind) {
        return obelCreate<MagicBonusBody>([&](MagicBonusBody* b) { return b->initWithBonusName(kind); });
    }
    // An empty sprite with the glow "magicBonusLighteff.plist" and the pulsing picture "om%d.png" (turning
    // for kind 4).
    bool initWithBonusName(int32_t kind);
    int32_t name() const { return name_; }

private:
    int32_t name_ = 0;
};

class MagicBonus : public NSObject, public NSCoding {
public:
    static constexpr float kHitRadius = 28.2f;
    static constexpr float kGuideLifeTime = 8.0f;
    // A restored lifetime beyond this is clamped (a drop lives a few seconds).
    static constexpr float kMaxLifeTime = 60.0f;

    static MagicBonus* bonusWithPosition(CGPoint p, int32_t pack) {
        return obelCreate<MagicBonus>([&](MagicBonus* b) { return b->initWithPosition(p, pack); });
    }
    static MagicBonus* bonusForGuideWithPosition(CGPoint p) {
        return obelCreate<MagicBonus>([&](MagicBonus* b) { return b->initForGuideWithPosition(p); });
    }

    bool initWithPosition(CGPoint p, int32_t currentGamePack);
    bool initForGuideWithPosition(CGPoint p);
    // A kind outside 0 … 6, or a centre that is not a point text, refuses the record (nil); the lifetime is
    // clamped to 0 … kMaxLifeTime.
    bool initWithCoder(NSCoder* coder) override;
    void encodeWithCoder(NSCoder* coder) override;

    void addToLayer(CCNode* layer, int z);
    bool hit(CGPoint p) const;
    void remove(bool hit, bool classicMode);
    int32_t convertToEffect() const;

    int32_t name() const { return name_; }
    float lifeTime() const { return lifeTime_; }
    void setLifeTime(float t) { lifeTime_ = t; }
    CGPoint corePosition() const { return corePosition_; }
    void setCorePosition(CGPoint p) { corePosition_ = p; }
    MagicBonusBody* body() const { return body_; }

private:
    bool makeBody();

    int32_t name_ = 0;
    float lifeTime_ = 0;
    CGPoint corePosition_;
    // Kept as well as shown: the body holds nothing back, so there is no cycle, and a drop taken off its
    // layer still answers safely.
    Ref<MagicBonusBody> body_;
};
