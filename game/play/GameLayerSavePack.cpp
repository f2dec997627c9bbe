/*
 * Writes a level snapshot into a keyed archive and rebuilds one from it, using the same key
 * strings on both sides. Writing stores the fields as they are; reading bounds them, since an
 * archive may hold other numbers than the writer's. The chains come first in both directions,
 * because magic balls are stored as ids and looked up again in the decoded chains. Bad timers,
 * counts and indices are pulled into range, while a missing first chain, a shared chain or an
 * unknown gun or game state makes the decode fail.
 */
#include "play/GameLayerSavePack.h"

#include <cmath>
#include <limits>

#include "play/Balloon.h"
#include "play/SavedNumbers.h"
#include "support/NSArray.h"
#include "support/NSDictionary.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSNumber.h"

namespace {
// The variable exists for its initialiser's side effect: the archive name is tied to the class
// during static initialisation, with no call needed elsewhere.
const bool g_registeredForArchiving = [] {
    NSKeyedArchiver::registerClass<GameLayerSavePack>("GameLayerSavePack");
    return true;
}();

// Both limits apply when reading. The magic ball limit covers the two chains together, because
// initWithCoder passes the same array to both addMagicBalls calls.
constexpr int32_t kMaxBalloons = 1000;
constexpr int32_t kMaxMagicBalls = 10000;
// Scores, counts and combos: far above any level, far below what a sum of a few of them would overflow.
constexpr int64_t kMaxCount = 100000000;
constexpr int32_t kLastGunState = 4;
// Radians: any number of turns a gun could make, and no more.
constexpr double kMaxGunAngle = 1000.0;

// The unique ids of the magic balls whose chain is `chain`, in the list's order.
NSMutableArray* magicBallIds(CCArray* balls, NodeContainer* chain) {
    NSMutableArray* ids = NSMutableArray::array();
    if (!balls || !chain) return ids;
    // The parent path splits the single magic ball list into one id list per chain. A ball whose
    // parent is neither chain ends up in neither list.
    for (NSObject* o : *balls)
        if (auto* ball = dynamic_cast<ObelNode*>(o); ball && ball->parentPath() == chain)
            ids->addObject(NSNumber::numberWithInt(ball->uniqueID()));
    return ids;
}

// The balls of `chain` named by the ids under `key`; ids no ball carries are skipped.
void addMagicBalls(NSCoder* c, const char* key, NodeContainer* chain, CCArray* into) {
    NSArray* ids = c->decodeObjectOfClass<NSArray>(key);
    if (!ids || !chain) return;
    for (NSObject* o : ids->objects()) {
        if (into->count() >= static_cast<uint32_t>(kMaxMagicBalls)) return;
        auto* n = dynamic_cast<NSNumber*>(o);
        if (!n) continue;
        const long long id = n->longLongValue();
        // The range is checked before narrowing: 4294967297 cast to 32 bits would become 1 and
        // could name a different ball.
        if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max()) continue;
        if (ObelNode* ball = chain->nodeAt(static_cast<int32_t>(id))) into->addObject(ball);
    }
}

// Reads one score entry and clamps it to 0..kMaxCount: -5 gives 0, 250000000 gives 100000000, and
// an entry that is no number gives 0. The index is not checked here, so the caller must have
// verified the array's length.
int32_t countAt(NSArray* a, std::size_t i) {
    auto* n = dynamic_cast<NSNumber*>(a->objects()[i].get());
    if (!n) return 0;
    const long long v = n->longLongValue();
    return static_cast<int32_t>(v < 0 ? 0 : (v > kMaxCount ? kMaxCount : v));
}

// The range is symmetric, so a timer saved below zero keeps its sign.
float clampedTimer(NSCoder* c, const char* key) {
    return savedNumbers::clampedSeconds(c, key, -savedNumbers::kMaxSeconds, savedNumbers::kMaxSeconds);
}
}  // namespace

// Built on the first call and then shared. encodeWithCoder spells its keys out itself, so a key
// added, removed or moved there has to be changed here by hand.
const std::vector<std::string>& GameLayerSavePack::archiveKeys() {
    static const std::vector<std::string> keys = {
        "k-path1",           "k-path2",           "k-magictimer",          "k-sinfo",
        "key_Balloon_Array", "k-magicballs1",     "k-magicballs2",         "k-magicbonus",
        "k-pointershow",     "k-pointershowtime", "k-fastentertime",       "k-gunangle",
        "k-gunstate",        "k-winpraticleindex1", "k-winparticleindex2", "k-gamestate",
        "k-addballoontimer", "key_have_done_obel_voice_back", "key_IsEasyGameMode", "key_IsShoot",
        "key_isSendBallSlow", "key_sendBallSlowTimer", "key_topCloud", "key_isGunRotated",
        "key_gunRotatedTimer", "key_SinglePointTimes"};
    return keys;
}

