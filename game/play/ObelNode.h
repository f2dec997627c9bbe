// One ball: a node of a chain (`NodeContainer`) that knows its colour, its magic effect, its sprites and
// where it stands on its path. Positions are integers in tenths of a path point (`postionIndexSmall`);
// `postionIndex` is that divided by 10, and `realIndex` is where the ball is drawn: `postionIndex` plus the
// spacing corrections collected so far, so neighbours look exactly one ball (26 points) apart.
//
//   ObelNode* n = ObelNode::nodeWithColor(3, 3);
//   chain->insertNodeToTail(n);  n->setParentPath(chain);
//   n->updatePositionIndex(50, true, nullptr);  // 5 path points forward; 1 at the end of the path
//   n->deUpdatePositionIndex(50, true, nullptr);  // back; 3 at the start of the path
//
// Chain order: `previous` is the ball ahead (nearer the end hole), `next` the ball behind. The sprites
// (`body`, `bodyShadow`, `bodyFog`) are owned by the level controller; the node only moves them.
#pragma once

#include <cstdint>
#include <string>

#include "play/DoublyLinkedList.h"
#include "play/SavedNumbers.h"
#include "support/ccTypes.h"

class Ball;
class BallFog;
class BallShadow;
class CCNode;
class NodeContainer;

// Path points one ball takes, in tenths.
constexpr int32_t kBallSmallIndexSize = 1300;

class ObelNode : public DoublyLinkedListNode {
public:
    // Archived positions are clamped to this many path points (a path holds at most 100000 samples).
    static constexpr int32_t kMaxArchivedPathIndex = savedNumbers::kMaxPathIndex;

    static ObelNode* nodeWithColor(int32_t color, int32_t color2);

    ObelNode() = default;
    ~ObelNode() override;

    bool initWithColor(int32_t color, int32_t color2);
    bool initWithCoder(NSCoder* coder) override;
    void encodeWithCoder(NSCoder* coder) override;

    // Identities: a per-level counter. A new level starts it again; a restored ball moves it above its id.
    static void resetUniqueIDs();

    // Neighbour tests.
    int32_t smallIndexDistance(const ObelNode* other) const;
    bool closeNear(const ObelNode* other) const;
    static bool canClear(const ObelNode* a, const ObelNode* b);

    // Freezing and fog.
    void setBallFreeze();
    void unFreezeBallOneTimes();
    bool isCanBeRemove() const { return !isFreeze_; }
    void addFog(BallFog* fog);
    void removeFog();

    // Magic effects.
    static bool isBadMagicEffect(int32_t code) { return code >= 13 && code <= 20; }
    void addBadMagicEffect(int32_t code);
    void addInBallMagicEffect(int32_t code);
    void magicBallOutOfTime();
    bool iSballMagicCanReplace() const { return magicEffect_ >= 50 && magicEffect_ <= 54; }
    bool isBallMagicBuy() const { return magicEffect_ == 53 || magicEffect_ == 54; }
    bool isPointerEff() const { return magicEffect_ == 6 || magicEffect_ == 9; }
    bool isBadMagicInBall() const { return isBadMagicEffect(magicEffect_); }

    // Movement, amounts in tenths of a path point.
    int32_t updatePositionIndex(int32_t amount, bool fix, ObelNode* insertingBullet);
    int32_t updateWinBossPositionIndex(int32_t amount, bool fix, ObelNode* insertingBullet);
    int32_t deUpdatePositionIndex(int32_t amount, bool fix, ObelNode* insertingBullet);
    void fastMoveDeUpdatePositionIndex(int32_t amount, bool fix, ObelNode* insertingBullet);
    void eatBallMoveToNextNode(ObelNode* other);
    int32_t findBestFix(bool behind, ObelNode* other) const;
    void changePositionIndex(int32_t index) { postionIndex_ = index; }

    // Neighbours as balls (the sentinels are ObelNodes too).
    ObelNode* nextNode() const;
    ObelNode* previousNode() const;

