// The pop-up that tells how many classic stars a world needs, over a dark veil, with a close button that
// answers its opener (`par`) with `confirm`.
//
//   NotEnoughStar* p = NotEnoughStar::layerWithStar(40);
//   p->setPar(worldLayer);
//   worldLayer->addChild(p);
#pragma once

#include <cstdint>

#include "ui/PopLayerParent.h"
#include "nodes/CCLayer.h"

class CCLabelBMFont;

class NotEnoughStar : public CCLayerColor {
public:
    static NotEnoughStar* layerWithStar(int32_t stars) {
        return obelCreate<NotEnoughStar>([&](NotEnoughStar* l) { return l->initWithStar(stars); });
    }
    virtual bool initWithStar(int32_t stars);

    PopLayerParent* par() const { return _par.get(); }
    void setPar(PopLayerParent* par) { _par = PopLayerParentRef(par); }
    // The close button: the second button sound, the pop-up leaves its parent, then `confirm` to `par`.
    void cbComfirm(NSObject* sender);

    CCLabelBMFont* starLabel() const { return _starLabel; }

private:
    PopLayerParentRef _par;
    CCLabelBMFont* _starLabel = nullptr;  // a child
};