void GameLayerSavePack::encodeWithCoder(NSCoder* c) {
    if (!c) return;
    // The sliding shot ball stays out of the archived chain, only while the chain is archived.
    ObelNode* out = insertingBall;
    // The mark surrounds a single encodeObject call, so the chain has to be written within that
    // call. A nil chain skips the mark but still goes to the coder under its key.
    auto encodeChain = [&](NodeContainer* chain, const char* key) {
        if (chain) chain->setArchiveLeavesOut(out);
        c->encodeObject(chain, key);
        if (chain) chain->setArchiveLeavesOut(nullptr);
    };
    encodeChain(path1, "k-path1");
    encodeChain(path2, "k-path2");
    c->encodeFloat(addInBallMagicEffectTimer, "k-magictimer");

    // The decoder reads this array by position and accepts a length of exactly 11. A changed order
    // would swap scores silently, and a changed length would make it drop the whole score record
    // of existing archives.
    NSMutableArray* info = NSMutableArray::arrayWithCapacity(11);
    for (int32_t v : {sInfo.playerCombo, sInfo.systemCombo, sInfo.throughGapBonus, sInfo.basicScore,
                      sInfo.bonusScore, sInfo.giftShotCount, sInfo.goldShotCount, sInfo.customerFeelGoodCount})
        info->addObject(NSNumber::numberWithInt(v));
    info->addObject(NSNumber::numberWithFloat(sInfo.gameTime));
    info->addObject(NSNumber::numberWithInt(sInfo.maxPlayerCombo));
    info->addObject(NSNumber::numberWithInt(sInfo.maxSystemCombo));
    c->encodeObject(info, "k-sinfo");

    NSMutableArray* balloons = NSMutableArray::array();
    if (balloonArray)
        for (NSObject* o : *balloonArray)
            if (auto* b = dynamic_cast<Balloon*>(o))
                if (NSMutableDictionary* d = b->saveDic()) balloons->addObject(d);
    c->encodeObject(balloons, "key_Balloon_Array");

    // A ball left out of its chain is no magic ball of the archive either.
    CCArray* magic = magicBalls;
    // The list is copied before the ball is taken out, so the level's own magicBalls keeps it.
    if (magic && out && magic->containsObject(out)) {
        magic = CCArray::arrayWithArray(magic);
        magic->removeObject(out);
    }
    c->encodeObject(magicBallIds(magic, path1), "k-magicballs1");
    c->encodeObject(magicBallIds(magic, path2), "k-magicballs2");
    c->encodeObject(magicBonus, "k-magicbonus");
    c->encodeBool(pointerShow, "k-pointershow");
    c->encodeFloat(pointerShowTimer, "k-pointershowtime");
    c->encodeFloat(fastEnterTimer, "k-fastentertime");
    c->encodeFloat(gunAngle, "k-gunangle");
    c->encodeInt32(gunState, "k-gunstate");
    c->encodeInt32(winIndex1, "k-winpraticleindex1");
    c->encodeInt32(winIndex2, "k-winparticleindex2");
    c->encodeInt32(gameState, "k-gamestate");
    c->encodeFloat(addBalloonTimer, "k-addballoontimer");
    c->encodeBool(haveDoneObelVoiceBack, "key_have_done_obel_voice_back");
    c->encodeInt32(isEasyGameMode, "key_IsEasyGameMode");
    c->encodeBool(isShoot, "key_IsShoot");
    c->encodeBool(isSendBallSlow, "key_isSendBallSlow");
    c->encodeFloat(sendBallSlowTimer, "key_sendBallSlowTimer");
    c->encodeObject(topCloud, "key_topCloud");
    c->encodeBool(isGunRotated, "key_isGunRotated");
    c->encodeFloat(gunRotatedTimer, "key_gunRotatedTimer");
    c->encodeInt32(singlePointTimes, "key_SinglePointTimes");
}

