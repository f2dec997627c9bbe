/*
 * Builds small windows for the house: a priced offer, a one-button notice, a bubble sprite and a
 * text box for the house name. Each init makes sure its frame sheets are loaded, then places
 * sprites and buttons, leaving out those that could not be made. A button press runs cbComfirm or
 * cbCancel, which pass the answer on with par_ through popLayerConfirm or popLayerCancel. The name
 * box also owns a text field that sits on the overlay, outside the node tree, so every way out
 * takes it down through removeField.
 */
#include "meta/HousePopups.h"

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "app/Layout.h"
#include "director/CCDirector.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "meta/BulletinLoadingLayer.h"
#include "nodes/CCScene.h"
#include "overlay/OverlayRoot.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSString.h"

namespace {

constexpr const char* kOkFrame = "queding1-clo.png";
constexpr const char* kCloseFrame = "x-clo.png";
constexpr const char* kPriceFont = "clothesPrice.fnt";
// Black at alpha 155 of 255, about 61% opaque, so the scene behind stays visible.
constexpr ccColor4B kHouseVeil{0, 0, 0, 155};

// The sheet holding `frame`, loaded from "image.ar" when the frame cache lacks the frame.
void ensureHouseSheet(const char* sheet, const char* frame) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for the whole sheet: when it is cached nothing is loaded, so callers must
    // name a frame that belongs to that sheet.
    if (cache->spriteFrameByName(frame)) return;
    addArchiveFrameName(cache, hdFileName(std::string(sheet) + ".plist"), hdFileName(std::string(sheet) + ".png"),
                        resourceArchivePath("image.ar"));
}

// Answers null when no sprite could be made; callers test the result before adding it.
CCSprite* houseFrame(const char* name, CGPoint at) {
    CCSprite* s = CCSprite::spriteWithSpriteFrameName(name);
    if (s) s->setPosition(at);
    return s;
}

BubbleMenuItem* houseButton(const char* frame, CGPoint at, std::function<void()> action) {
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        CCSprite::spriteWithSpriteFrameName(frame), nullptr, [action = std::move(action)](NSObject*) { action(); });
    if (item) item->setPosition(at);
    return item;
}

// A menu at the origin holding the buttons that exist.
void addHouseMenu(CCNode* to, std::initializer_list<BubbleMenuItem*> items) {
    CCMenu* menu = CCMenu::menuWithArray(nullptr);
    for (BubbleMenuItem* item : items)
        if (item) menu->addChild(item);
    // The buttons carry positions in the parent's coordinates, and a CCMenu otherwise starts at
    // the middle of the screen, which would shift them all.
    menu->setPosition(CGPointZero);
    to->addChild(menu);
}

}  // namespace

// ---- the open-floor offer ----

bool OpenHouseCellLayer::initOpenHouseCellLayer(int price) {
    if (!CCLayerColor::initWithColor(kHouseVeil)) return false;
    // Two sheets are needed: one is probed by the OK button's frame, the other by the title's.
    ensureHouseSheet("spack1", kOkFrame);
    ensureHouseSheet("hpack1", "kaizhang--ho.png");
    if (CheatSprite* box = CheatSprite::spriteWithFile("k2-ho.png")) {
        box->setPosition(ccp(QuestionBoxLayout::kBoxX, QuestionBoxLayout::kBoxY));
        addChild(box);
    }
    if (CCSprite* title = houseFrame("kaizhang--ho.png", ccp(kTitleX, kTitleY))) addChild(title);
    price_ = CCLabelBMFont::labelWithString(std::to_string(price), kPriceFont);
    if (price_) {
        price_->setPosition(ccp(kPriceX, kPriceY));
        addChild(price_);
    }
    const float y = Y(QuestionBoxLayout::kButtonY, QuestionBoxLayout::kButtonYTall);
    ok_ = houseButton(kOkFrame, ccp(QuestionBoxLayout::kOkX, y), [this] { cbComfirm(); });
    close_ = houseButton(kCloseFrame, ccp(QuestionBoxLayout::kCloseX, y), [this] { cbCancel(); });
    addHouseMenu(this, {ok_, close_});
    return true;
}

void OpenHouseCellLayer::cbComfirm() { popLayerConfirm(this, par_, PopUpClick::Second); }

void OpenHouseCellLayer::cbCancel() { popLayerCancel(this, par_, PopUpClick::Second); }

// ---- the locked-floor notice ----

bool LockCellHelp::initWithCellNumber(int cell) {
    (void)cell;
    if (!CCLayerColor::initWithColor(kHouseVeil)) return false;
    ensureHouseSheet("hpack1", "kuang-ho.png");
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const float cx = win.width / 2, cy = win.height / 2;
    if (CCSprite* box = houseFrame("kuang-ho.png", ccp(cx, cy))) addChild(box);
    if (CCSprite* note = houseFrame("meidaguan-ho.png", ccp(cx + kContentDX, cy + kContentDY))) addChild(note);
    ok_ = houseButton("queding-ho.png", ccp(cx + kOkDX, cy + kOkDY), [this] { cbComfirm(); });
    addHouseMenu(this, {ok_});
    return true;
}

void LockCellHelp::cbComfirm() { popLayerConfirm(this, par_, PopUpClick::Second); }

// ---- the ready bubble ----

