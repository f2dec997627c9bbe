// The level controller's fields, construction, touch registration and teardown. The new and restored
// games are set up in GameLayerSetUp.cpp.
#include "play/GameLayer.h"

#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "play/GameLayerSavePack.h"
#include "nodes/CCTouchDispatcher.h"
#include "play/MapReader.h"
#include "play/Shadow.h"
#include "sprites/CCSpriteBatchNode.h"
#include "support/NSNotificationCenter.h"
#include "support/ccRandom.h"

// Shared by all levels, so a new level finds the flags as the last one left them until
// resetBallBackFlags() runs.
bool GameLayer::ballBackFlags_[2] = {false, false};

GameLayer* GameLayer::layerWithNewGame(MapReader* map, bool classic) {
    return obelCreate<GameLayer>([&](GameLayer* l) { return l->initNewGameWithMapData(map, classic); });
}

GameLayer* GameLayer::layerWithOldGame(MapReader* map, GameLayerSavePack* pack, bool classic) {
    return obelCreate<GameLayer>([&](GameLayer* l) { return l->initOldGameWithMapData(map, pack, classic); });
}

GameLayer::GameLayer() = default;

GameLayer::~GameLayer() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The drop is held through a plain pointer with one reference, so no Ref member would give it
    // back.
    releaseMagicBonus();
    // The chains' balls point at their chain; the chains go with the layer.
    cloudArray_ = nullptr;
    shadowBatch = nullptr;
    gameTimer = nullptr;
    magicBalls = nullptr;
    path1 = nullptr;
    path2 = nullptr;
    balloonArray_ = nullptr;
    nextBullet = nullptr;
    readyBullet = nullptr;
    bullet = nullptr;
    insertingBullet = nullptr;
    mapData = nullptr;
}

void GameLayer::registerWithTouchDispatcher() {
    CCDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, false);
}

void GameLayer::onExit() {
    SoundManager::singleton()->endSameColorClear();
    setTouchEnabled(false);
    CCLayer::onExit();
}

bool GameLayer::gameIsOver() const {
    // States 5, 6 and 8 answer false: an open revive offer, a requested fail and kStateFailed need
    // their own test.
    return gameState == kStateFailRoll || gameState == kStateWon || gameState == kStateBossRunOut ||
           gameState == kStateIdle;
}

// Each call takes one number from the shared source, so an added or dropped call shifts all later
// draws of a seeded level.
float GameLayer::randomUnit() { return static_cast<float>(static_cast<double>(ccRandom()) / 2147483648.0); }

long GameLayer::randomInt() { return ccRandom(); }

// The first tunnel that hides the index decides; without a map or a tunnel list nothing is hidden.
bool GameLayer::tunnelHides(int32_t path, int32_t index) const {
    if (!mapData) return false;
    CCArray* tunnels = mapData->shadowOfPath(path);
    if (!tunnels) return false;
    for (uint32_t i = 0; i < tunnels->count(); ++i) {
        auto* s = dynamic_cast<Shadow*>(tunnels->objectAtIndex(i));
        if (s && s->needHide(index)) return true;
    }
    return false;
}

bool GameLayer::ballBackPlayed(int32_t path) { return ballBackFlags_[path == 1 ? 0 : 1]; }

void GameLayer::resetBallBackFlags() { ballBackFlags_[0] = ballBackFlags_[1] = false; }

// Order matters here: path number and length go in before the balls, so the same balls split
// differently over the two chains feed different input. An absent chain adds nothing, an empty one
// its number and a 0. Score and gun balls are not covered, so a difference there alone goes
// unseen.
uint64_t GameLayer::determinismHash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) {
        // Bytes are taken by shifting, lowest first, so the machine's byte order has no effect; a
        // value of −1 enters as eight bytes of 0xFF.
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    };
    for (int32_t p = 1; p <= 2; ++p) {
        NodeContainer* chain = chainOfPath(p);
        if (!chain) continue;
        mix(p);
        mix(chain->length());
        for (ObelNode* n = chain->firstBall(); n != chain->tailBall(); n = n->nextNode()) {
            mix(n->postionIndexSmall());
            mix(n->color());
            mix(n->magicEffect());
        }
    }
    mix(gameState);
    return h;
}
