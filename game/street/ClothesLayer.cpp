#include "street/ClothesLayer.h"

#include "support/CCArray.h"

void ClothesScrolLayer::onFrameUpdate(float dt) { KXCUIScrollLayer::onFrameUpdate(dt); }

ClothesLayer::ClothesLayer() = default;
ClothesLayer::~ClothesLayer() = default;

bool ClothesLayer::initWithGateItem(int32_t gateItem) {
    (void)gateItem;
    return CCLayer::init();
}

void ClothesLayer::scrollLayerRollingWillBegin(KXCUIScrollLayer*) {}
void ClothesLayer::scrollLayerRollingDidEnd(KXCUIScrollLayer*) {}
void ClothesLayer::confirm(NSObject*) {}
void ClothesLayer::cancel(NSObject*) {}
