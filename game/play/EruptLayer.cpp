// The fire cannon's charge bar.
#include "play/EruptLayer.h"

#include <algorithm>
#include <cmath>

#include "ui/CheatSprite.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "particles/CCParticleSystemQuad.h"
#include "support/NSNotificationCenter.h"

EruptLayer* EruptLayer::layerWithPack(int32_t pack, int32_t level, CGPoint pos) {
    return obelCreate<EruptLayer>([&](EruptLayer* e) { return e->initWithPack(pack, level, pos); });
}

bool EruptLayer::initWithPack(int32_t pack, int32_t level, CGPoint pos) {
    if (!CCLayer::init()) return false;
    spritePosition_ = pos;
    NewGameModeInfo* m = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    // A negative need counts as 0, which barPercentage() and the frame update both take as full.
    eruptiveValue_ = m ? static_cast<float>(std::max<int32_t>(m->eruptNeedTimes(), 0)) : 0.0f;
    value_ = 0;
    GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    isOnlyUp_ = props && props->isOnlyUp();
    // A stored record with no usable count still ends an eruption after one shot.
    totalEruptTimes_ = props ? std::max<int32_t>(props->eruptTimes(), 1) : 3;
    eruptTimes_ = 0;
    isEruptIng_ = false;

    if (CCSprite* bar = CheatSprite::spriteWithFile("dpxl_xulitiao.png")) {
        jindutiao_ = CCProgressTimer::progressWithSprite(bar);
        if (jindutiao_) {
            jindutiao_->setPosition(spritePosition_);
            addChild(jindutiao_);
        }
    }
    top_ = CheatSprite::spriteWithFile("dpxl_huangquan.png");
    if (top_) {
        top_->setPosition(spritePosition_);
        addChild(top_);
    }
    showBar();
    schedule(schedule_selector(EruptLayer::updateJindutiao));
    return true;
}

// Looked up at each use, because the layer has no parent yet during init. The parent must stay the
// same through an eruption, or eruptOver() looks for the base on the wrong node.
CCNode* EruptLayer::host() { return parent() ? parent() : this; }

float EruptLayer::barPercentage() const {
    return eruptiveValue_ > 0 ? value_ / eruptiveValue_ * 100.0f : 100.0f;
}

void EruptLayer::showBar() {
    if (jindutiao_) jindutiao_->setPercentage(barPercentage());
}

void EruptLayer::updateJindutiao(float dt) {
    if (value_ >= eruptiveValue_) {
        value_ = eruptiveValue_;
        if (!isEruptIng_) {
            // Observers run inside this call, before the two lines below: they still see
            // isEruptIng() false, and shots they counted here would be wiped by the reset.
            NSNotificationCenter::defaultCenter()->postNotificationName("notification_Erupt_Start", nullptr);
            eruptTimes_ = 0;
            isEruptIng_ = true;
            CCNode* on = host();
            on->removeChildByTag(kTagCannonBase, true);
            if (CCSprite* base = CheatSprite::spriteWithFile("dpxl_dapaodi.png")) {
                base->setPosition(spritePosition_);
                on->addChild(base, kZCannonBase, kTagCannonBase);
            }
            if (auto* burst = CCParticleSystem::particleWithFile<CCParticleSystemQuad>("dapao_lihgt3.plist")) {
                burst->setPosition(bulletPosition_);
                burst->setAutoRemoveOnFinish(true);
                on->addChild(burst, kZEruptParticle);
            }
        }
    } else if (value_ > 0 && !isOnlyUp_ && std::isfinite(dt) && dt > 0) {
        // Ten seconds cost one charge, and the floor at 0 keeps a long frame from going negative.
        // The test on dt keeps a NaN or infinite frame time out of the charge.
        value_ = std::max(0.0f, value_ - dt * kDrainPerSecond);
    }
    showBar();
}

void EruptLayer::addOneValue() { value_ += 1; }

// With three shots allowed the answers are false, false, true. The count rises even outside an
// eruption; the next start sets it back to 0.
bool EruptLayer::addEruptTimes() { return ++eruptTimes_ >= totalEruptTimes_; }

// Harmless to call after any removal: it acts only in an eruption whose shots are spent. With a
// need of 0 the emptied bar is full again, so the next frame starts another eruption.
void EruptLayer::eruptOver() {
    if (!isEruptIng_ || eruptTimes_ < totalEruptTimes_) return;
    eruptTimes_ = 0;
    value_ = 0;
    isEruptIng_ = false;
    host()->removeChildByTag(kTagCannonBase, true);
    showBar();
}

void EruptLayer::makeItEruptOver() {
    // Outside an eruption eruptOver() returns at once and this count stays until the next start
    // clears it.
    eruptTimes_ = totalEruptTimes_;
    eruptOver();
}
