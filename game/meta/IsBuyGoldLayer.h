// The not-enough-gold question: shown when the player wants to pay more gold than they have. OK lets the
// opener lead the player to the gold shop, the close cross goes back to where the player was; the pop-up
// knows nothing of prices or the shop and only tells its opener which button was pressed.
//
//   IsBuyGoldLayer* ask = IsBuyGoldLayer::node();   // initIsBuyGoldLayer
//   ask->setPar(this);                               // this: a PopLayerParent, held weakly
//   addChild(ask, 1002);
//   void confirm(NSObject* p) override { if (dynamic_cast<IsBuyGoldLayer*>(p)) … }   // OK: to the shop
//
// Both answers play the second button sound, take the pop-up off its parent and only then tell `par`
// (`confirm` for OK, `cancel` for the cross), so an opener may replace its own screen at once. Without an
// opener, or when the opener has been destroyed meanwhile, the pop-up just closes.
//
// Layout (points): the box "k1-ho.png" (image.ar) at (160.75, 289.5) and the title, sheet frame
// "jinbibuzu-clo.png", at (157.75, 314) on both screen heights; OK "queding1-clo.png" at (113, 262.5) and
// the cross "x-clo.png" at (209, 262.5), both 264.5 high on a tall screen, in a menu at the origin. The
// frames live in the sheet "spack1", which the pop-up loads when the frame cache lacks them.
#pragma once

#include "ui/PopLayerParent.h"
#include "ui/TopLayer.h"
#include "meta/QuestionBoxLayout.h"

class BubbleMenuItem;
class CCSprite;

class IsBuyGoldLayer : public TopLayer {
public:
    static constexpr float kTitleX = 157.75f, kTitleY = 314.0f;

    static IsBuyGoldLayer* node() {
        return obelCreate<IsBuyGoldLayer>([](IsBuyGoldLayer* l) { return l->initIsBuyGoldLayer(); });
    }

    bool initIsBuyGoldLayer();

    // OK pressed / the close cross pressed.
    void cbComfirm();
    void cbCancel();

    // The opener, or nullptr when none was set or it has been destroyed.
    PopLayerParent* par() const { return par_.get(); }
    void setPar(PopLayerParent* par) { par_ = par; }

    BubbleMenuItem* okButton() const { return ok_; }
    BubbleMenuItem* closeButton() const { return close_; }

private:
    PopLayerParentRef par_;
    BubbleMenuItem* ok_ = nullptr;     // children of the pop-up's menu
    BubbleMenuItem* close_ = nullptr;
};
