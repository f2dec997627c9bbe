// The fire cannon's charge bar. Every removal of two or more balls adds one charge; a full bar posts
// "notification_Erupt_Start" (the level controller turns the gun into the fire cannon), puts the cannon
// base (tag 1685, z 2) on the level controller and bursts a particle at the last bullet position. The
// eruption allows totalEruptTimes() fire shots (3, or 4 with the extra-charge start prop) and then ends
// with the bar back at 0. Unless the only-up start prop was chosen, a partial charge drains 0.1 a second.
//
//   EruptLayer* e = EruptLayer::layerWithPack(pack, level, map->basePos());   // z 0 on the controller
//   e->addOneValue();  e->setBulletPosition(p);      // the removal step
//   if (e->addEruptTimes()) …                        // a fire shot: YES when the shots are used up
//   e->eruptOver();                                  // after a removal or a lost bullet: ends a used-up run
//
// A need of 0 (also a level missing from the definitions) is full at once and erupts at the first frame;
// its bar shows 100 %.
#pragma once

#include <cstdint>

#include "effects/CCProgressTimer.h"
#include "nodes/CCLayer.h"
#include "sprites/CCSprite.h"

class EruptLayer : public CCLayer {
public:
    static constexpr int kTagCannonBase = 1685;
    static constexpr int kZCannonBase = 2;
    static constexpr int kZEruptParticle = 99;
    // Charge lost each second while the bar is partly full.
    static constexpr float kDrainPerSecond = 0.1f;

    static EruptLayer* layerWithPack(int32_t pack, int32_t level, CGPoint pos);
    bool initWithPack(int32_t pack, int32_t level, CGPoint pos);

    // A frame: the eruption start when full, the drain when partly full, the bar.
    void updateJindutiao(float dt);
    // Charge + 1.
    void addOneValue();
    // Counts one fire shot; true when the eruption's shots are used up.
    bool addEruptTimes();
    // Ends the eruption once its shots are used up: shots 0, charge 0, base removed.
    void eruptOver();
    // Uses up the remaining shots and ends the eruption.
    void makeItEruptOver();

    bool isEruptIng() const { return isEruptIng_; }
    CGPoint bulletPosition() const { return bulletPosition_; }
    void setBulletPosition(CGPoint p) { bulletPosition_ = p; }
    CGPoint spritePosition() const { return spritePosition_; }
    float value() const { return value_; }
    float eruptiveValue() const { return eruptiveValue_; }
    bool isOnlyUp() const { return isOnlyUp_; }
    int32_t eruptTimes() const { return eruptTimes_; }
    int32_t totalEruptTimes() const { return totalEruptTimes_; }
    // The bar's percentage: charge ÷ need, 100 without a need.
    float barPercentage() const;
    CCProgressTimer* jindutiao() const { return jindutiao_; }

private:
    void showBar();
    // The node the cannon base and the particle go on: the level controller (this layer's parent).
    CCNode* host();

    CGPoint spritePosition_ = CGPointZero;
    CGPoint bulletPosition_ = CGPointZero;
    float value_ = 0;
    float eruptiveValue_ = 0;
    bool isOnlyUp_ = false;
    int32_t eruptTimes_ = 0;
    int32_t totalEruptTimes_ = 3;
    bool isEruptIng_ = false;
    Ref<CCProgressTimer> jindutiao_;
    Ref<CCSprite> top_;
};
