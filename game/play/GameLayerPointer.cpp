// The aim pointer from the controller's side: made at the shooter, stretched to the aim target, turned,
// tinted and faded. Least form until the pointer piece exists: no pointer is made.
#include "play/GameLayer.h"

void GameLayer::addPointer() {}

void GameLayer::pointerStretchTo(float) {}

void GameLayer::setPointerScaleY(float) {}

void GameLayer::setPointerRotation(float) {}

void GameLayer::pointerChangeColorTo(int32_t) {}

void GameLayer::pointerFadeTo(float, uint8_t) {}
