// A chain of balls on one path: the linked list of its balls (front to rear) with the engines that move it.
// An `Engine` names one ball (its core) and a push force in tenths of a path point per 1/60 s step. The
// chain owns a main engine (rolls the chain toward the end hole), a back engine (the balls-back effects),
// the fast moves that close gaps (`FastMoveSet`) and the inertia moves after a clear. It works out its
// standard force from how far its front has come, ramps the main force when a speed effect starts or ends,
// and decides when the next magic ball is due. The level controller does the actual stepping.
//
//   NodeContainer* chain = NodeContainer::container();   // sentinels of colour 1
//   chain->setPathName(1);  chain->setRelatedMap(map);
//   chain->insertNodeToTail(ball); ...
//   chain->assignMainEngine(chain->firstBall(), fastEnterForce);
//   chain->updateStandardMainEnginePushForce(false, 1);  // every 0.05 s
//   chain->updateSlowResume();                            // each step while a ramp runs
//
// A chain restored from an archive has sentinels of colour 8. Walks stop at the sentinels by identity.
#pragma once

#include <cstdint>

#include "play/DoublyLinkedList.h"
#include "play/ObelNode.h"
#include "support/CCArray.h"

class MapReader;

class Engine : public NSObject {
public:
    static Engine* engine() { return obelCreate<Engine>(); }

    ObelNode* engineCore() const { return engineCore_; }
    void setEngineCore(ObelNode* n) { engineCore_ = n; }
    int32_t pushForce() const { return pushForce_; }
    // Ignored while the force is locked.
    void setPushForce(int32_t f) {
        if (!lockPushForce_) pushForce_ = f;
    }
    float lifeTime() const { return lifeTime_; }
    void setLifeTime(float t) { lifeTime_ = t; }
    bool lockPushForce() const { return lockPushForce_; }
    void setLockPushForce(bool b) { lockPushForce_ = b; }

private:
    Ref<ObelNode> engineCore_;
    int32_t pushForce_ = 0;
    float lifeTime_ = 0;
    bool lockPushForce_ = false;
};

// One gap-closing move: the balls from `hiterAndTail` (rearmost) up to `engineAndHead` (frontmost) are
// pulled back together by the fast engine until the gap closes.
class FastMoveSet : public NSObject {
public:
    static FastMoveSet* setWithHiter(ObelNode* hiterAndTail, ObelNode* engineAndHead, int32_t distance);
    static FastMoveSet* setWithHiter(ObelNode* hiterAndTail, ObelNode* engineAndHead, int32_t distance,
                                     int32_t zeroTimes, int32_t pushForce);

    // The fast engine's core is the frontmost ball, force 301; 12 steps counted at force 0.
    bool initWithHiter(ObelNode* hiterAndTail, ObelNode* engineAndHead, int32_t distance);
    bool initWithHiter(ObelNode* hiterAndTail, ObelNode* engineAndHead, int32_t distance, int32_t zeroTimes,
                       int32_t pushForce);

    // Once per step before the group moves: a negative force grows by 15; otherwise 0 while the count
    // (raised each time) has not passed 12, then 300.
    void addPushForce();
    // A new frontmost ball becomes the fast engine's core.
    void changeEngine(ObelNode* engineAndHead);

    ObelNode* hiterAndTail() const { return hiterAndTail_; }
    ObelNode* engineAndHead() const { return engineAndHead_; }
    Engine* fastEngine() const { return fastEngine_; }
    int32_t zeroPuchForceTimes() const { return zeroPuchForceTimes_; }
    int32_t gap() const { return gap_; }
    void setGap(int32_t g) { gap_ = g; }

private:
    Ref<ObelNode> hiterAndTail_;
    Ref<ObelNode> engineAndHead_;
    Ref<Engine> fastEngine_;
    int32_t zeroPuchForceTimes_ = 0;
    int32_t gap_ = 0;
};

class NodeContainer : public DoublyLinkedList {
public:
    static NodeContainer* container() { return obelCreate<NodeContainer>(); }

    NodeContainer() = default;
    ~NodeContainer() override;

    // A new chain: sentinels of colour 1 (second colour 2), then the engines.
    bool init() override;
    // Sentinels of colour 8 (a restored chain keeps these).
    void initHeadAndTail() override;
    void initContainers();
    bool initWithCoder(NSCoder* coder) override;
    void encodeWithCoder(NSCoder* coder) override;
    // A ball of this chain that its archive leaves out (the shot ball still sliding in when a level is
    // saved), or nil. The chain itself keeps it; set only around archiving.
    void setArchiveLeavesOut(ObelNode* ball) { archiveLeavesOut_ = ball; }
    ObelNode* archiveLeavesOut() const { return archiveLeavesOut_; }

    void assignMainEngine(ObelNode* core, int32_t force);
    void updateStandardMainEnginePushForce(bool easyMode, int32_t scale);
    void slowChangeMainEnginePush(int32_t steps);
    void updateSlowResume();
    void updateMagicEffect(float dt);
    void magicEffectChangeMainEngienPushForce(int32_t force) { magicEffectedMainEnginePushForce_ = force; }
    void changeMainEnginePushForce(int32_t force);
    void changeMainEnginePushForceToStandard();
    void activeObelEngine();
    void activeObelEngineForHelpLife();
    void stopObelEngine() { obelEngine_->setPushForce(0); }

