/*
 * Draws a ball and everything that can show on it: the rolling picture, effect faces with
 * overlays, ice, glows, flashes and a colour flicker. Rolling adds up an angle and picks a frame
 * from it, while effects swap the ball's own frame and add tagged children that are later removed
 * by tag. haveInBallMagicEffect_ is the shared switch: while it is set, roll and setRotation do
 * nothing, so the stored roll frame survives and can be shown again afterwards. Timed changes run
 * as actions on the ball or its children, and the flicker also uses a scheduled update. The shadow
 * and fog are separate sprites that are moved by their own updatePosition.
 */
#include "play/Ball.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "ui/CheatSprite.h"
#include "app/Helper.h"
#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"
#include "platform/GL.h"
#include "render/CCTextureCache.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSNotificationCenter.h"
#include "support/ccRandom.h"

namespace {
const char* const kStopBackwardAnimation = "notification_stop_backward_animation";

constexpr ccBlendFunc kAdditive{GL_SRC_ALPHA, GL_ONE};

CCSpriteFrame* frameNamed(const std::string& name) {
    return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
}

std::string ballFormat(const char* pattern, int a) {
    // The result is cut off at 63 characters, which is ample for the short frame names built here.
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}

std::string ballFormat(const char* pattern, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

// Uses the parent's size at the time of the call, so the parent must already have its picture; a
// later change of size does not move the child.
void centre(CCNode* child, const CCNode* parent) {
    const CGSize s = parent->contentSize();
    child->setPosition(CGPointMake(s.width / 2, s.height / 2));
}

// A glow over the ball: added light, drawn with the other balls' glows after the run of balls (see
// CCNode::setDrawPutOff), so the balls of a chain stay one batch.
void makeGlow(CCSprite* sprite) {
    sprite->setBlendFunc(kAdditive);
    sprite->setDrawPutOff(true);
}
}  // namespace

// --- EffectiveParticle ---------------------------------------------------------------------------------

EffectiveParticle* EffectiveParticle::particleWithDictionary(NSDictionary* dictionary) {
    if (!dictionary) return nullptr;
    return obelCreate<EffectiveParticle>([&](EffectiveParticle* p) { return p->initWithDictionary(dictionary); });
}

void EffectiveParticle::update(float dt) {
    if (isVisible()) CCParticleSystemQuad::update(dt);
}

// --- Ball ----------------------------------------------------------------------------------------------------

Ball* Ball::ballWithColor(int32_t color) {
    return obelCreate<Ball>([&](Ball* b) { return b->initWithColor(color); });
}

Ball::~Ball() {
    // Without this the notification centre would go on holding a pointer to a destroyed ball.
    if (observing_) NSNotificationCenter::defaultCenter()->removeObserver(this);
    magicAnimationAction_ = nullptr;
}

bool Ball::initWithColor(int32_t color) {
    CCSpriteFrame* frame = frameNamed(ballFormat("%d_0.png", color));
    // A missing frame does not fail the creation: the ball is then built with no texture and an
    // empty rectangle.
    if (!(frame ? initWithSpriteFrame(frame) : initWithTexture(nullptr, CGRectZero))) return false;
    color_ = color;
    currentRotate_ = 0;
    currentFrame_ = 0;
    haveInBallMagicEffect_ = doingBackwardAnimation_ = refreshingColor_ = isEatBall_ = false;

    light_ = CheatSprite::spriteWithFile("ballHighLight.png");
    if (light_) {
        centre(light_, this);
        makeGlow(light_);
        // The highlight and both clear marks are created once and kept as hidden children, so
        // selecting a ball later only flips their visibility.
        light_->setVisible(false);
        addChild(light_);
    }
    Helper* helper = Helper::singleton();
    sameColorClearParticle_ = EffectiveParticle::particleWithDictionary(helper->sameColorClearEffect1());
    sameColorClearParticle2_ = EffectiveParticle::particleWithDictionary(helper->sameColorClearEffect2());
    if (sameColorClearParticle_) {
        centre(sameColorClearParticle_, this);
        sameColorClearParticle_->setVisible(false);
        addChild(sameColorClearParticle_);
    }
    if (sameColorClearParticle2_) {
        centre(sameColorClearParticle2_, this);
        sameColorClearParticle2_->setVisible(false);
        // The negative order draws this mark behind the ball, while the first one is drawn in
        // front.
        addChild(sameColorClearParticle2_, -1);
    }
    return true;
}

void Ball::highLight() {
    if (light_) light_->setVisible(true);
}

void Ball::unhighLight() {
    if (light_) light_->setVisible(false);
}

void Ball::setRotation(float degrees) {
    if (haveInBallMagicEffect_) return;
    CCSprite::setRotation(degrees);
}

void Ball::roll(float degrees) {
    // A NaN or infinite turn must be dropped here, because once added to currentRotate_ it would
    // spoil every later roll.
    if (haveInBallMagicEffect_ || refreshingColor_ || !std::isfinite(degrees)) return;
    // Keeps the angle in 0 to 360, with 360 excluded. From 350, a roll of 40 gives 390, then 30
    // and frame 10; from 0, a roll of -10 gives 350 and frame 116.
    float r = std::fmod(currentRotate_ + degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (!(r < 360.0f)) r = 0;  // -tiny + 360 rounds to 360
    currentRotate_ = r;
    int32_t frame = static_cast<int32_t>(r / 3.0f);
    if (frame >= Helper::kFramesPerColor) frame = 0;
    // The angle has already been stored, so small turns add up even when the picture stays: three
    // rolls of 1 degree from 0 move on to frame 1.
    if (frame == currentFrame_) return;
    currentFrame_ = frame;
    if (CCSpriteFrame* f = Helper::singleton()->frame(color_, frame)) setDisplayFrame(f);
}

void Ball::showFrameNamed(const std::string& name) {
    if (CCSpriteFrame* f = frameNamed(name)) setDisplayFrame(f);
}

void Ball::showFaceOrRollFrame() {
    // Under an effect the colour is shown by the still "mb" face; otherwise by the roll frame at
    // the angle last reached.
    if (haveInBallMagicEffect_) showFrameNamed(ballFormat("mb%d.png", color_));
    else showFrameNamed(Helper::singleton()->frameName(color_, currentFrame_));
}

void Ball::changeColorCore(int32_t color) {
    color_ = color;
    showFaceOrRollFrame();
}

void Ball::changeColor(int32_t color, float delay) {
    // The block holds a plain pointer to the ball, which is sound because the action runs on that
    // same ball. The old colour stays in force until the delay ends.
    CCAction* a = runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                                CCCallBlock::actionWithBlock([this, color] { changeColorCore(color); })));
    if (a) a->setTag(kTagChangeColorAction);
}

