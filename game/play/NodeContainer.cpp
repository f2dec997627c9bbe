/*
 * Keeps the state that drives one chain of balls along its path: which ball each engine pushes
 * from, with what force, and how that force changes over time. The main force has three sources
 * that must not fight: the standard force worked out from the chain's progress, a magic effect,
 * and a ramp that leads back from one force to another. Two flags say whether an effect or a ramp
 * is in charge, and the standard force is stored but not applied while either is set. Archiving
 * writes the balls and the running ramp or effect; restoring builds fresh engines first and then
 * fills them, with numbers held to fixed ranges. The path name has to be known before the map is
 * attached, because the map's path length bounds the balls' indices.
 */
#include "play/NodeContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/MapDiffcultyReader.h"
#include "play/MapReader.h"
#include "play/SavedNumbers.h"
#include "support/NSArray.h"
#include "support/NSKeyedArchiver.h"
#include "support/ccRandom.h"

namespace {
// The lambda runs during static initialisation, which registers the class without a call from
// elsewhere.
const bool g_containerRegistered = [] {
    NSKeyedArchiver::registerClass<NodeContainer>("NodeContainer", {"DoublyLinkedList"});
    return true;
}();

// r uniform in [0, 1): random() / 2^31.
float uniformRandom() { return static_cast<float>(static_cast<double>(ccRandom()) / 2147483648.0); }

// A float truncated toward zero into the int32 range (NaN gives 0).
int32_t truncToInt32(float v) {
    if (!(v == v)) return 0;
    // As a float this limit is 2147483648, so the test catches each value too large for int32;
    // casting such a value would be undefined behaviour.
    if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
}  // namespace

// --- FastMoveSet ---------------------------------------------------------------------------------------

FastMoveSet* FastMoveSet::setWithHiter(ObelNode* tail, ObelNode* head, int32_t distance) {
    return obelCreate<FastMoveSet>([&](FastMoveSet* s) { return s->initWithHiter(tail, head, distance); });
}

FastMoveSet* FastMoveSet::setWithHiter(ObelNode* tail, ObelNode* head, int32_t distance, int32_t zeroTimes,
                                       int32_t pushForce) {
    return obelCreate<FastMoveSet>(
        [&](FastMoveSet* s) { return s->initWithHiter(tail, head, distance, zeroTimes, pushForce); });
}

// The distance plays no part. With the count starting at 12, the first addPushForce gives one step
// at force 0 and the second gives 300.
bool FastMoveSet::initWithHiter(ObelNode* tail, ObelNode* head, int32_t /*distance*/) {
    if (!NSObject::init()) return false;
    hiterAndTail_ = tail;
    engineAndHead_ = head;
    fastEngine_ = Engine::engine();
    fastEngine_->setEngineCore(head);
    fastEngine_->setPushForce(301);
    zeroPuchForceTimes_ = 12;
    return true;
}

// Runs the short form first, because that creates the engine, then replaces its count and force.
bool FastMoveSet::initWithHiter(ObelNode* tail, ObelNode* head, int32_t distance, int32_t zeroTimes,
                                int32_t pushForce) {
    if (!initWithHiter(tail, head, distance)) return false;
    zeroPuchForceTimes_ = zeroTimes;
    fastEngine_->setPushForce(pushForce);
    return true;
}

// A negative force lets the group carry on the other way for a while: -40 becomes -25, -10, then
// 5. From there the count decides: starting at 0 it gives 13 steps at force 0, since the test
// comes before the raise, and then 300.
void FastMoveSet::addPushForce() {
    const int32_t f = fastEngine_->pushForce();
    if (f < 0) {
        fastEngine_->setPushForce(f + 15);
    } else if (zeroPuchForceTimes_ <= 12) {
        ++zeroPuchForceTimes_;
        fastEngine_->setPushForce(0);
    } else {
        fastEngine_->setPushForce(300);
    }
}

// Both references change together, because findFastMoveSetFromCore looks at engineAndHead_ and not
// at the engine's core. The force and the count run on unchanged.
void FastMoveSet::changeEngine(ObelNode* head) {
    engineAndHead_ = head;
    fastEngine_->setEngineCore(head);
}

// --- NodeContainer ---------------------------------------------------------------------------------------

NodeContainer::~NodeContainer() {
    fastMoves_ = nullptr;
    inertiaEngines_ = nullptr;
    mainEngine_ = nullptr;
    obelEngine_ = nullptr;
}

// Each sentinel passes through initWithColor and so uses up a ball id: a first chain made right
// after resetUniqueIDs takes 1 and 2, and the next ball gets 3.
void NodeContainer::makeSentinels(int32_t color, int32_t color2) {
    ObelNode* head = new ObelNode();
    ObelNode* tail = new ObelNode();
    head->initWithColor(color, color2);
    tail->initWithColor(color, color2);
    setSentinels(head, tail);
    // Drops the reference that new gave; from here the nodes live by what setSentinels keeps.
    head->release();
    tail->release();
}

// Colour 1 is one that ObelNode::canClear can match, so a walk has to recognise these sentinels by
// identity and not by colour.
bool NodeContainer::init() {
    if (!DoublyLinkedList::init()) return false;
    makeSentinels(1, 2);
    initContainers();
    return true;
}

// Colour 8 lies outside the 0 to 7 that ObelNode::canClear accepts, so these sentinels match no
// ball by colour.
void NodeContainer::initHeadAndTail() { makeSentinels(8, 8); }

// Shared by new and restored chains. It replaces both engines and both lists, so whatever they
// held before is dropped.
void NodeContainer::initContainers() {
    mainEngine_ = Engine::engine();
    obelEngine_ = Engine::engine();
    mainEngineIsSlowResume_ = false;
    magicIsEffectMainEnginePushForce_ = false;
    standardMainEnginePushForce_ = 50;
    magicEffectedMainEnginePushForce_ = 50;
    fastMoves_ = CCArray::array();
    inertiaEngines_ = CCArray::array();
    addMagicEffectArea_ = 0;
    // Somewhere between 16 and 25, kept until the front first enters another zone of the path.
    addMagicEffectTime_ = 16.0f + 9.0f * uniformRandom();
}

// The walks in this class cast each node to ObelNode without a check, so anything else must be
// refused here.
bool NodeContainer::acceptsArchivedNode(NSObject* node) const { return dynamic_cast<ObelNode*>(node) != nullptr; }

bool NodeContainer::initWithCoder(NSCoder* c) {
    if (!DoublyLinkedList::initWithCoder(c)) return false;
    // Has to come before the decoding below: it creates the engines that are filled there, and it
    // would reset the flags and forces read from the archive.
    initContainers();
    using namespace savedNumbers;
    // Any path name is safe: the level reads path 1 for 1 and path 2 for every other name.
    pathName_ = c->decodeInt32ForKey("k-path");
    // The balls do not archive their path, and without it they can find neither their points nor
    // the path's length.
    for (DoublyLinkedListNode* n = firstNode(); n != tail(); n = n->next()) static_cast<ObelNode*>(n)->setParentPath(this);
    // The key speaks of an index, but the value is a ball's unique id. If no ball has it the core
    // is nil, and pushedFront then falls back to the first ball.
    assignMainEngine(nodeAt(c->decodeInt32ForKey("k-mainengineindex")),
                     clampedInt(c, "k-mainenginepushf", -kMaxForce, kMaxForce));
    obelEngine_->setLifeTime(clampedSeconds(c, "k-obellifetime", 0, kMaxSeconds));
    obelEngine_->setPushForce(clampedInt(c, "k-obelpushf", -kMaxForce, kMaxForce));
    mainEngineIsSlowResume_ = c->decodeBoolForKey("k-mainEngineIsSlowResume");
    magicIsEffectMainEnginePushForce_ = c->decodeBoolForKey("k-magicIsEffectMainEnginePushForce");
    magicEffectTimer_ = clampedSeconds(c, "k-magicEffectTimer", 0, kMaxSeconds);
    // A ramp counts its steps down from its length to 0; the timer cannot lie outside that.
    slowResumeOperatingTime_ = clampedInt(c, "k-slowResumeOperatingTime", 0, kMaxRampSteps);
    // The ramp length must already be decoded, as it is the upper bound here.
    slowResumeTimer_ = clampedInt(c, "k-slowResumeTimer", 0, slowResumeOperatingTime_);
    slowResumeTarget_ = clampedInt(c, "k-slowResumeTarget", -kMaxForce, kMaxForce);
    slowResumeGap_ = clampedInt(c, "k-slowResumeGap", -2 * kMaxForce, 2 * kMaxForce);
    magicEffectedMainEnginePushForce_ = clampedInt(c, "k-magicEffectedMainEnginePushForce", -kMaxForce, kMaxForce);
    const bool hadInertia = c->decodeBoolForKey("k-haveinertiaEngines");
    // Inertia engines are not archived, only the fact that there were some. A 60-step ramp takes
    // their place and overwrites the ramp just read; its target is the magic-effected force, so
    // that must be decoded first.
    if (hadInertia) slowChangeMainEnginePush(60);
    addMagicEffectArea_ = 0;
    addMagicEffectTime_ = 16.0f + 9.0f * uniformRandom();
    return true;
}

void NodeContainer::encodeWithCoder(NSCoder* c) {
    if (!c) return;
    // A ball left out is archived as if it had been taken out of the chain: the list without it, and
    // when it drives the chain, the ball it took the drive from (the one ahead of it, else behind it).
    ObelNode* out = archiveLeavesOut_;
    // The pointer is not owned, so it is only compared with the nodes until the walk has found it
    // in this chain.
    bool leaving = false;
    if (out)
        for (DoublyLinkedListNode* n = firstNode(); n != tail(); n = n->next())
            if (n == out) leaving = true;
    if (!leaving) {
        DoublyLinkedList::encodeWithCoder(c);
    } else {
        NSMutableArray* kept = NSMutableArray::arrayWithCapacity(static_cast<std::size_t>(length()));
        for (DoublyLinkedListNode* n = firstNode(); n != tail(); n = n->next())
            if (n != out) kept->addObject(n);
        c->encodeObject(kept, "k-data");
    }
    c->encodeInt32(pathName_, "k-path");
    // The engine values are written only if a ball remains: a chain whose single ball is left out
    // writes none of them.
    if (length() > (leaving ? 1 : 0)) {
        ObelNode* core = mainEngine_->engineCore();
        if (leaving && core == out) {
            // With balls A, B, C from the front, leaving out B gives the drive to A. Leaving out A
            // finds the head sentinel ahead, so B takes it.
            ObelNode* ahead = out->previousNode();
            core = isSentinel(ahead) ? out->nextNode() : ahead;
            if (isSentinel(core)) core = nullptr;
        }
        // Written as a unique id, which initWithCoder looks up with nodeAt; 0 stands for no core,
        // as ids are handed out from 1.
        c->encodeInt32(core ? core->uniqueID() : 0, "k-mainengineindex");
        c->encodeInt32(mainEngine_->pushForce(), "k-mainenginepushf");
        c->encodeFloat(obelEngine_->lifeTime(), "k-obellifetime");
        c->encodeInt32(obelEngine_->pushForce(), "k-obelpushf");
    }
    c->encodeBool(mainEngineIsSlowResume_, "k-mainEngineIsSlowResume");
    c->encodeBool(magicIsEffectMainEnginePushForce_, "k-magicIsEffectMainEnginePushForce");
    c->encodeFloat(magicEffectTimer_, "k-magicEffectTimer");
    c->encodeInt32(slowResumeTimer_, "k-slowResumeTimer");
    c->encodeInt32(slowResumeTarget_, "k-slowResumeTarget");
    c->encodeInt32(slowResumeGap_, "k-slowResumeGap");
    c->encodeInt32(magicEffectedMainEnginePushForce_, "k-magicEffectedMainEnginePushForce");
    c->encodeBool(inertiaEngines_->count() > 0, "k-haveinertiaEngines");
    c->encodeInt32(slowResumeOperatingTime_, "k-slowResumeOperatingTime");
}

// Set the path name first, since the length is taken for it. The map is not retained, so it must
// outlive its use here or be replaced by nil.
void NodeContainer::setRelatedMap(MapReader* map) {
    relatedMap_ = map;
    if (!map) return;
    const int32_t len = map->lengthOfPath(pathName_);
    for (DoublyLinkedListNode* n = firstNode(); n != tail(); n = n->next()) static_cast<ObelNode*>(n)->clampToPath(len);
}

// A locked engine takes the new core but keeps its old force.
void NodeContainer::assignMainEngine(ObelNode* core, int32_t force) {
    mainEngine_->setEngineCore(core);
    mainEngine_->setPushForce(force);
}

// Finds the front of the group that the main engine really pushes, by walking forward from the
// core while the balls touch. With A and B ahead of a gap, C and D behind it and D as the core,
// the answer is C.
ObelNode* NodeContainer::pushedFront() const {
    ObelNode* first = firstBall();
    ObelNode* core = mainEngine_->engineCore();
    // A core that has left this chain has stale links: the front is then the first ball.
    if (!core || core == first || core->parentPath() != this || core->haveRemoveFromPath()) return first;
    ObelNode* n = core;
    while (n != first) {
        ObelNode* ahead = n->previousNode();
        if (!ahead || isSentinel(ahead) || !n->closeNear(ahead)) return n;
        n = ahead;
    }
    return first;
}

// Works out the force and the magic ball interval from the progress of the pushed group, so balls
// beyond a gap do not count. Example: the front at index 600 of 1001 points gives progress 0.6,
// standard force 20 and zone 1; on a map with two paths the force becomes 12.
void NodeContainer::updateStandardMainEnginePushForce(bool easyMode, int32_t scale) {
    if (length() == 0 || !relatedMap_) return;
    const ObelNode* front = pushedFront();
    const int32_t last = relatedMap_->lengthOfPath(pathName_) - 1;
    const float progress = last > 0 ? static_cast<float>(front->realIndex()) / static_cast<float>(last) : 0.0f;

    int32_t standard = progress <= 0.2f ? 50 : progress <= 0.55f ? 35 : progress <= 0.85f ? 20 : 5;

    MapDiffcultyInfo* difficulty = relatedMap_->mapDiffcultyInfo();
    AddMagicEffectInfo* magic = nullptr;
    if (difficulty) {
        if (easyMode) {
            if (difficulty->easyGameModeInfo()) magic = difficulty->easyGameModeInfo()->addMagicEffectInfo();
        } else {
            magic = difficulty->addMagicEffectInfo();
        }
    }
    const float f = magic ? magic->scale() : 0.0f;
    const bool twoPaths = relatedMap_->pathCount() == 2;

    const int32_t zone = progress <= 0.5f ? 0 : progress <= 0.75f ? 1 : 2;
    // The interval is drawn only on a change of zone; drawing on each call would keep moving the
    // moment the next magic ball is due. A chain pushed back into an earlier zone draws again.
    if (zone != addMagicEffectArea_) {
        addMagicEffectArea_ = zone;
        const float r = uniformRandom();
        // The map's factor scales the first two zones: in zone 1, factor 1 and r 0.5 give 6.5. The
        // last zone ignores it and gives 2.5 to 4.5.
        if (zone == 0) addMagicEffectTime_ = f * (10.0f + 9.0f * r);
        else if (zone == 1) addMagicEffectTime_ = f * (4.0f + 5.0f * r);
        else addMagicEffectTime_ = 2.5f + 2.0f * r;
        // Two chains bring magic balls sooner: shortened once, when the interval is drawn.
        if (twoPaths) addMagicEffectTime_ *= 0.7f;
    }

    if (twoPaths) standard = truncToInt32(static_cast<float>(standard) * 0.6f);
    // A scale of 2 or more replaces the result so far, whatever the progress or number of paths: 3
    // gives 150. The product is formed in 64 bits so that a huge scale cannot overflow.
    if (scale >= 2) standard = static_cast<int32_t>(std::min<int64_t>(50LL * scale, std::numeric_limits<int32_t>::max()));
    standardMainEnginePushForce_ = standard;

    // The new standard is stored by now, so an effect that ends later still returns to the current
    // value, though the force itself is left alone here.
    if (mainEngine_->pushForce() == standard || mainEngineIsSlowResume_ || magicIsEffectMainEnginePushForce_) return;
    const float speedScale = difficulty ? difficulty->speedScale() : 0.0f;
    // The map's speed factor applies to the engine only: 35 with a factor of 1.3 is set as 45,
    // while the stored standard stays 35.
    mainEngine_->setPushForce(truncToInt32(speedScale * static_cast<float>(standard)));
    magicEffectedMainEnginePushForce_ = standard;
}

// Starts a ramp from the present force to magicEffectedMainEnginePushForce_, which the caller must
// have set beforehand. The gap is target minus present force, taken in 64 bits and clamped.
void NodeContainer::slowChangeMainEnginePush(int32_t steps) {
    mainEngineIsSlowResume_ = true;
    slowResumeOperatingTime_ = steps;
    slowResumeTimer_ = steps;
    slowResumeTarget_ = magicEffectedMainEnginePushForce_;
    slowResumeGap_ = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(slowResumeTarget_) - mainEngine_->pushForce(),
                            std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void NodeContainer::updateSlowResume() {
    // A ramp without length (possible only from a damaged save) ends at its target at once.
    if (slowResumeOperatingTime_ > 0) {
        // The share falls from 1 to 0. From 10 to 50 in 60 steps the gap is 40: the first call
        // still sets 10, timer 30 sets 30, and the sixtieth call ends on exactly 50.
        const float share = static_cast<float>(slowResumeTimer_) / static_cast<float>(slowResumeOperatingTime_);
        mainEngine_->setPushForce(
            truncToInt32(static_cast<float>(slowResumeTarget_) - share * static_cast<float>(slowResumeGap_)));
        --slowResumeTimer_;
    } else {
        slowResumeTimer_ = 0;
    }
    if (slowResumeTimer_ <= 0) {
        mainEngineIsSlowResume_ = false;
        mainEngine_->setPushForce(slowResumeTarget_);
    }
}

// Call it only while an effect runs: once the timer is at or below 0, each further call would
// start the ramp anew.
void NodeContainer::updateMagicEffect(float dt) {
    magicEffectTimer_ -= dt;
    if (magicEffectTimer_ <= 0) {
        magicIsEffectMainEnginePushForce_ = false;
        // The ramp takes its target from this field, so it must be set before the ramp starts.
        magicEffectedMainEnginePushForce_ = standardMainEnginePushForce_;
        slowChangeMainEnginePush(60);
    }
}

// Clears the ramp flag as well, so that a ramp under way does not go on to replace this force.
void NodeContainer::changeMainEnginePushForce(int32_t force) {
    mainEngineIsSlowResume_ = false;
    mainEngine_->setPushForce(force);
}

void NodeContainer::changeMainEnginePushForceToStandard() { changeMainEnginePushForce(standardMainEnginePushForce_); }

// Holds the main engine at 0 while the back engine works. A force of 35 is 3.5 path points per
// step.
void NodeContainer::activeObelEngine() {
    obelEngine_->setLifeTime(3.5f);
    obelEngine_->setPushForce(35);
    // A lock left from an earlier call would make the engine ignore the 0. Locking again
    // afterwards keeps later force updates out until unLockMainEngine is called.
    mainEngine_->setLockPushForce(false);
    changeMainEnginePushForce(0);
    mainEngine_->setLockPushForce(true);
}

// The same effect at three times the force; it must be set after the call, which puts 35 there.
void NodeContainer::activeObelEngineForHelpLife() {
    activeObelEngine();
    obelEngine_->setPushForce(105);
}

// A nil argument changes nothing; passing fastMoves() itself empties the list.
void NodeContainer::removeFastMoveSets(CCArray* sets) {
    if (!sets) return;
    Ref<CCArray> gone = CCArray::arrayWithArray(sets);  // the argument may be the list itself
    for (uint32_t i = 0; i < gone->count(); ++i) fastMoves_->removeObject(gone->objectAtIndex(i));
}

FastMoveSet* NodeContainer::findFastMoveSetFromCore(const ObelNode* ball) const {
    for (NSObject* o : *fastMoves_) {
        auto* s = static_cast<FastMoveSet*>(o);
        if (s->engineAndHead() == ball) return s;
    }
    return nullptr;
}

void NodeContainer::cleanInertiaEngines(CCArray* engines) {
    if (!engines) return;
    Ref<CCArray> gone = CCArray::arrayWithArray(engines);  // the argument may be the list itself
    for (uint32_t i = 0; i < gone->count(); ++i) inertiaEngines_->removeObject(gone->objectAtIndex(i));
}

ObelNode* NodeContainer::nodeAt(int32_t id) const {
    for (DoublyLinkedListNode* n = firstNode(); n != tail(); n = n->next())
        if (static_cast<ObelNode*>(n)->uniqueID() == id) return static_cast<ObelNode*>(n);
    return nullptr;
}

ObelNode* NodeContainer::nodeAtIndex(int32_t index) const {
    if (index < 0) return nullptr;
    int32_t i = 0;
    for (DoublyLinkedListNode* n = firstNode(); n != tail(); n = n->next(), ++i)
        if (i == index) return static_cast<ObelNode*>(n);
    return nullptr;
}
