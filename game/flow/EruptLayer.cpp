// The fire cannon's charge bar.
#include "app/NewGameModeReader.h"
#include "flow/EruptLayer.h"
#include "support/NSNotificationCenter.h"

EruptLayer* EruptLayer::layerWithPack(int32_t pack, int32_t level, CGPoint pos) {
    return obelCreate<EruptLayer>([&](EruptLayer* e) { return e->initWithPack(pack, level, pos); });
}

bool EruptLayer::initWithPack(int32_t pack, int32_t level, CGPoint pos) {
    if (!CCLayer::init()) return false;
    setPosition(pos);
    NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    // Without a mode entry the need is 0, and addOneValue then ignores each call.
    needTimes_ = m ? m->eruptNeedTimes() : 0;
    return true;
}

void EruptLayer::addOneValue() {
    if (erupting_ || needTimes_ <= 0) return;
    if (++charge_ >= needTimes_) {
        // Set before the post, so observers already see the cannon running and charge they add is
        // ignored.
        erupting_ = true;
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_Erupt_Start", nullptr);
    }
}

// With three shots allowed, the first two calls return false and the third true.
bool EruptLayer::addEruptTimes() { return ++shots_ >= allowedShots_; }

void EruptLayer::makeItEruptOver() {
    // Raises the count to the limit so that the guard in eruptOver lets the reset through early.
    shots_ = allowedShots_;
    eruptOver();
}

void EruptLayer::eruptOver() {
    if (!erupting_ || shots_ < allowedShots_) return;
    charge_ = 0;
    shots_ = 0;
    erupting_ = false;
}
