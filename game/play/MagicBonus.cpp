/*
 * Runs the life of a bonus drop: it is made with a kind, centre and lifetime, put on a layer,
 * tested against points, and taken off with a burst and a sound. The three initialisers differ
 * only in where those values come from, and each ends in makeBody, which builds the picture from
 * them. The lifetime is only stored here; counting it down is left to the owner. Hits count only
 * between addToLayer and remove, because hit asks whether the body has a parent.
 */
#include "play/MagicBonus.h"

#include <algorithm>
#include <cmath>

#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/GameDataManager.h"
#include "app/GamePropInfo.h"
#include "app/GameSaveInfos.h"
#include "app/MorvantSettingEngine.h"
#include "app/SoundManager.h"
#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"
#include "particles/CCParticleSystemQuad.h"
#include "play/PlayRandom.h"
#include "play/PlayEffects.h"
#include "play/SavedNumbers.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSString.h"

namespace {
// Registers the class under its archive name during static initialisation, so the name is known
// before a saved level is decoded.
const bool g_magicBonusRegistered = [] {
    NSKeyedArchiver::registerClass<MagicBonus>("MagicBonus");
    return true;
}();

// A one-shot particle effect at a place, removed when it ends.
void addBurst(CCNode* parent, const char* file, CGPoint at, int z) {
    // A drop that is on no layer has a null parent, and the effect is then skipped.
    if (!parent) return;
    auto* p = playfx::glowingAfterNeighbours(CCParticleSystem::particleWithFile<CCParticleSystemQuad>(file));
    if (!p) return;
    p->setAutoRemoveOnFinish(true);
    p->setPosition(at);
    parent->addChild(p, z);
}
}  // namespace

// ---- MagicBonusBody --------------------------------------------------------------------------------

bool MagicBonusBody::initWithBonusName(int32_t kind) {
    if (!CCSprite::init()) return false;
    name_ = kind;
    // Glow and picture are both optional: if a resource fails to load, the body is still made,
    // just without that part.
    if (auto* glow = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("magicBonusLighteff.plist")) {
        glow->setPosition(CGPointZero);
        addChild(glow);
    }
    if (CCSprite* picture = CCSprite::spriteWithSpriteFrameName("om" + std::to_string(kind) + ".png")) {
        // Starts at 0.95, the scale each pulse ends on, so the one-second loop of 0.95 to 1.05 and
        // back has no jump.
        picture->setScale(0.95f);
        addChild(picture);
        picture->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
            CCSequence::actions(CCScaleTo::actionWithDuration(0.5f, 1.05f), CCScaleTo::actionWithDuration(0.5f, 0.95f)))));
        if (kind == 4)
            picture->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(3.0f, 360)));
    }
    return true;
}

// ---- MagicBonus ------------------------------------------------------------------------------------

bool MagicBonus::makeBody() {
    // Needs name_ and corePosition_ set beforehand. The position is copied to the body once, here;
    // setCorePosition later changes the stored centre alone.
    body_ = MagicBonusBody::bodyWithBonusName(name_);
    if (!body_) return false;
    body_->setPosition(corePosition_);
    return true;
}

// The pack argument is unused; an even draw picks kind 5 or 6.
bool MagicBonus::initWithPosition(CGPoint p, int32_t) {
    if (!NSObject::init()) return false;
    name_ = playUniform() < 0.5f ? 5 : 6;
    corePosition_ = p;
    lifeTime_ = MorvantSettingEngine::sharedEngine()->gamePropInfo()->getFirstExistTime();
    return makeBody();
}

// Nothing is random here, so a guide gets the same kind and lifetime each time.
bool MagicBonus::initForGuideWithPosition(CGPoint p) {
    if (!NSObject::init()) return false;
    name_ = 5;
    corePosition_ = p;
    lifeTime_ = kGuideLifeTime;
    return makeBody();
}

bool MagicBonus::initWithCoder(NSCoder* c) {
    if (!NSObject::init() || !c) return false;
    using namespace savedNumbers;
    // Accepts all kinds from 0 to 6, although new drops are only 5 or 6. A bad kind or centre
    // refuses the record, while a bad lifetime is merely clamped.
    if (!intInRange(c, "key_magicbonusname", 0, 6, &name_)) return false;
    auto* text = c->decodeObjectOfClass<NSString>("key_magicbonuspos");
    if (!text || !CGPointReadFromString(text->str(), &corePosition_) ||
        !within(corePosition_.x, -kMaxCoordinate, kMaxCoordinate) || !within(corePosition_.y, -kMaxCoordinate, kMaxCoordinate))
        return false;
    lifeTime_ = clampedSeconds(c, "key_magicbonuslifetime", 0, kMaxLifeTime);
    return makeBody();
}

// The keys and the text form of the point must match what initWithCoder reads.
void MagicBonus::encodeWithCoder(NSCoder* c) {
    if (!c) return;
    c->encodeInt32(name_, "key_magicbonusname");
    // A point is kept in keyed archives as its text form.
    c->encodeObject(NSString::stringWithString(NSStringFromCGPoint(corePosition_)), "key_magicbonuspos");
    c->encodeFloat(lifeTime_, "key_magicbonuslifetime");
}

void MagicBonus::addToLayer(CCNode* layer, int z) {
    if (!layer || !body_) return;
    layer->addChild(body_, z);
    addBurst(layer, "magicEffectAppearEff.plist", corePosition_, z);
    SoundManager::singleton()->effect("magicbonusclear.mp3");
}

// The point must be in the same space as corePosition_; a distance of exactly kHitRadius still
// hits.
bool MagicBonus::hit(CGPoint p) const {
    if (!body_ || !body_->parent()) return false;
    return ccPointDistance(p, corePosition_) <= kHitRadius;
}

// Parent and z order are read first, since removal clears the parent. The bursts go on the parent,
// not the body, so they outlive it.
void MagicBonus::remove(bool hit, bool classicMode) {
    CCNode* parent = body_ ? body_->parent() : nullptr;
    const int z = body_ ? body_->zOrder() : 0;
    addBurst(parent, "magicEffectAppearEff.plist", corePosition_, z);
    if (hit) {
        SoundManager::singleton()->effect("magicbonusclear.mp3", 1.3f);
        GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
        if (classicMode && save && name_ == save->selectedBonus()) {
            addBurst(parent, "StreetDropGold.plist", corePosition_, z);
            SoundManager::singleton()->effect("streetgolddrop.mp3");
        }
    } else {
        SoundManager::singleton()->effect("magicbonusclear.mp3", 0.7f);
    }
    if (body_) body_->removeFromParentAndCleanup(true);
}

// Kinds 4, 5 and 6 answer 0, as they do not make a chain ball magic.
int32_t MagicBonus::convertToEffect() const {
    switch (name_) {
    case 0: return 4;
    case 1: return 1;
    case 2: return 3;
    case 3: return 6;
    default: return 0;
    }
}
