// First-time help bubbles: a small speech bubble with a one-line hint slides in with an elastic ease over
// the play screen and closes at the first touch anywhere, telling its opener (`par`, held weakly) once
// through `confirm` (PopLayerParent). The veil an opener puts behind it is the opener's to remove.
//
//   FreshHelp* help = FreshHelp::customerHelp();   // "fresh_help_customer"
//   help->setPar(opener);  bar->addChild(help, 1);
//
// The bubble is a nine-slice made of the archive images "freshhelpbg1.png" (top corner) to
// "freshhelpbg5.png" (side edge): the edges are one-pixel images stretched to the inner size, the inside is
// filled with (255, 247, 153), and the text ("TrebuchetMS-Bold" 11, colour (57, 15, 0), left-aligned) comes
// from the localized strings; a missing string leaves the bubble empty.
#pragma once

#include <string>

#include "ui/PopLayerParent.h"
#include "nodes/CCLayer.h"

class FreshHelp : public CCLayer {
public:
    static constexpr float kWidthInset = 30.5f;
    static constexpr float kHeightInset = 26.0f;
    static constexpr const char* kFont = "TrebuchetMS-Bold";
    static constexpr float kFontSize = 11.0f;

    static FreshHelp* customerHelp() { return obelCreate<FreshHelp>([](FreshHelp* h) { return h->initCustomerHelp(); }); }
    static FreshHelp* barHelp() { return obelCreate<FreshHelp>([](FreshHelp* h) { return h->initBarHelp(); }); }
    static FreshHelp* startUpClear(CGPoint at) {
        return obelCreate<FreshHelp>([&](FreshHelp* h) { return h->initStartUpClear(at); });
    }

    // The customer hint: comes to rest at (156.745, 83.19), 44 points higher on a tall screen.
    bool initCustomerHelp();
    // The swap hint: two balls and the gun picture turned over, and the bubble.
    bool initBarHelp();
    // The clearing hint: the bubble at the point, moving 235 points to the left.
    bool initStartUpClear(CGPoint at);

    // The bubble node of outer size width × height with the text, at `pos`, its text at `posTxt`; added to
    // the help.
    CCNode* addBackGround(float width, float height, const std::string& txt, CGPoint pos, CGPoint posTxt);

    void onEnter() override;
    void onExit() override;
    // Any touch closes the help.
    void ccTouchesBegan(NSSet* touches, UIEvent* event) override;

    // The opener, or nullptr once it has been destroyed.
    PopLayerParent* par() const { return par_.get(); }
    void setPar(PopLayerParent* par) { par_ = par; }
    // The last bubble made.
    CCNode* bubble() const { return bubble_; }
    // The hint's text (empty when the table lacks it).
    static std::string hintText(const std::string& key);

private:
    PopLayerParentRef par_;
    CCNode* bubble_ = nullptr;  // a child
    bool closed_ = false;
};
