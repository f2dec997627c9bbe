// The base of the game's modal pop-ups: a window-sized colour layer (a black veil at alpha 155 by
// default) that claims and swallows every touch at priority -128.
//
//   class HintLayer : public TopLayer { bool init() override { if (!TopLayer::init()) return false; … } };
//   scene->addChild(TopLayer::node(), 100);
//
// The touch dispatcher asks the handler registered last first among equal priorities. A pop-up layer
// registers when it enters the stage, before its children, so its own menus (also -128) see a touch
// before the veil swallows it, while the menus of the screen underneath (registered earlier) see none.
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"

class TopLayer : public CCLayerColor {
public:
    static constexpr int kTouchPriority = -128;
    static constexpr uint8_t kVeilAlpha = 155;

    template <class T = TopLayer>
    static T* node() { return obelCreate<T>(); }
    // A transparent pop-up (see `initNotBlack`).
    template <class T = TopLayer>
    static T* nodeNotBlack() { return obelCreate<T>([](T* l) { return l->initNotBlack(); }); }
    template <class T = TopLayer>
    static T* layerWithAlpha(uint8_t alpha) {
        return obelCreate<T>([&](T* l) { return l->initWithAlpha(alpha); });
    }

    // Black at alpha 155, window-sized, touch enabled.
    bool init() override { return initWithAlpha(kVeilAlpha); }
    // Transparent and window-sized (the colour layer's plain init), touch enabled.
    virtual bool initNotBlack();
    // Black at the given alpha, window-sized, touch enabled.
    virtual bool initWithAlpha(uint8_t alpha);

    // A targeted handler at -128 that swallows.
    void registerWithTouchDispatcher() override;
    // Every touch is claimed.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
};