// Returns false at the first value it refuses, leaving the fields read so far filled in, so a pack
// whose init failed must not be used.
bool GameLayerSavePack::initWithCoder(NSCoder* c) {
    if (!NSObject::init() || !c) return false;
    using namespace savedNumbers;
    // The chains first: the magic balls are found in them.
    path1 = c->decodeObjectOfClass<NodeContainer>("k-path1");
    if (!path1) return false;  // no level without its first chain
    path2 = c->decodeObjectOfClass<NodeContainer>("k-path2");
    // path1 is known to be non-nil here, so a one-path level, whose path2 is nil, passes this
    // test.
    if (path2 == path1) return false;  // one chain cannot lie on both paths
    addInBallMagicEffectTimer = clampedTimer(c, "k-magictimer");

    // The defaults go in first and remain when the score array is missing or has another length.
    sInfo = GameScoreInfos{};
    if (NSArray* info = c->decodeObjectOfClass<NSArray>("k-sinfo"); info && info->count() == 11) {
        sInfo.playerCombo = countAt(info, 0);
        sInfo.systemCombo = countAt(info, 1);
        sInfo.throughGapBonus = countAt(info, 2);
        sInfo.basicScore = countAt(info, 3);
        sInfo.bonusScore = countAt(info, 4);
        sInfo.giftShotCount = countAt(info, 5);
        sInfo.goldShotCount = countAt(info, 6);
        sInfo.customerFeelGoodCount = countAt(info, 7);
        auto* t = dynamic_cast<NSNumber*>(info->objects()[8].get());
        const double seconds = t ? t->doubleValue() : 0.0;
        // NaN, infinity and negative times become 0; a finite time that is too long is cut to
        // kMaxSeconds.
        sInfo.gameTime = std::isfinite(seconds) && seconds > 0 ? static_cast<float>(std::fmin(seconds, kMaxSeconds)) : 0.0f;
        sInfo.maxPlayerCombo = countAt(info, 9);
        sInfo.maxSystemCombo = countAt(info, 10);
    }

    // The entries stay dictionaries here and balloonArray is left alone. The balloons themselves
    // are made when the level is restored, by addBalloonWithArray.
    balloonInfoArray = CCArray::array();
    if (NSArray* balloons = c->decodeObjectOfClass<NSArray>("key_Balloon_Array"))
        for (NSObject* o : balloons->objects()) {
            if (balloonInfoArray->count() >= static_cast<uint32_t>(kMaxBalloons)) break;
            if (dynamic_cast<NSDictionary*>(o)) balloonInfoArray->addObject(o);
        }

    magicBalls = CCArray::arrayWithCapacity(20);
    addMagicBalls(c, "k-magicballs1", path1, magicBalls);
    addMagicBalls(c, "k-magicballs2", path2, magicBalls);
    magicBonus = c->decodeObjectOfClass<MagicBonus>("k-magicbonus");
    pointerShow = c->decodeBoolForKey("k-pointershow");
    pointerShowTimer = clampedTimer(c, "k-pointershowtime");
    fastEnterTimer = clampedTimer(c, "k-fastentertime");
    const double angle = c->decodeDoubleForKey("k-gunangle");
    // An angle beyond the limit becomes 0 rather than the limit: 2000 gives 0, not 1000. It is
    // tested as a double, before the cast to float.
    gunAngle = std::isfinite(angle) && std::fabs(angle) <= kMaxGunAngle ? static_cast<float>(angle) : 0.0f;
    // Unlike the timers, a gun state outside 0..4 is not clamped but refuses the whole record.
    if (!intInRange(c, "k-gunstate", 0, kLastGunState, &gunState)) return false;
    // The lower bound is -1 because that is the value a new level starts both indices with.
    winIndex1 = clampedInt(c, "k-winpraticleindex1", -1, kMaxPathIndex);
    winIndex2 = clampedInt(c, "k-winparticleindex2", -1, kMaxPathIndex);
    // The test treats the states as one numeric run from kStatePlay to kStateIdle, so renumbering
    // them changes which records load.
    if (!intInRange(c, "k-gamestate", GameLayer::kStatePlay, GameLayer::kStateIdle, &gameState)) return false;
    addBalloonTimer = clampedTimer(c, "k-addballoontimer");
    haveDoneObelVoiceBack = c->decodeBoolForKey("key_have_done_obel_voice_back");
    isEasyGameMode = clampedInt(c, "key_IsEasyGameMode", 0, 1);
    isShoot = c->decodeBoolForKey("key_IsShoot");
    isSendBallSlow = c->decodeBoolForKey("key_isSendBallSlow");
    sendBallSlowTimer = clampedTimer(c, "key_sendBallSlowTimer");
    topCloud = c->decodeObjectOfClass<Cloud>("key_topCloud");
    isGunRotated = c->decodeBoolForKey("key_isGunRotated");
    gunRotatedTimer = clampedTimer(c, "key_gunRotatedTimer");
    singlePointTimes = clampedInt(c, "key_SinglePointTimes", 0, kMaxHits);
    return true;
}