// The ice shell is a frame of the balls' sheets, on their shared texture like the faces and overlays: a frozen
// ball stays in its chain's batch (a picture of its own cut that batch twice for every frozen ball).
void Ball::addIceSprite() {
    // Ice shares the flag with the magic effects, which is what stops a frozen ball from rolling
    // or turning. Its picture stays as it was under the shell.
    haveInBallMagicEffect_ = true;
    if (CCSprite* ice = CCSprite::spriteWithSpriteFrameName("im16_0.png")) {
        centre(ice, this);
        addChild(ice, 1, kTagIceOverlay);
    }
}

void Ball::removeIceSprite() {
    haveInBallMagicEffect_ = false;
    removeChildByTag(kTagIceOverlay, true);
}

void Ball::addOverlay(int32_t code, bool additive, float startScale, float endScale, bool shrink) {
    CCSprite* overlay = CCSprite::spriteWithSpriteFrameName(ballFormat("im%d_0.png", code));
    if (!overlay) return;
    centre(overlay, this);
    if (additive) makeGlow(overlay);
    overlay->setScale(startScale);
    // endScale matters only when shrink is set; otherwise the overlay keeps startScale.
    if (shrink) overlay->runAction(CCScaleTo::actionWithDuration(0.5f, endScale));
    addChild(overlay, 0, kTagEffectOverlay);
    if (CCAnimate* animate = createAnimate(code)) {
        // The animation starts only after the delay, so the block keeps its own reference.
        // magicAnimationAction_ alone would not do, as another createAnimate call can replace it
        // in the meantime.
        Ref<CCAnimate> kept = animate;
        // The wait of 0.6 seconds outlasts the 0.5 second shrink. The endless repeat is started
        // from a block because it never finishes and so cannot be a step of a sequence.
        overlay->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(0.6f),
            CCCallBlockN::actionWithBlock([kept](CCNode* n) { n->runAction(CCRepeatForever::actionWithAction(kept)); })));
    }
}

