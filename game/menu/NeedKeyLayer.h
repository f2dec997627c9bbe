// The pop-up of a gold-mode level whose key clothes the girl does not wear: a box with an OK button that
// offers the clothes shop. OK tells the delegate `confirm` with the clothes id (the pop-up stays until the
// scene changes); a touch anywhere else tells it `cancel` and removes the pop-up.
//
//   NeedKeyLayer* k = NeedKeyLayer::layerWithClothesID(50);
//   k->setDelegate(grid);
//   grid->addChild(k, 100);
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"

class BubbleMenuItem;
class CCMenu;

class NeedKeyDelegate {
public:
    virtual ~NeedKeyDelegate() = default;
    virtual void confirm(int32_t clothesId) = 0;
    virtual void cancel() = 0;
};

class NeedKeyLayer : public CCLayerColor {
public:
    static NeedKeyLayer* layerWithClothesID(int32_t clothesId) {
        return obelCreate<NeedKeyLayer>([&](NeedKeyLayer* l) { return l->initWithClothesID(clothesId); });
    }
    virtual bool initWithClothesID(int32_t clothesId);

    NeedKeyDelegate* delegate() const { return _delegate; }
    void setDelegate(NeedKeyDelegate* delegate) { _delegate = delegate; }
    int32_t clothesID() const { return _clothesId; }
    BubbleMenuItem* okItem() const { return _okItem; }

    // Standard touches (after the button's menu, which swallows what it takes): any other touch cancels.
    void ccTouchesBegan(NSSet* touches, UIEvent* event) override;

private:
    NeedKeyDelegate* _delegate = nullptr;
    int32_t _clothesId = 0;
    BubbleMenuItem* _okItem = nullptr;  // a child of the menu
    CCMenu* _menu = nullptr;            // a child
};
