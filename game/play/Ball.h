// The sprites of a ball: `Ball` (the rolling ball of one of seven colours with everything that can show
// on it), `BallShadow`, `BallFog`, and `EffectiveParticle` (the same-colour-clear marks, idle while hidden).
//
//   Ball* b = Ball::ballWithColor(3);          // frame "3_0.png" of the loaded ball sheets
//   b->roll(40);                               // turns the roll frame: one frame per 3 degrees
//   b->addInBallMagicEffect(11);               // face "mb3.png" with the "im11_*" overlay animation
//   b->magicBallOutOfTime();                   // back to rolling
//   BallShadow* s = BallShadow::ballShadow();  s->updatePosition(b->position());
//
// The frames come from the sprite-frame cache (the ball sheets, loaded by the level scene), the roll frames
// through `Helper`. The balls-back flash observes "notification_stop_backward_animation"; a ball stops
// observing when the flash stops and when it is destroyed.
#pragma once

#include <cstdint>

#include "particles/CCParticleSystemQuad.h"
#include "sprites/CCSprite.h"

class CCAnimate;
class NSDictionary;

class EffectiveParticle : public CCParticleSystemQuad {
public:
    // A particle system from a particle description (nil when it cannot be built).
    static EffectiveParticle* particleWithDictionary(NSDictionary* dictionary);
    // Advances only while visible: a hidden mark costs nothing.
    void update(float dt) override;
};

class Ball : public CCSprite {
public:
    // Child tags.
    static constexpr int kTagEffectOverlay = 1056;
    static constexpr int kTagIceOverlay = 4588;
    static constexpr int kTagBadBallMark = 4888;
    static constexpr int kTagBackwardFlash = 11598;
    static constexpr int kTagHelpShadow = 11599;
    // Action tag of the delayed colour change.
    static constexpr int kTagChangeColorAction = 4577;

    static Ball* ballWithColor(int32_t color);

    Ball() = default;
    ~Ball() override;

    bool initWithColor(int32_t color);

    void highLight();
    void unhighLight();

    // Ignored while an effect face or the ice overlay shows.
    void setRotation(float degrees) override;
    // Ignored while an effect face, the ice overlay or the colour flicker shows.
    void roll(float degrees);

    void changeColorCore(int32_t color);
    void changeColor(int32_t color, float delay);

    void addIceSprite();
    void removeIceSprite();
    void addInBallMagicEffect(int32_t code);
    // Builds and keeps the effect's overlay animation (nil for codes without one).
    CCAnimate* createAnimate(int32_t code);
    void magicBallOutOfTime();
    void runXieEDonghua();
    void removeXieEDonghua();
    void setRotationForEatBallWithPoint1(CGPoint a, CGPoint b);
    void freshHelpShadow(bool show);
    void doBackwardAnimation();
    void stopBackwardAnimation();
    void doFastAnimation(float delay);
    void doObelVoiceBackHighlight();
    void sameColorClearSelectedEffect(bool selected);
    void refreshColorTo(int32_t color);
    void updateRefreshColor(float dt);
    bool touchMe(CGPoint p) const;

    CCAnimate* magicAnimationAction() const { return magicAnimationAction_; }
    void setMagicAnimationAction(CCAnimate* a);
    bool haveInBallMagicEffect() const { return haveInBallMagicEffect_; }

    // Read-only views for the play code and tests.
    float currentRotate() const { return currentRotate_; }
    int32_t currentFrame() const { return currentFrame_; }
    // The ball colour shown (1 to 7); `color()` is the sprite's tint.
    int32_t ballColor() const { return color_; }
    bool doingBackwardAnimation() const { return doingBackwardAnimation_; }
    bool refreshingColor() const { return refreshingColor_; }
    bool isEatBall() const { return isEatBall_; }
    CCSprite* light() const { return light_; }
    EffectiveParticle* sameColorClearParticle() const { return sameColorClearParticle_; }
    EffectiveParticle* sameColorClearParticle2() const { return sameColorClearParticle2_; }

private:
    void stopBackwardAnimationNotification(NSObject* notification);
    void endRefreshColor();
    void showFrameNamed(const std::string& name);
    void showFaceOrRollFrame();
    CCSprite* additiveFlash();
    void addOverlay(int32_t code, bool additive, float startScale, float endScale, bool shrink);

    float currentRotate_ = 0;
    int32_t currentFrame_ = 0;
    int32_t color_ = 1;
    bool haveInBallMagicEffect_ = false;
    Ref<CCAnimate> magicAnimationAction_;
    CCSprite* light_ = nullptr;                             // a child
    EffectiveParticle* sameColorClearParticle_ = nullptr;   // a child
    EffectiveParticle* sameColorClearParticle2_ = nullptr;  // a child
    bool doingBackwardAnimation_ = false;
    float refreshTimer_ = 0;
    bool refreshingColor_ = false;
    bool isEatBall_ = false;
    bool observing_ = false;
};

class BallShadow : public CCSprite {
public:
    static BallShadow* ballShadow();  // frame "shadow.png"
    static BallShadow* gunShadow();   // frame "touying.png"
    // Places the shadow 5 points from p, away from the window's top-left corner.
    void updatePosition(CGPoint p);
};

class BallFog : public CCSprite {
public:
    static BallFog* ballFog();  // the image file "im18_0.png"
    void updatePosition(CGPoint p) { setPosition(p); }
};
