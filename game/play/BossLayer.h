// The boss of a boss level. It stands beside the chain with a life bar; cleared balls of its colours fly
// to it and each takes one point of life. At fixed fractions of its life it charges and then attacks: the
// attack posts "notification_Boss_Angry" (the level controller reacts by the boss's kind). Its last point
// of life starts its death at once.
//
//   BossLayer* boss = BossLayer::layerWithPack(pack, level, map->bossPos());
//   controller->addChild(boss, GameLayer::kZTimeBossLayer);
//   boss->setObelPosition(map->obelPosition());   // the attacks' target
//   ...
//   if (boss->hitWithColor(color)) { ... the boss died ... }
//
// States: 1 normal, 2 hit, 3 charge, 4 attack, 5 dead. A hit leads to a state by the life it leaves
// (`getBossState`); charges and attacks are queued, a plain hit only while the boss stands in its normal
// or hit animation and may be replaced. Every frame `updateState` starts the first queued state once the
// current animation may be replaced, and drops every queued entry equal to it.
//
// Files: the animations "boss<kind>_<state>.json", the life-bar panel "bossXueTiao.json" (layers
// "boss_xuetiao_s.png", "#boss_tubiao<kind>.png", "#bossxiaochu_qiu<u>.png", "moshilan.png"), all read
// from the bundle's resource folder. Layers read where they stand: "#1_0.png" of the hit animation (where
// cleared balls land), "boss_maozi_s.png" of kind 2's attack (the shell's start), "#im24_0.png" of kind 5's
// attack (the cloud's place), "boss_wu1.png" to "boss_wu5.png" of kind 3's attack (the fog pieces). A missing file gives an animation without tracks: the boss still
// counts its life, queues its states and attacks on time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "anim/AeAnimation.h"
#include "effects/CCProgressTimer.h"
#include "nodes/CCLayer.h"
#include "support/NSObject.h"

class CCAnimation;
class CCSprite;

class BossLayer : public CCLayer {
public:
    enum : int32_t { kStateNormal = 1, kStateHit = 2, kStateCharge = 3, kStateAttack = 4, kStateDead = 5 };
    static constexpr int32_t kFreezeNumber = 8;      // balls one freeze attack freezes
    static constexpr float kChargeHold = 2.1f;       // a charge holds this long before it may be replaced
    static constexpr float kShellWait = 1.1f;        // a kind-2 attack fires its shell this long after it starts
    static constexpr float kShellFlight = 0.6f;      // and the shell flies this long to the shooter
    static constexpr float kShellLife = 0.7f;
    static constexpr int kTagLifeBar = 99;
    static constexpr int kTagComplete = 98;          // the action that lets the current animation be replaced
    static constexpr int32_t kFogPieces = 5;         // fog pieces of a kind-3 attack
    // Caps on the level definition's numbers: far above real levels, low enough that damaged data cannot
    // stall the set-up.
    static constexpr int32_t kMaxAngryTimes = 100;
    static constexpr int32_t kMaxColors = 7;

    static BossLayer* layerWithPack(int32_t pack, int32_t level, CGPoint bossPos);
    bool initBossWithPack(int32_t pack, int32_t level, CGPoint bossPos);
    ~BossLayer() override;

    // ---- hits and states ----
    // YES when this hit killed the boss; a colour outside the range, or a hit on a dead boss, does nothing.
    bool hitWithColor(int32_t color);
    bool isEffectColor(int32_t color) const { return color >= colorStart_ && color <= colorEnd_; }
    // The state a hit at the current life leads to: 5 below 1; over the thresholds in order, 4 at a
    // threshold and 3 one above it; else 2.
    int32_t getBossState() const;
    void addStateToArray(int32_t state) { stateArray_.push_back(state); }
    // Per frame: starts the first queued state when the current animation may be replaced.
    void updateState(float dt);
    // Posts "notification_Boss_Angry" (no object) unless the kind is 0 and life is left.
    virtual void angry();

    // ---- the fog attack (kind 3) ----
    // The attack animation's fog pieces: their window positions (always five; a piece the animation lacks
    // stands where cleared balls hit the boss) and the attack's length in seconds.
    struct FogPieces {
        std::vector<CGPoint> positions;
        float length = 0;
    };
    // Hides the attack animation's fog pieces from `count` on (all with 0) and gives the pieces; false
    // (nothing changed) when no attack animation plays.
    bool replaceFog(int32_t count, FogPieces* out);
    // The holder layer of the attack animation's fog piece i (1 to 5).
    static std::string fogPieceName(int32_t i);

