/*
 * Drives a sprite that switches between four looks: a plain image, an additive image that cycles
 * through colours, a gun with rising waves, and two particle streams. setType stores the type and
 * builds the look; changeColorTo and setScaleY read that type later to decide whether a colour
 * applies and what a scale means. For the streams a scale changes particle speed, worked out from
 * the base speeds addStream saved.
 */
#include "play/Pointer.h"

#include <algorithm>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "director/CCDirector.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"
#include "play/BallColor.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCArray.h"
#include "support/CCFileUtils.h"

bool Pointer::initPointer() {
    if (!initWithArchName(this, hdFileName("pointer.png"), resourceArchivePath("image.ar"))) return false;
    // Bottom centre, so turning or stretching the sprite leaves its foot in place.
    setAnchorPoint(ccp(0.5f, 0));
    setType(0);
    return true;
}

void Pointer::showArchiveImage(const std::string& name) {
    removeAllChildrenWithCleanup(true);
    CCTexture2D* texture =
        addArchiveTextureName(CCTextureCache::sharedTextureCache(), hdFileName(name), resourceArchivePath("image.ar"));
    // The children are already gone by now; without a texture the sprite keeps its previous frame.
    if (!texture) return;
    const CGSize size = texture->contentSize();
    setDisplayFrame(CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, size.width, size.height)));
}

void Pointer::setType(int32_t t) {
    type_ = t;
    switch (t) {
    case 0:
        showArchiveImage("pointer.png");
        // A cycle left running would keep overwriting the colour that changeColorTo sets for this
        // type.
        stopActionByTag(kTagColorCycle);
        setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
        break;
    case 1: {
        showArchiveImage("xian.png");
        setBlendFunc({GL_SRC_ALPHA, GL_ONE});
        // Ends an earlier cycle first, so choosing type 1 twice does not leave two tints
        // competing.
        stopActionByTag(kTagColorCycle);
        std::vector<CCFiniteTimeAction*> tints;
        // Seven tints of 0.3 s each make one loop last 2.1 s.
        for (int c : {1, 4, 7, 3, 6, 5, 2}) {
            const ccColor3B rgb = ballColor3B(c);
            tints.push_back(CCTintTo::actionWithDuration(0.3f, rgb.r, rgb.g, rgb.b));
        }
        CCAction* cycle =
            CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actionWithArray(tints)));
        cycle->setTag(kTagColorCycle);
        runAction(cycle);
        break;
    }
    case 2:
        showBigGun();
        break;
    case 3:
        showLaser();
        break;
    default:
        break;  // stored, nothing else changes
    }
}

void Pointer::showBigGun() {
    removeAllChildrenWithCleanup(true);
    // Calls the base class because the override returns at once for type 2, which setType has
    // already stored.
    CCSprite::setScaleY(1.0f);
    if (CCSpriteFrame* base = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("bigGunBase.png"))
        setDisplayFrame(base);
    // Measured after the frame change, since the barrel and waves are placed relative to the image
    // now showing.
    const float w = contentSize().width, h = contentSize().height;
    if (CheatSprite* barrel = CheatSprite::spriteWithFile("bigGun.png")) {
        barrel->setPosition(ccp(w / 2, h / 2 + 27));
        barrel->setAnchorPoint(ccp(0.5f, 0));
        barrel->setScale(3.0f);
        barrel->setColor(ccc3(255, 52, 51));
        addChild(barrel);
    }
    const float rise = CCDirector::sharedDirector()->winSize().height / 1.5f;
    const CGPoint mouth = ccp(w / 2, h / 2 + 65);
    for (int k = 0; k < kWaveCount; ++k) {
        CCSprite* wave = CCSprite::spriteWithFile("bigGunWave.png");
        if (!wave) continue;
        wave->setFlipY(true);
        wave->setPosition(mouth);
        wave->setScale(0.5f);
        wave->setRotation(0);
        addChild(wave);
        // The k-th wave starts 0.3 × k s late, then rises and grows for ever.
        wave->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(0.3f * static_cast<float>(k)),
            CCCallBlockN::actionWithBlock([rise, mouth](CCNode* n) {
                // Each loop ends with a zero-length shrink to 0.1 and a jump back to the mouth, so
                // the first rise grows from 0.5 and later ones from 0.1.
                n->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(CCSequence::actions(
                    CCSpawn::actions(CCMoveBy::actionWithDuration(1.8f, ccp(0, rise)),
                                     CCScaleTo::actionWithDuration(1.8f, 6.0f)),
                    CCScaleTo::actionWithDuration(0, 0.1f), CCPlace::actionWithPosition(mouth)))));
            })));
    }
}

// Hands back the file's own speed through baseSpeed, which stays untouched when the file fails to
// load.
CCParticleSystem* Pointer::addStream(const std::string& file, int tag, float* baseSpeed) {
    auto* s = CCParticleSystem::particleWithFile<CCParticleSystemQuad>(file);
    if (!s) return nullptr;
    const float w = contentSize().width, h = contentSize().height;
    s->setAnchorPoint(ccp(0.5f, 0));
    s->setPosition(ccp(w / 2, 0));
    addChild(s, 1, tag);
    *baseSpeed = s->speed();
    // With a height of 300 and a file speed of 500 the stream starts at 900, while baseSpeed keeps
    // 500 for later scaling.
    s->setSpeed(std::max(*baseSpeed, 3 * h));
    s->setTotalParticles(s->totalParticles() * 3);
    return s;
}

void Pointer::showLaser() {
    // The base call resets the sprite's stretch; for type 3 the override would change stream
    // speeds instead.
    CCSprite::setScaleY(1.0f);
    addStream("jiguang 1-3.plist", kTagStream1, &lizi1Speed_);
    addStream("jiguang 1-4.plist", kTagStream2, &lizi2Speed_);
}

CCParticleSystem* Pointer::stream(int tag) const { return dynamic_cast<CCParticleSystem*>(getChildByTag(tag)); }

void Pointer::changeColorTo(const ccColor3B& color) {
    // Other types ignore the colour; in type 1 the running tint sets it.
    if (type_ == 0) setColor(color);
}

void Pointer::setScaleY(float s) {
    if (type_ == 2) return;
    if (type_ == 3) {
        // Speed never drops below 200: a base of 500 scaled by 0.1 gives 50, which is raised to
        // 200.
        if (CCParticleSystem* a = stream(kTagStream1)) a->setSpeed(std::max(200.0f, lizi1Speed_ * s));
        if (CCParticleSystem* b = stream(kTagStream2)) b->setSpeed(std::max(200.0f, lizi2Speed_ * s));
        return;
    }
    CCSprite::setScaleY(s);
}
