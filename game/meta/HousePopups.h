// The small pop-ups the house shows over its floors, and the house-name input:
//
//   OpenHouseCellLayer  the offer to open a ready floor for a price in gold (OK / close)
//   LockCellHelp        the notice that a floor is still locked (OK only; the same for every floor)
//   PopHelp             the bubble over a floor that can be opened (the house fades it in and out)
//   InputNameLayer      the house name typed into a text field on the overlay; OK stores it as the house
//                       name and sends it to the game server as a redeem code
//
//   OpenHouseCellLayer* offer = OpenHouseCellLayer::layerWithPrice(800);
//   offer->setPar(this);                   // a PopLayerParent, held weakly
//   addChild(offer, 100);
//   void confirm(NSObject* p) override { if (dynamic_cast<OpenHouseCellLayer*>(p)) … }
//
// Every OK and close plays the second button sound, takes the pop-up off its parent and only then answers
// `par` with the pop-up (nothing is answered without an opener). The offer and the notice take no touches:
// their opener locks its own menus while they show. The name input swallows every touch.
//
// Frames: "spack1" holds the OK, the close cross, the name title and the entry box; "hpack1" holds the
// house's own frames. A pop-up loads the sheet it needs when the frame cache lacks it.
#pragma once

#include <cstdint>
#include <string>

#include "app/GameSaveInfos.h"
#include "ui/PopLayerParent.h"
#include "ui/TopLayer.h"
#include "meta/QuestionBoxLayout.h"
#include "nodes/CCLayer.h"
#include "overlay/UITextField.h"
#include "support/NSNotificationCenter.h"
#include "sprites/CCSprite.h"

class BubbleMenuItem;
class CCLabelBMFont;

class OpenHouseCellLayer : public CCLayerColor {
public:
    static constexpr float kTitleX = 161.0f, kTitleY = 313.25f;
    static constexpr float kPriceX = 179.135f, kPriceY = 298.715f;

    static OpenHouseCellLayer* layerWithPrice(int price) {
        return obelCreate<OpenHouseCellLayer>([&](OpenHouseCellLayer* l) { return l->initOpenHouseCellLayer(price); });
    }
    bool initOpenHouseCellLayer(int price);
    void cbComfirm();
    void cbCancel();
    PopLayerParent* par() const { return par_.get(); }
    void setPar(PopLayerParent* par) { par_ = par; }

    BubbleMenuItem* okButton() const { return ok_; }
    BubbleMenuItem* closeButton() const { return close_; }
    CCLabelBMFont* priceLabel() const { return price_; }

private:
    PopLayerParentRef par_;
    BubbleMenuItem* ok_ = nullptr;
    BubbleMenuItem* close_ = nullptr;
    CCLabelBMFont* price_ = nullptr;
};

class LockCellHelp : public CCLayerColor {
public:
    // From the centre of the screen.
    static constexpr float kContentDX = -4.0f, kContentDY = 6.0f;
    static constexpr float kOkDX = 96.75f, kOkDY = 22.0f;

    static LockCellHelp* layerWithCellNumber(int cell) {
        return obelCreate<LockCellHelp>([&](LockCellHelp* l) { return l->initWithCellNumber(cell); });
    }
    // The floor's number does not change what the notice shows.
    bool initWithCellNumber(int cell);
    void cbComfirm();
    PopLayerParent* par() const { return par_.get(); }
    void setPar(PopLayerParent* par) { par_ = par; }
    BubbleMenuItem* okButton() const { return ok_; }

private:
    PopLayerParentRef par_;
    BubbleMenuItem* ok_ = nullptr;
};

class PopHelp : public CCSprite {
public:
    static PopHelp* houseCanOpenHelp() {
        return obelCreate<PopHelp>([](PopHelp* p) { return p->initHouseCanOpenHelp(); });
    }
    // The bubble "yuncai-ho.png" of "image.ar" with its text frame a little right of and above its middle.
    bool initHouseCanOpenHelp();
    // The bubble and its text together.
    void setOpacity(uint8_t opacity) override;
    CCSprite* txt() const { return txt_; }

private:
    CCSprite* txt_ = nullptr;  // a child
};

class InputNameLayer : public TopLayer, public UITextFieldDelegate {
public:
    // The longest name OK takes, in UTF-16 units; one more turns the box red.
    static constexpr std::size_t kMaxUnits = GameSaveInfos::kMaxHouseNameUnits;
    static constexpr float kTitleX = 160.75f, kTitleY = 332.0f;
    static constexpr float kInputX = 161.75f, kInputY = 298.25f;
    // The field in the view's points (origin top left).
    static constexpr float kFieldX = 73.5f, kFieldY = 168.5f, kFieldYTall = 256.5f;
    static constexpr float kFieldW = 176.5f, kFieldH = 27.5f;
    static constexpr const char* kFieldFont = "TrebuchetMS-Bold";
    static constexpr float kFieldFontSize = 20;
    static constexpr ccColor3B kWhite{255, 255, 255};
    static constexpr ccColor3B kTooLong{255, 50, 50};
    // The OK button's name for the play harness's bot.
    static constexpr const char* kOkName = "#inputname_ok";

    static InputNameLayer* node() {
        return obelCreate<InputNameLayer>([](InputNameLayer* l) { return l->initInputNameLayer(); });
    }
    ~InputNameLayer() override;

    bool initInputNameLayer();
    // The field's text changed: the box white below 11 units, red from 11 (and OK then does nothing).
    void txtChange(NSNotification* notification);
    // A deletion is always allowed; anything else while the text was short enough.
    bool textField(UITextField* textField, NSRange range, const std::string& replacement) override;
    void cbComfirm();
    void cbCancel();
    PopLayerParent* par() const { return par_.get(); }
    void setPar(PopLayerParent* par) { par_ = par; }

    UITextField* field() const { return field_.get(); }
    CCSprite* input() const { return input_; }
    bool canInput() const { return canInput_; }
    BubbleMenuItem* okButton() const { return ok_; }
    BubbleMenuItem* closeButton() const { return close_; }

private:
    void removeField();

    PopLayerParentRef par_;
    Ref<UITextField> field_;   // on the overlay until the pop-up is answered
    CCSprite* input_ = nullptr;
    bool canInput_ = true;
    BubbleMenuItem* ok_ = nullptr;
    BubbleMenuItem* close_ = nullptr;
    NSObject* observer_ = nullptr;
};