void Ball::addInBallMagicEffect(int32_t code) {
    // This has to come before the flag is set, since setRotation returns early once it is. It puts
    // the new face and its overlay upright.
    setRotation(0);  // ignored when an effect already shows
    // Covers 0 to 12, 21 to 23 and 25 to 47. Codes in that range without an animation, such as 7,
    // get a still overlay that only shrinks into place.
    if ((code >= 0 && code <= 47) && code != 24 && !(code >= 13 && code <= 20)) {
        haveInBallMagicEffect_ = true;
        showFrameNamed(ballFormat("mb%d.png", color_));
        addOverlay(code, true, 2.0f, 1.0f, true);
    } else if (code == 24) {
        haveInBallMagicEffect_ = true;
        showFrameNamed(ballFormat("mb%d.png", color_));
        addOverlay(code, true, 0.75f, 0.75f, false);
    } else if (code >= 13 && code <= 20) {
        haveInBallMagicEffect_ = true;
        showFrameNamed(ballFormat("mb%d.png", color_));
        addOverlay(code, true, 1.0f, 1.0f, false);
        runXieEDonghua();
    } else if (code == 48) {
        haveInBallMagicEffect_ = true;
        showFrameNamed(ballFormat("mb%d.png", color_));
        // Unlike the overlays from addOverlay, this one has normal blending and no frame
        // animation.
        if (CCSprite* overlay = CCSprite::spriteWithSpriteFrameName("im48_0.png")) {
            centre(overlay, this);
            overlay->setScale(2.0f);
            overlay->runAction(CCScaleTo::actionWithDuration(0.5f, 1.0f));
            addChild(overlay, 0, kTagEffectOverlay);
        }
    } else if (code == 50) {
        haveInBallMagicEffect_ = true;
        showFrameNamed(ballFormat("mb%d.png", color_));
    } else if (code == 51) {
        haveInBallMagicEffect_ = true;
        // This face does not depend on the ball's colour.
        showFrameNamed("rainbow.png");
    } else if (code == 52 || code == 54) {
        haveInBallMagicEffect_ = true;
        if (CCTexture2D* t = CCTextureCache::sharedTextureCache()->addImage("im22_0.png")) {
            const CGSize s = t->contentSize();
            // This picture comes from the texture cache as a whole image, not from a sheet, so a
            // frame covering the full texture is made for it.
            setDisplayFrame(CCSpriteFrame::frameWithTexture(t, CGRectMake(0, 0, s.width, s.height)));
        }
    } else if (code == 53) {
        haveInBallMagicEffect_ = true;
        showFrameNamed("im23_1.png");
        // Lets setRotationForEatBallWithPoint1 turn the ball, which it refuses to do for other
        // balls.
        isEatBall_ = true;
        // The animation is not run here; it is only stored, for callers to fetch through
        // magicAnimationAction().
        createAnimate(53);
    }
}

CCAnimate* Ball::createAnimate(int32_t code) {
    // Frame numbers in play order, and which entry (if any) is held 50 units.
    std::vector<int> order;
    int held = -1;
    auto pingPong = [&](int last) {
        for (int i = 0; i <= last; ++i) order.push_back(i);
        for (int i = last; i >= 0; --i) order.push_back(i);
        // The long hold falls on the last entry. pingPong(8) plays 0 to 8 and then 8 to 0, which
        // is 18 entries, and holds entry 17, the final frame 0.
        held = static_cast<int>(order.size()) - 1;
    };
    auto forward = [&](int last) {
        for (int i = 0; i <= last; ++i) order.push_back(i);
        // A forward run rests on its first frame instead, before the others play.
        held = 0;
    };
    switch (code) {
        case 1: case 5: case 10: case 11: pingPong(9); break;
        case 4: pingPong(11); break;
        case 9: pingPong(10); break;
        case 13: case 15: case 20: case 24: pingPong(8); break;
        case 2: forward(9); break;
        case 3: case 6: forward(10); break;
        case 53: order = {0, 1, 0}; held = 2; break;
        default: break;
    }
    // Code 53 has no pictures under its own number and borrows the "im23" ones.
    const int named = code == 53 ? 23 : code;
    std::vector<CCAnimationFrame*> frames;
    for (std::size_t i = 0; i < order.size(); ++i) {
        CCSpriteFrame* f = frameNamed(ballFormat("im%d_%d.png", named, order[i]));
        if (!f) continue;  // art without that frame: the animation runs without it
        CCAnimationFrame* af = obelCreate<CCAnimationFrame>([&](CCAnimationFrame* a) {
            // i counts places in the play order, so a skipped frame does not shift the hold to
            // another picture. A unit is 0.05 seconds, so the held frame lasts 2.5 seconds; with
            // all its art, pingPong(9) takes 19 x 0.05 + 2.5 = 3.45 seconds.
            return a->initWithSpriteFrame(f, static_cast<int>(i) == held ? 50.0f : 1.0f, nullptr);
        });
        if (af) frames.push_back(af);
    }
    CCAnimate* animate = nullptr;
    if (!frames.empty()) {
        if (CCAnimation* animation = CCAnimation::animationWithAnimationFrames(frames, 0.05f, 1))
            animate = CCAnimate::actionWithAnimation(animation);
    }
    // Stored even when null, so a code without an animation also clears the one kept from an
    // earlier effect.
    setMagicAnimationAction(animate);
    return animate;
}

