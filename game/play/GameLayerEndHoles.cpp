// End holes, from the controller's side: the end-head layers of both paths, showing and hiding them as
// a chain's front comes near its hole, and the repeated warning sound. Least form until the end-head
// pieces exist: no layers are made, so nothing shows and nothing sounds.
#include "play/GameLayer.h"

void GameLayer::addEndHeadLayers() {}

void GameLayer::showEndHeads(int32_t) {}

void GameLayer::hideEndHeads(int32_t) {}

void GameLayer::playEndWaringSound(float) {}
