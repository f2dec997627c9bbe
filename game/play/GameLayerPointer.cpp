// The aim pointer from the controller's side: made at the shooter anchored at its bottom centre, turned to
// the aim (90 − a degrees), hidden (opacity 0) until the aim-line bonus or a special gun shows it, stretched
// to the aim target, tinted with the ready ball's colour (only the arrow takes it) and faded.
#include <algorithm>

#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "play/BallColor.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/Pointer.h"

namespace {
}

void GameLayer::addPointer() {
    if (pointer) return;
    pointer = Pointer::pointer();
    if (!pointer) return;
    pointer->setPosition(mapData ? mapData->obelPosition() : CGPointZero);
    pointer->setRotation(90.0f - gunAngle * 180.0f / kPi);
    pointer->setOpacity(0);
    addChild(pointer, kZPointer);
}

void GameLayer::pointerStretchTo(float distance) {
    if (!pointer) return;
    const float h = pointer->contentSize().height;
    if (h > 0) pointer->setScaleY(distance / h);
}

void GameLayer::setPointerScaleY(float scale) {
    if (pointer) pointer->setScaleY(scale);
}

void GameLayer::setPointerRotation(float degrees) {
    if (pointer) pointer->setRotation(degrees);
}

void GameLayer::pointerChangeColorTo(int32_t color) {
    if (pointer) pointer->changeColorTo(ballColor3B(color));
}

void GameLayer::pointerFadeTo(float duration, uint8_t opacity) {
    if (!pointer) return;
    pointer->stopAllActions();
    pointer->runAction(CCFadeTo::actionWithDuration(duration, opacity));
}