    int32_t color() const { return color_; }
    void setColor(int32_t c) { color_ = c; }
    int32_t color2() const { return color2_; }
    void setColor2(int32_t c) { color2_ = c; }
    int32_t magicEffect() const { return magicEffect_; }
    void setMagicEffect(int32_t e) { magicEffect_ = e; }
    float magicEffectTimer() const { return magicEffectTimer_; }
    void setMagicEffectTimer(float t) { magicEffectTimer_ = t; }
    float changeColorTimer() const { return changeColorTimer_; }
    void setChangeColorTimer(float t) { changeColorTimer_ = t; }
    Ball* body() const { return body_; }
    void setBody(Ball* b) { body_ = b; }
    BallShadow* bodyShadow() const { return bodyShadow_; }
    void setBodyShadow(BallShadow* s) { bodyShadow_ = s; }
    BallFog* bodyFog() const { return bodyFog_; }
    void setBodyFog(BallFog* f) { bodyFog_ = f; }
    NodeContainer* parentPath() const { return parentPath_; }
    void setParentPath(NodeContainer* c) { parentPath_ = c; }
    int32_t magicTag() const { return magicTag_; }
    void setMagicTag(int32_t t) { magicTag_ = t; }
    int32_t postionIndexSmall() const { return postionIndexSmall_; }
    void setPostionIndexSmall(int32_t i) { postionIndexSmall_ = i; }
    int32_t postionIndex() const { return postionIndex_; }
    int32_t realIndex() const { return realIndex_; }
    void setRealIndex(int32_t i) { realIndex_ = i; }
    float distancePrevious() const { return distancePrevious_; }
    void setDistancePrevious(float d) { distancePrevious_ = d; }
    float distanceNext() const { return distanceNext_; }
    void setDistanceNext(float d) { distanceNext_ = d; }
    CGPoint bulletSpeed() const { return bulletSpeed_; }
    void setBulletSpeed(CGPoint v) { bulletSpeed_ = v; }
    int32_t insertActionTimeLeft() const { return insertActionTimeLeft_; }
    void setInsertActionTimeLeft(int32_t t) { insertActionTimeLeft_ = t; }
    CGPoint processingBulletStartPosition() const { return processingBulletStartPosition_; }
    void setProcessingBulletStartPosition(CGPoint p) { processingBulletStartPosition_ = p; }
    float processingBulletStartAngle() const { return processingBulletStartAngle_; }
    void setProcessingBulletStartAngle(float a) { processingBulletStartAngle_ = a; }
    CGPoint lastLinePosition() const { return lastLinePosition_; }
    void setLastLinePosition(CGPoint p) { lastLinePosition_ = p; }
    int32_t align() const { return align_; }
    void setAlign(int32_t a) { align_ = a; }
    bool haveRemoveFromPath() const { return haveRemoveFromPath_; }
    void setHaveRemoveFromPath(bool b) { haveRemoveFromPath_ = b; }
    bool inGameOverHole() const { return inGameOverHole_; }
    void setInGameOverHole(bool b) { inGameOverHole_ = b; }
    int32_t uniqueID() const { return uniqueID_; }
    bool isFreeze() const { return isFreeze_; }
    int32_t unFreezeNeedTimes() const { return unFreezeNeedTimes_; }
    bool isHaveFog() const { return isHaveFog_; }

    // "[%p %d]": identity and magic tag.
    std::string description() const override;

    // Keeps the indices on a path of `length` samples (a restored ball may carry any numbers).
    void clampToPath(int32_t length);

private:
    int32_t forwardStep(int32_t amount, bool fix, ObelNode* insertingBullet, int32_t end, int32_t atEnd);
    // Steps 6 to 9 of a move: the sprites follow the path point at `realIndex`, rolling by `rollSign`.
    void placeSprites(ObelNode* insertingBullet, float rollSign);
    void applyTunnelOrder();
    int32_t pathLength() const;
    float overlayMax() const;
    CGPoint pointAt(int32_t index) const;

    int32_t color_ = 0;
    int32_t color2_ = 0;
    bool isFreeze_ = false;
    int32_t unFreezeNeedTimes_ = 0;
    int32_t magicEffect_ = 0;
    float magicEffectTimer_ = 0;
    float changeColorTimer_ = 0;
    Ball* body_ = nullptr;
    BallShadow* bodyShadow_ = nullptr;
    BallFog* bodyFog_ = nullptr;
    bool isHaveFog_ = false;
    NodeContainer* parentPath_ = nullptr;
    int32_t magicTag_ = 0;
    int32_t postionIndexSmall_ = 0;
    int32_t postionIndex_ = 0;
    int32_t realIndex_ = 0;
    float distancePrevious_ = 0, distanceNext_ = 0;
    CGPoint bulletSpeed_;
    int32_t insertActionTimeLeft_ = 10;
    CGPoint processingBulletStartPosition_;
    float processingBulletStartAngle_ = 0;
    CGPoint lastLinePosition_;
    int32_t align_ = 0;
    bool haveRemoveFromPath_ = false;
    bool inGameOverHole_ = false;
    int32_t uniqueID_ = 0;
};

// The magic-effect time of the start-prop choices (20 s or 25 s), from the settings store. One seam so
// the ball node does not depend on how the settings are kept.
float obelMagicEffectTime();
