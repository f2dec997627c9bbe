// The help pages: five pages in a horizontal carousel that explain the props, the special balls and the
// scoring with pictures and localised texts, five page dots (the current one lit), a close button, and the
// player's identifier in the lower-left corner for support. Closing tells the opener through `confirm`.
//
//   HelpLayer* help = HelpLayer::node();
//   help->setPar(this);                  // a PopLayerParent: its confirm() hears the close
//   addChild(help, 11);
//
// The layer does not block touches itself: the opener turns its own buttons off while the help shows and
// back on in `confirm`. Positions are of the 480-point layout, 44 points higher on a tall window, where the
// border art is added too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KXControls/KXCUIExhibitionLayer.h"
#include "ui/PopLayerParent.h"
#include "nodes/CCLayer.h"
#include "support/NSObject.h"

class BubbleMenuItem;
class CCSprite;
class CCLabelTTF;

class HelpLayer : public CCLayer, public KXCUIExhibitionLayerDelegate {
public:
    static constexpr int kPageCount = 5;
    static constexpr const char* kSheet = "helppack1";
    static constexpr const char* kTextFont = "TrebuchetMS-Bold";
    static constexpr float kTextSize = 18;
    static constexpr float kIdSize = 12;
    static constexpr float kTextWidth = 233.5f;
    // The pages' text colour, a dark blue (red, green, blue).
    static constexpr uint8_t kTextColour[3] = {2, 24, 105};
    static constexpr const char* kDotOn = "dian1-hlp.png";
    static constexpr const char* kDotOff = "dian2-hlp.png";
    static constexpr const char* kIdFormat = "PlayerID:";
    // The identifier's lower left corner: a little in from the screen's corner, so its first letter does not
    // stand against the screen's edge.
    static constexpr float kIdX = 4, kIdY = 2;

    // The pages: each page's text (its key, box height and centre) and its pictures (frame and centre), on
    // the 480-point layout (44 points higher on a tall window); the text box is kTextWidth wide.
    struct PagePicture {
        const char* frame;
        float x, y;
    };
    struct PageLayout {
        const char* textKey;
        float textHeight, textX, textY;
        std::vector<PagePicture> pictures;
    };
    static const std::vector<PageLayout>& pageLayouts();

    static HelpLayer* node() { return obelCreate<HelpLayer>(); }
    bool init() override;

    // Puts page `page`'s text and pictures (0 to 4) on `node`; any other number adds nothing.
    void addHelpPage(int32_t page, CCNode* node);
    // The current page's dot lit, every other dot plain.
    void didEndRollPage(KXCUIExhibitionLayer* layer) override;
    // The close button: the layer leaves and its opener hears `confirm` once.
    void cbComfirm(NSObject* sender = nullptr);

    PopLayerParent* par() const { return par_.get(); }
    void setPar(PopLayerParent* par) { par_ = PopLayerParentRef(par); }

    KXCUIExhibitionLayer* pages() const { return pages_; }
    const std::vector<Ref<CCSprite>>& dots() const { return dots_; }
    CCLabelTTF* idLabel() const { return idLabel_; }
    BubbleMenuItem* closeButton() const { return close_; }
    // The identifier text: "PlayerID:" and the device's identifier, nothing after it when there is none.
    static std::string playerIdText();
    // Page dot i's place on the 480-point layout of a window `width` wide (44 points higher on a tall one).
    static CGPoint dotPosition(int i, float width) { return CGPointMake(width / 2 - 23.65f + 11.825f * i, 32.3575f); }

private:
    PopLayerParentRef par_;
    std::vector<Ref<CCSprite>> dots_;
    KXCUIExhibitionLayer* pages_ = nullptr;  // a child
    CCLabelTTF* idLabel_ = nullptr;          // a child
    BubbleMenuItem* close_ = nullptr;        // in a child menu
    bool closed_ = false;
};