void Ball::setMagicAnimationAction(CCAnimate* a) { magicAnimationAction_ = a; }

void Ball::magicBallOutOfTime() {
    if (!haveInBallMagicEffect_) return;
    removeXieEDonghua();
    haveInBallMagicEffect_ = false;
    removeChildByTag(kTagEffectOverlay, true);
    // currentFrame_ did not change while the effect blocked rolling, so the ball resumes at the
    // angle where it stopped, in its present colour.
    showFrameNamed(Helper::singleton()->frameName(color_, currentFrame_));
}

void Ball::runXieEDonghua() {
    CCSprite* mark = CCSprite::spriteWithFile("xe.png");
    if (!mark) return;
    centre(mark, this);
    addChild(mark, 1, kTagBadBallMark);
    // Each pass turns 359 degrees in 0.15 seconds, so the next one starts one degree further on.
    mark->runAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(0.15f, -359.0f)));
}

void Ball::removeXieEDonghua() { removeChildByTag(kTagBadBallMark, true); }

void Ball::setRotationForEatBallWithPoint1(CGPoint a, CGPoint b) {
    // Equal points have no direction and would make the division by d below 0 / 0.
    if ((a.x == b.x && a.y == b.y) || !isEatBall_) return;
    const float d = ccPointDistance(a, b);
    // Rounding can push the ratio just past 1 or -1, where acos gives NaN, hence the clamp. acos
    // covers only 0 to 180, so the sign comes from the heights: a (0, 10) with b (0, 0) gives 90,
    // then -90, while a (0, 0) with b (10, 0) gives 180.
    float degrees = std::acos(std::clamp((a.x - b.x) / d, -1.0f, 1.0f)) * 180.0f / 3.14159265358979f;
    if (a.y > b.y) degrees = -degrees;
    // Calls the base class directly, because Ball::setRotation ignores the turn while the effect
    // flag is set, as it is for this kind of ball.
    CCSprite::setRotation(degrees);
}

void Ball::freshHelpShadow(bool show) {
    // Removing first means that repeated calls with true never stack several shades.
    removeChildByTag(kTagHelpShadow, true);
    if (!show) return;
    CCSprite* shade = CCSprite::spriteWithSpriteFrameName("freshShadow.png");
    if (!shade) return;
    shade->setOpacity(120);
    centre(shade, this);
    addChild(shade, 0, kTagHelpShadow);
}

// Returns a flash that has no parent yet, so the caller must add it. It starts fully transparent
// so that the fade-in begins from nothing.
CCSprite* Ball::additiveFlash() {
    CCSprite* flash = CheatSprite::spriteWithFile("ballHighLight2.png");
    if (!flash) return nullptr;
    centre(flash, this);
    flash->setOpacity(0);
    makeGlow(flash);
    return flash;
}

void Ball::doBackwardAnimation() {
    // A second call would otherwise add another flash under the same tag and register the ball as
    // an observer twice.
    if (doingBackwardAnimation_) return;
    doingBackwardAnimation_ = true;
    if (CCSprite* flash = additiveFlash()) {
        addChild(flash, 0, kTagBackwardFlash);
        // One cycle takes 2.2 seconds: a blink of 0.2 and a pause of 2. It has no end of its own
        // and lasts until stopBackwardAnimation removes the flash.
        flash->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
            CCSequence::actions(CCFadeIn::actionWithDuration(0.1f), CCFadeOut::actionWithDuration(0.1f),
                                CCDelayTime::actionWithDuration(2.0f)))));
    }
    // The observer is not tied to a sender, so one posting of this name stops the flash on every
    // ball that is showing it.
    NSNotificationCenter::defaultCenter()->addObserver(
        this, notification_selector(Ball::stopBackwardAnimationNotification), kStopBackwardAnimation, nullptr);
    observing_ = true;
}

void Ball::stopBackwardAnimationNotification(NSObject*) { stopBackwardAnimation(); }

