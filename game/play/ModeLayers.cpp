// The least forms of the layers that give a level its mode, as the level controller uses them: boss,
// countdown, charge bar, cannon transform.
#include "app/NewGameModeReader.h"
#include "play/BossLayer.h"
#include "play/DpxlLayer.h"
#include "play/EruptLayer.h"
#include "play/TimeLayer.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

BossLayer* BossLayer::layerWithPack(int32_t pack, int32_t level, CGPoint bossPos) {
    return obelCreate<BossLayer>([&](BossLayer* b) { return b->initBossWithPack(pack, level, bossPos); });
}

bool BossLayer::initBossWithPack(int32_t, int32_t, CGPoint bossPos) {
    if (!CCLayer::init()) return false;
    bossPos_ = bossPos;
    return true;
}

TimeLayer* TimeLayer::layerWithPack(int32_t pack, int32_t level) {
    return obelCreate<TimeLayer>([&](TimeLayer* t) { return t->initTimeWithPack(pack, level); });
}

// A level without mode info gets 0 as its time, which leaves it untimed, so the update below
// reports false for it.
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

EruptLayer* EruptLayer::layerWithPack(int32_t pack, int32_t level, CGPoint pos) {
    return obelCreate<EruptLayer>([&](EruptLayer* e) { return e->initWithPack(pack, level, pos); });
}

bool EruptLayer::initWithPack(int32_t pack, int32_t level, CGPoint pos) {
    if (!CCLayer::init()) return false;
    setPosition(pos);
    NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    needTimes_ = m ? m->eruptNeedTimes() : 0;
    return true;
}

// With needTimes_ at 3, the third call starts the eruption. Calls count for nothing while one
// runs, or when the need is 0 because the level has no mode info.
void EruptLayer::addOneValue() {
    if (erupting_ || needTimes_ <= 0) return;
    if (++charge_ >= needTimes_) {
        // Set before the post, so a listener that calls addOneValue again cannot start a second
        // eruption.
        erupting_ = true;
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_Erupt_Start", nullptr);
    }
}

bool EruptLayer::addEruptTimes() { return ++shots_ >= allowedShots_; }

// Fills the shot count first, since eruptOver ignores an eruption that still has shots left.
void EruptLayer::makeItEruptOver() {
    shots_ = allowedShots_;
    eruptOver();
}

// Acts only once the allowed shots are used up; clearing both counters lets the next charge start
// from 0.
void EruptLayer::eruptOver() {
    if (!erupting_ || shots_ < allowedShots_) return;
    charge_ = 0;
    shots_ = 0;
    erupting_ = false;
}

DpxlLayer* DpxlLayer::layerWithBulletColor(int32_t bulletColor, int32_t readyColor) {
    return obelCreate<DpxlLayer>([&](DpxlLayer* d) { return d->initWithBulletColor(bulletColor, readyColor); });
}

bool DpxlLayer::initWithBulletColor(int32_t, int32_t) { return CCLayer::init(); }
