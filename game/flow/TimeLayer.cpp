// The countdown of a time-limit level.
#include "app/NewGameModeReader.h"
#include "flow/TimeLayer.h"

TimeLayer* TimeLayer::layerWithPack(int32_t pack, int32_t level) {
    return obelCreate<TimeLayer>([&](TimeLayer* t) { return t->initTimeWithPack(pack, level); });
}

bool TimeLayer::initTimeWithPack(int32_t pack, int32_t level) {
    if (!CCLayer::init()) return false;
    NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    remain_ = m ? m->time() : 0.0f;
    timed_ = remain_ > 0;  // NaN and 0 give a level without a time limit
    return true;
}

bool TimeLayer::updateRemainSecondAndReturnIsOver(float dt, int32_t) {
    if (!timed_) return false;
    remain_ -= dt;
    return remain_ <= 0;
}

void TimeLayer::addRemainSecond() { remain_ += 3.0f; }