    void addNewFastMoveSet(FastMoveSet* set) { fastMoves_->addObject(set); }
    void removeFastMoveSet(FastMoveSet* set) { fastMoves_->removeObject(set); }
    void removeFastMoveSets(CCArray* sets);
    void removeAllFastMoveSet() { fastMoves_->removeAllObjects(); }
    bool isFastMovesEngineCore(const ObelNode* ball) const { return findFastMoveSetFromCore(ball) != nullptr; }
    FastMoveSet* findFastMoveSetFromCore(const ObelNode* ball) const;
    void addNewInertiaEngine(Engine* e) { inertiaEngines_->addObject(e); }
    void cleanInertiaEngines(CCArray* engines);

    // The first ball from the front with this id, or nil.
    ObelNode* nodeAt(int32_t uniqueID) const;
    // The n-th ball from the front (0 is the frontmost), or nil.
    ObelNode* nodeAtIndex(int32_t n) const;

    void lockMainEngine() { mainEngine_->setLockPushForce(true); }
    void unLockMainEngine() { mainEngine_->setLockPushForce(false); }

    // The frontmost and rearmost balls (sentinels when the chain is empty) and the sentinels, as balls.
    ObelNode* firstBall() const { return static_cast<ObelNode*>(firstNode()); }
    ObelNode* lastBall() const { return static_cast<ObelNode*>(lastNode()); }
    ObelNode* headBall() const { return static_cast<ObelNode*>(head()); }
    ObelNode* tailBall() const { return static_cast<ObelNode*>(tail()); }
    bool isSentinel(const DoublyLinkedListNode* n) const { return n == head() || n == tail(); }

    Engine* mainEngine() const { return mainEngine_; }
    void setMainEngine(Engine* e) { mainEngine_ = e; }
    Engine* obelEngine() const { return obelEngine_; }
    void setObelEngine(Engine* e) { obelEngine_ = e; }
    CCArray* fastMoves() const { return fastMoves_; }
    CCArray* inertiaEngines() const { return inertiaEngines_; }
    MapReader* relatedMap() const { return relatedMap_; }
    // Also keeps every ball's indices on the path (a restored chain may carry any numbers).
    void setRelatedMap(MapReader* map);
    int32_t pathName() const { return pathName_; }
    void setPathName(int32_t p) { pathName_ = p; }
    bool mainEngineIsSlowResume() const { return mainEngineIsSlowResume_; }
    void setMainEngineIsSlowResume(bool b) { mainEngineIsSlowResume_ = b; }
    float magicEffectTimer() const { return magicEffectTimer_; }
    void setMagicEffectTimer(float t) { magicEffectTimer_ = t; }
    bool magicIsEffectMainEnginePushForce() const { return magicIsEffectMainEnginePushForce_; }
    void setMagicIsEffectMainEnginePushForce(bool b) { magicIsEffectMainEnginePushForce_ = b; }
    int32_t standardMainEnginePushForce() const { return standardMainEnginePushForce_; }
    int32_t fastEnterPushForce() const { return fastEnterPushForce_; }
    void setFastEnterPushForce(int32_t f) { fastEnterPushForce_ = f; }
    float addMagicEffectTime() const { return addMagicEffectTime_; }
    int32_t addMagicEffectArea() const { return addMagicEffectArea_; }
    int32_t magicEffectedMainEnginePushForce() const { return magicEffectedMainEnginePushForce_; }
    int32_t slowResumeTimer() const { return slowResumeTimer_; }
    int32_t slowResumeOperatingTime() const { return slowResumeOperatingTime_; }
    int32_t slowResumeTarget() const { return slowResumeTarget_; }
    int32_t slowResumeGap() const { return slowResumeGap_; }

protected:
    bool acceptsArchivedNode(NSObject* node) const override;

private:
    void makeSentinels(int32_t color, int32_t color2);
    ObelNode* pushedFront() const;

    Ref<Engine> mainEngine_;
    Ref<Engine> obelEngine_;
    ObelNode* archiveLeavesOut_ = nullptr;  // not owned
    Ref<CCArray> fastMoves_;
    Ref<CCArray> inertiaEngines_;
    MapReader* relatedMap_ = nullptr;
    int32_t pathName_ = 1;
    bool mainEngineIsSlowResume_ = false;
    bool magicIsEffectMainEnginePushForce_ = false;
    float magicEffectTimer_ = 0;
    int32_t slowResumeTimer_ = 0;
    int32_t slowResumeOperatingTime_ = 0;
    int32_t slowResumeTarget_ = 0;
    int32_t slowResumeGap_ = 0;
    int32_t magicEffectedMainEnginePushForce_ = 50;
    int32_t standardMainEnginePushForce_ = 50;
    int32_t fastEnterPushForce_ = 0;
    int32_t addMagicEffectArea_ = 0;
    float addMagicEffectTime_ = 0;
};
