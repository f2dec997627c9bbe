// The boss of a boss level, in its least form: it stands at its place, knows where the shooter is and
// gives its factor on the chains' standard force (1 until its anger raises it).
#pragma once

#include <cstdint>
#include <vector>

#include "nodes/CCLayer.h"

class BossLayer : public CCLayer {
public:
    static BossLayer* layerWithPack(int32_t pack, int32_t level, CGPoint bossPos);
    bool initBossWithPack(int32_t pack, int32_t level, CGPoint bossPos);
    void setObelPosition(CGPoint p) { obelPosition_ = p; }
    CGPoint obelPosition() const { return obelPosition_; }
    CGPoint bossPosition() const { return bossPos_; }
    int32_t pushForceScale() const { return pushForceScale_; }
    void setPushForceScale(int32_t k) { pushForceScale_ = k; }
    // The attacks' side (least forms until the boss is built): balls one freeze attack freezes, where
    // cleared balls hit the boss, and the fog attack's pieces (false: no attack animation plays).
    struct FogPieces {
        std::vector<CGPoint> positions;
        float length = 0;
    };
    bool replaceFog(int32_t count, FogPieces* out);
    int32_t freezeNumber() const { return 8; }
    CGPoint hitBossPos() const { return bossPos_; }

private:
    CGPoint bossPos_, obelPosition_;
    int32_t pushForceScale_ = 1;
};