bool PopHelp::initHouseCanOpenHelp() {
    if (!initWithArchName(this, hdFileName("yuncai-ho.png"), resourceArchivePath("image.ar"))) return false;
    ensureHouseSheet("hpack1", "gaidianmian-ho.png");
    // Read after the bubble's picture is loaded, since that picture gives the size. The text sits
    // slightly off centre: on a 100 × 60 bubble it would be at (53, 35).
    const CGSize s = contentSize();
    txt_ = houseFrame("gaidianmian-ho.png", ccp(s.width / 2 + 3, s.height / 2 + 5));
    if (txt_) addChild(txt_);
    return true;
}

// Hands the same opacity to the text sprite, so bubble and text fade together.
void PopHelp::setOpacity(uint8_t opacity) {
    CCSprite::setOpacity(opacity);
    if (txt_) txt_->setOpacity(opacity);
}

// ---- the house-name input ----

InputNameLayer::~InputNameLayer() {
    // The observer's block holds a bare pointer to this layer, so it must be gone before the layer
    // is.
    if (observer_) NSNotificationCenter::defaultCenter()->removeObserver(observer_);
    // Gone without an answer (its scene replaced): the field must not stay on the overlay.
    removeField();
}

bool InputNameLayer::initInputNameLayer() {
    if (!TopLayer::init()) return false;
    ensureHouseSheet("spack1", "wenbenkuang-ho.png");
    if (CheatSprite* box = CheatSprite::spriteWithFile("k1-ho.png")) {
        box->setPosition(ccp(QuestionBoxLayout::kBoxX, QuestionBoxLayout::kBoxY));
        addChild(box);
    }
    if (CCSprite* title = houseFrame("mingzi-ho.png", ccp(kTitleX, kTitleY))) addChild(title);
    input_ = houseFrame("wenbenkuang-ho.png", ccp(kInputX, kInputY));
    if (input_) addChild(input_);
    canInput_ = true;

    field_ = UITextField::textFieldWithFrame(CGRectMake(kFieldX, Y(kFieldY, kFieldYTall), kFieldW, kFieldH));
    if (field_) {
        field_->setFont(kFieldFont, kFieldFontSize);
        field_->setTextAlignment(kCCTextAlignmentCenter);
        field_->setClearButtonMode(UITextFieldViewModeAlways);
        // With no saved name the field starts empty. The text is set before the delegate and the
        // observer are in place.
        NSString* saved = GameDataManager::singleton()->saveInfo()->houseName();
        field_->setText(saved ? saved->str() : std::string());
        field_->setDelegate(this);
        if (OverlayRoot* overlay = OverlayRoot::sharedOverlay()) {
            overlay->addSubview(field_.get());
            field_->becomeFirstResponder();
        }
        // Passing the field as the object limits the block to changes of this field, not of other
        // text fields.
        observer_ = NSNotificationCenter::defaultCenter()->addObserverForName(
            kUITextFieldTextDidChangeNotification, field_.get(), [this](NSNotification* n) { txtChange(n); });
    }

    const float y = Y(QuestionBoxLayout::kButtonY, QuestionBoxLayout::kButtonYTall);
    ok_ = houseButton(kOkFrame, ccp(QuestionBoxLayout::kOkX, y), [this] { cbComfirm(); });
    close_ = houseButton(kCloseFrame, ccp(QuestionBoxLayout::kCloseX, y), [this] { cbCancel(); });
    // Told apart from the other pop-ups' OK of the same picture by the play harness's bot.
    if (ok_) ok_->setHolderName(kOkName);
    addHouseMenu(this, {ok_, close_});
    return true;
}

// Runs after each change: notes whether the text still fits kMaxUnits and tints the input frame
// when it does not. A text of exactly kMaxUnits still fits.
void InputNameLayer::txtChange(NSNotification*) {
    const std::size_t units = field_ ? field_->length() : 0;
    canInput_ = units <= kMaxUnits;
    if (input_) input_->setColor(canInput_ ? kWhite : kTooLong);
}

// Judges by the text before the edit: once it is too long only deletions pass, until txtChange
// finds that it fits again.
bool InputNameLayer::textField(UITextField*, NSRange, const std::string& replacement) {
    return replacement.empty() || canInput_;
}

// May be called repeatedly, as the destructor runs it again after an answer; a null field_ ends it
// at once. The delegate is cleared first so that giving up the focus cannot call back into this
// layer.
void InputNameLayer::removeField() {
    if (!field_) return;
    field_->setDelegate(nullptr);
    field_->resignFirstResponder();
    field_->removeFromSuperview();
    field_ = nullptr;
}

void InputNameLayer::cbComfirm() {
    // Measures the field itself instead of relying on canInput_. The null test also makes a second
    // press do nothing once the field is removed. An empty name is accepted.
    if (!field_ || field_->length() > kMaxUnits) return;
    Ref<InputNameLayer> keep(this);  // the answer may free the pop-up
    // Copied because removeField drops the field, while the text is needed again for the loader
    // below.
    const std::string text = field_->text();
    GameDataManager::singleton()->saveInfo()->setHouseName(NSString::stringWithUTF8String(std::string_view(text)));
    removeField();
    popLayerConfirm(this, par_, PopUpClick::Second);
    CCDirector* director = CCDirector::sharedDirector();
    // The name also serves as a redeem code. The loader goes on the running scene, not on this
    // layer, which has just been closed.
    if (CCScene* scene = director ? director->runningScene() : nullptr)
        if (BulletinLoadingLayer* loader = BulletinLoadingLayer::layerWithRedeemCode(text)) scene->addChild(loader);
}

void InputNameLayer::cbCancel() {
    // Keeps the layer alive until the end, as in cbComfirm; nothing is saved here.
    Ref<InputNameLayer> keep(this);
    removeField();
    popLayerCancel(this, par_, PopUpClick::Second);
}
