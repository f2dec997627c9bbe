// The bonus drop from the controller's side: a new drop at a gift point every 20 s, its life in play, a
// saved drop shown again. Least form until the drop piece exists: no drop is ever made.
#include "play/GameLayer.h"

void GameLayer::createMagicBonus(float) {}

void GameLayer::updateMagicBonusLife(float) {}

void GameLayer::restoreMagicBonus(NSObject*) {}

void GameLayer::releaseMagicBonus() { magicBonus_ = nullptr; }
