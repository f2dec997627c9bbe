// The boss of a boss level, in its least form: it stands at its place, knows where the shooter is and
// gives its factor on the chains' standard force (1 until its anger raises it).
#pragma once

#include <cstdint>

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

private:
    CGPoint bossPos_, obelPosition_;
    int32_t pushForceScale_ = 1;
};
