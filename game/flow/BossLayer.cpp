// The boss of a boss level.
#include "flow/BossLayer.h"

BossLayer* BossLayer::layerWithPack(int32_t pack, int32_t level, CGPoint bossPos) {
    return obelCreate<BossLayer>([&](BossLayer* b) { return b->initBossWithPack(pack, level, bossPos); });
}

// Pack and level are ignored; the position is stored only after the base layer's `init` succeeds.
bool BossLayer::initBossWithPack(int32_t, int32_t, CGPoint bossPos) {
    if (!CCLayer::init()) return false;
    bossPos_ = bossPos;
    return true;
}

// Always answers false, leaving the pieces untouched.
bool BossLayer::replaceFog(int32_t, FogPieces*) { return false; }