void Ball::stopBackwardAnimation() {
    doingBackwardAnimation_ = false;
    removeChildByTag(kTagBackwardFlash, true);
    if (observing_) NSNotificationCenter::defaultCenter()->removeObserver(this, kStopBackwardAnimation, nullptr);
    observing_ = false;
}

void Ball::doFastAnimation(float delay) {
    CCSprite* flash = additiveFlash();
    if (!flash) return;
    addChild(flash);
    // The flash removes itself when the sequence ends, 0.6 seconds after the delay. It has no tag,
    // so flashes from several calls can overlap.
    flash->runActionAndRemoveFromParent(static_cast<CCFiniteTimeAction*>(
        CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCFadeIn::actionWithDuration(0.1f),
                            CCFadeOut::actionWithDuration(0.5f))));
}

void Ball::doObelVoiceBackHighlight() {
    CCSprite* flash = additiveFlash();
    if (!flash) return;
    addChild(flash);
    flash->runActionAndRemoveFromParent(static_cast<CCFiniteTimeAction*>(
        CCSequence::actions(CCFadeIn::actionWithDuration(0.2f), CCFadeOut::actionWithDuration(0.7f))));
}

void Ball::sameColorClearSelectedEffect(bool selected) {
    if (!sameColorClearParticle_) return;
    // The first mark's visibility serves as the stored selection state, and the second mark simply
    // follows it.
    const bool shown = sameColorClearParticle_->isVisible();
    if (selected == shown) return;
    sameColorClearParticle_->setVisible(selected);
    if (sameColorClearParticle2_) sameColorClearParticle2_->setVisible(selected);
}

void Ball::refreshColorTo(int32_t color) {
    // While a flicker runs, a further request is dropped together with its colour; the first one
    // wins.
    if (refreshingColor_) return;
    refreshTimer_ = 1.0f;
    refreshingColor_ = true;
    schedule(schedule_selector(Ball::updateRefreshColor));
    // The flicker ends with the colour change, so a last flicker frame in the same tick cannot hide
    // the new colour.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(1.0f), CCCallBlock::actionWithBlock([this, color] {
                                      endRefreshColor();
                                      changeColorCore(color);
                                  })));
}

void Ball::updateRefreshColor(float dt) {
    refreshTimer_ -= dt;
    if (refreshTimer_ > 0) {
        // Picks one of the seven colours, 1 to 7, for the picture only. color_ keeps the old
        // colour until the delayed block sets the new one.
        showFrameNamed(ballFormat("%d_0.png", static_cast<int>(ccRandom() % 7) + 1));
        return;
    }
    endRefreshColor();
}

void Ball::endRefreshColor() {
    // Both the timer and the delayed block end the flicker, in either order; whichever comes
    // second returns here.
    if (!refreshingColor_) return;
    refreshTimer_ = 0;
    refreshingColor_ = false;
    unschedule(schedule_selector(Ball::updateRefreshColor));
}

bool Ball::touchMe(CGPoint p) const {
    const CGSize s = contentSize();
    const CGPoint c = position();
    // p must be in the coordinates of the ball's parent, like position(). The test uses the whole
    // square picture, without scale or rotation: a 40 by 40 ball at (100, 100) takes touches from
    // 80 to 120 on both axes.
    return CGRectContainsPoint(CGRectMake(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height), p);
}

// --- BallShadow, BallFog -----------------------------------------------------------------------------------

BallShadow* BallShadow::ballShadow() { return CCSprite::spriteWithSpriteFrameName<BallShadow>("shadow.png"); }

BallShadow* BallShadow::gunShadow() { return CCSprite::spriteWithSpriteFrameName<BallShadow>("touying.png"); }

void BallShadow::updatePosition(CGPoint p) {
    // The y axis points up, so the top-left corner is (0, height). With a height of 320 and p at
    // (30, 280), away is (30, -40) with length 50; scaled to 5 that is (3, -4), which puts the
    // shadow at (33, 276).
    const CGPoint away = ccpSub(p, CGPointMake(0, CCDirector::sharedDirector()->winSize().height));
    const float length = ccVectorLength(away);
    if (!(length > 0)) {
        setPosition(p);  // at the corner itself there is no direction
        return;
    }
    setPosition(ccpAdd(p, ccpMult(away, 5.0f / length)));
}

// Made from an image file, so unlike the two shadows it does not need its frame in the
// sprite-frame cache.
BallFog* BallFog::ballFog() { return CCSprite::spriteWithFile<BallFog>("im18_0.png"); }