    // ---- the animations ----
    virtual void playNormalAction();
    virtual void playBeAttackedAction();
    virtual void playXuliAction();
    virtual void playAttackAction();
    virtual void playDeadAction();
    // After the time: `isComplete_` YES, and with isSetNormal also `nextState_` 1.
    void setCompleteYes(float seconds, bool isSetNormal);
    std::string getBossJsonNameWithState(int32_t state) const;

    // ---- operations no state uses (the ice particle's place, the death burst, the shell's flight) ----
    // The window position of the first position of the layer "#lizi2|bd_b2", converted through the current
    // animation's node "boss2_body.png"; (0, 0) without that animation or node.
    CGPoint getIcePListPos() const;
    // A frame animation of the images "boss-back-2-2.png" to "boss-back-2-21.png", 0.05 s a frame (nil
    // when none of them exists).
    CCAnimation* playDeadDonghua() const;
    // The shell: a sprite of "boss-zd_0.png" at (200, 880), z 10 on the boss, cycling the images
    // "boss-zd_1.png" to "boss-zd_30.png" at 1/30 s a frame while it flies in 1 s along a Bezier curve (control
    // points (600, 700) and (300, 500)) to the shooter, where it is removed. Answers the sprite.
    CCSprite* playZhidanDonghua();
    static constexpr int kZShell = 10;

    // ---- set-up steps ----
    void setBossPos();
    void setBossPosAndhitBossPos();
    void initBossAngryArray();
    void initInterFace();

    // ---- accessors ----
    int32_t life() const { return life_; }
    int32_t totalLife() const { return totalLife_; }
    int32_t type() const { return type_; }
    int32_t freezeNumber() const { return freezeNumber_; }
    int32_t angrySpeed() const { return angrySpeed_; }
    int32_t pushForceScale() const { return pushForceScale_; }
    void setPushForceScale(int32_t k) { pushForceScale_ = k; }
    CGPoint hitBossPos() const { return hitBossPos_; }
    CGPoint cloudPos() const { return cloudPos_; }
    CGPoint obelPosition() const { return obelPosition_; }
    void setObelPosition(CGPoint p) { obelPosition_ = p; }
    CGPoint bossPosition() const { return bossPos_; }
    int32_t state() const { return state_; }
    int32_t nextState() const { return nextState_; }
    bool isComplete() const { return isComplete_; }
    const std::vector<int32_t>& angerThresholds() const { return bossAngryArray_; }
    const std::vector<int32_t>& queuedStates() const { return stateArray_; }
    // The life bar's fill in percent (100 when the panel could not be made).
    float lifeBarPercent() const;
    AeAnimation* currentAnimation() const { return currentAE_; }
    AeAnimation* lifeBarPanel() const { return bossXuetiaoAe_; }

private:
    // Replaces the current animation with the state's, played without removal at the boss's place.
    AeAnimation* startAnimation(int32_t state);
    // A layer's first position in window coordinates, through the animation's layer.
    CGPoint windowPositionOf(AeAnimation* animation, const std::string& layerName) const;
    void fireShell();

    int32_t type_ = 0;
    int32_t life_ = 0;
    int32_t totalLife_ = 0;
    int32_t freezeNumber_ = kFreezeNumber;
    int32_t colorStart_ = 0, colorEnd_ = -1;
    int32_t angryTimes_ = 0;
    int32_t angrySpeed_ = 0;
    std::vector<int32_t> bossAngryArray_;
    CGPoint obelPosition_;
    CGPoint hitBossPos_;
    CGPoint bossPos_;
    Ref<AeAnimation> currentAE_;
    int32_t nextState_ = 0;
    int32_t state_ = 0;
    std::vector<int32_t> stateArray_;
    bool isComplete_ = false;
    Ref<CCProgressTimer> xueTiao_;  // also a node of the life-bar panel
    int32_t pushForceScale_ = 1;
    CGPoint cloudPos_;
    Ref<AeAnimation> bossXuetiaoAe_;
};
