// The bonus drop from the controller's side: a new drop at a random gift point every 20 s, counted down in
// play and faded when its time is up, and a saved drop shown again. One drop is tracked at a time.
#include "play/GameLayer.h"
#include "play/MagicBonus.h"
#include "play/MapReader.h"
#include "support/NSValue.h"

void GameLayer::createMagicBonus(float) {
    if (freshHelpClearProcessing || gameIsOver() || !mapData) return;
    CCArray* gifts = mapData->gifts();
    if (!gifts || gifts->count() == 0) return;
    auto* at = dynamic_cast<NSValue*>(gifts->objectAtIndex(static_cast<unsigned>(randomInt() % gifts->count())));
    if (!at) return;
    MagicBonus* drop = MagicBonus::bonusWithPosition(at->CGPointValue(), mapData->packNumber());
    if (!drop) return;
    if (magicBonus_) {  // one drop at a time: an old one still on the field fades first
        magicBonus_->remove(false, isClassicMode_);
        releaseMagicBonus();
    }
    drop->retain();
    magicBonus_ = drop;
    drop->addToLayer(this, kZMagicBonus);
}

void GameLayer::updateMagicBonusLife(float dt) {
    if (!magicBonus_) return;
    magicBonus_->setLifeTime(magicBonus_->lifeTime() - dt);
    if (magicBonus_->lifeTime() < 0) {
        magicBonus_->remove(false, isClassicMode_);
        releaseMagicBonus();
    }
}

void GameLayer::restoreMagicBonus(NSObject* saved) {
    auto* drop = dynamic_cast<MagicBonus*>(saved);
    if (!drop || drop == magicBonus_) return;
    releaseMagicBonus();
    drop->retain();
    magicBonus_ = drop;
    drop->addToLayer(this, kZMagicBonus);
}

void GameLayer::releaseMagicBonus() {
    if (magicBonus_) magicBonus_->release();
    magicBonus_ = nullptr;
}
