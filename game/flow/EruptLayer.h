// The fire cannon's charge bar, in its least form: clears add charge; a full charge posts
// "notification_Erupt_Start"; the cannon's shots are counted until used up.
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"

class EruptLayer : public CCLayer {
public:
    static EruptLayer* layerWithPack(int32_t pack, int32_t level, CGPoint pos);
    bool initWithPack(int32_t pack, int32_t level, CGPoint pos);
    void addOneValue();
    void setBulletPosition(CGPoint p) { bulletPosition_ = p; }
    // Counts one cannon shot; true when the allowed shots are used up.
    bool addEruptTimes();
    void makeItEruptOver();
    void eruptOver();

    int32_t charge() const { return charge_; }
    int32_t needTimes() const { return needTimes_; }
    bool isErupting() const { return erupting_; }

private:
    int32_t charge_ = 0;
    int32_t needTimes_ = 0;    // charge that fills the bar (0: never)
    int32_t shots_ = 0;        // cannon shots made in this run
    int32_t allowedShots_ = 3;
    bool erupting_ = false;
    CGPoint bulletPosition_;
};
