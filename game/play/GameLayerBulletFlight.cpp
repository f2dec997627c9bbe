// Bullet flight: the hit test of the flying ball against each chain, the gap bonus, the border, clouds
// and the bonus drop. Least form until shooting exists: no ball is ever fired, so nothing flies.
#include <algorithm>

#include "play/GameLayer.h"

void GameLayer::updateBullet(float, NodeContainer*) {}

void GameLayer::gapBonus(int32_t gap) {
    const int32_t n = gap / kBallIndexSize;
    const int32_t value = std::max(10, 560 - 40 * static_cast<int32_t>(2 * (n - 1)));
    if (value >= sInfo.throughGapBonus) sInfo.throughGapBonus = value;
}

int32_t GameLayer::bulletReadIndexAfterInsertToPath(NodeContainer*, ObelNode* hit) { return hit ? hit->realIndex() : 0; }

void GameLayer::checkGameBorderAndMagicBonus() {}
