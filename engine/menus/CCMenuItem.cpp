/*
 * Gives menu items their look and their action. A press arrives as selected() or unselected(),
 * which change only flags and looks, while activate() runs the stored block; subclasses do their
 * own work and leave the call of the block to CCMenuItem::activate(). The init methods go through
 * initWithBlock() before they add children, because it initialises the node itself. Size flows
 * upward: the label, the normal image or the shown sub item hands its size to setContentSize(),
 * which also sets the touch rectangle. The setIsEnabled() overrides compare the old flag with the
 * new one before the base class stores it, so a repeated call leaves the look alone.
 */
#include "menus/CCMenuItem.h"

#include "actions/CCActionTransform.h"
#include "labels/CCLabelAtlas.h"
#include "labels/CCLabelProtocol.h"
#include "labels/CCLabelTTF.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"

// ---- CCMenuItem ------------------------------------------------------------------------------------

ccMenuItemBlock CCMenuItem::blockForTarget(NSObject* target, SEL_MenuHandler selector) {
    // The target is not retained: whoever owns the item keeps its target alive.
    return [target, selector](NSObject* sender) {
        // A nil target or selector is tested at call time, so the returned block is itself never
        // empty and hasBlock() reports true even for a nil pair.
        if (target && selector) (target->*selector)(sender);
    };
}

CCMenuItem::CCMenuItem() = default;
CCMenuItem::~CCMenuItem() = default;

// An empty block is accepted; activate() then does nothing until setBlock() or setTarget()
// supplies one.
bool CCMenuItem::initWithBlock(ccMenuItemBlock block) {
    if (!CCNodeRGBA::init()) return false;
    _block = std::move(block);
    setAnchorPoint(ccp(0.5f, 0.5f));
    _isEnabled = true;
    _isSelected = false;
    _releaseBlockAtCleanup = true;
    return true;
}

void CCMenuItem::setContentSize(const CGSize& size) {
    CCNodeRGBA::setContentSize(size);
    // Any custom area is overwritten here, so setActiveArea() must come after whatever changes the
    // size, including setLabel(), setString() and a toggle's step to another sub item.
    _activeArea = CGRectMake(0, 0, size.width, size.height);
}

void CCMenuItem::cleanup() {
    // Dropping the block frees what it captured, which breaks a cycle when the block holds an
    // owner of this item. An item that is to be used again after a cleanup needs the flag turned
    // off or a new block.
    if (_releaseBlockAtCleanup) _block = nullptr;
    CCNodeRGBA::cleanup();
}

void CCMenuItem::activate() {
    if (!_isEnabled || !_block) return;
    // The block may remove this item (cleanup drops the block, the parent drops the item): both stay
    // alive until the call returns.
    Ref<CCMenuItem> self(this);
    // The copy also covers a block that calls setBlock() on its own item, which would otherwise
    // destroy the function while it runs.
    ccMenuItemBlock block = _block;
    block(this);
}

// ---- CCMenuItemLabel -------------------------------------------------------------------------------

bool CCMenuItemLabel::initWithLabel(CCNode* label, ccMenuItemBlock block) {
    if (!initWithBlock(std::move(block))) return false;
    _originalScale = 1.0f;
    _colorBackup = ccWHITE;
    setDisabledColor(ccc3(126, 126, 126));
    setLabel(label);
    _cascadeColorEnabled = _cascadeOpacityEnabled = true;
    return true;
}

void CCMenuItemLabel::setLabel(CCNode* label) {
    // Without this test, setting the same label again would remove it, perhaps freeing it, and
    // then add the dead pointer.
    if (label == _label) return;
    if (_label) removeChild(_label, true);
    _label = label;
    if (!label) return;
    addChild(label);
    // With its anchor at the corner and no offset, the label covers exactly the rectangle from (0,
    // 0) to the item's size.
    label->setAnchorPoint(ccp(0, 0));
    setContentSize(label->contentSize());
}

void CCMenuItemLabel::setString(const std::string& text) {
    // The cast gives null both for a missing label and for a node that is not a label; the text
    // and size then stay as they are.
    auto* labelProtocol = dynamic_cast<CCLabelProtocol*>(_label);
    if (!labelProtocol) return;
    labelProtocol->setString(text);
    setContentSize(_label->contentSize());
}

void CCMenuItemLabel::selected() {
    if (!_isEnabled) return;
    CCMenuItem::selected();
    if (CCAction* running = getActionByTag(kCCZoomActionTag)) {
        // A zoom is under way: the scale it reached is not the one to return to.
        stopAction(running);
    } else {
        // Recorded only when no zoom is running. If the item is pressed again while shrinking back
        // from 1.2 and stands at 1.1, the stored 1.0 is kept and the new target is 1.2 again, not
        // 1.32, so quick taps do not make the item grow.
        _originalScale = scale();
    }
    CCAction* zoom = CCScaleTo::actionWithDuration(0.1f, _originalScale * 1.2f);
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::unselected() {
    if (!_isEnabled) return;
    CCMenuItem::unselected();
    // The press zoom must end first, or two actions would set the scale at the same time.
    stopActionByTag(kCCZoomActionTag);
    CCAction* zoom = CCScaleTo::actionWithDuration(0.1f, _originalScale);
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::activate() {
    if (!_isEnabled) return;
    // Stops every action on the item, not only the zoom, and puts the scale back at once. This
    // precedes the block, so actions the block starts on the item are not cut off.
    stopAllActions();
    setScale(_originalScale);
    CCMenuItem::activate();
}

void CCMenuItemLabel::setIsEnabled(bool enabled) {
    if (_isEnabled != enabled) {
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(_label)) {
            if (enabled) {
                rgba->setColor(_colorBackup);
            } else {
                // The colour is saved before it is overwritten, and only on a real change of
                // state. Disabling twice would otherwise save the disabled colour, and enabling
                // could not bring the old one back.
                _colorBackup = rgba->color();
                rgba->setColor(_disabledColor);
            }
        }
    }
    CCMenuItem::setIsEnabled(enabled);
}

// ---- CCMenuItemAtlasFont ---------------------------------------------------------------------------

bool CCMenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, ccMenuItemBlock block) {
    // The start character goes through unsigned char because plain char may be signed: a byte of
    // 0xE0 becomes 224 instead of wrapping to 4294967264.
    auto label = Ref<CCLabelAtlas>::adopt(new CCLabelAtlas());
    // Negative cell sizes cannot be meant: they would wrap to huge unsigned sizes.
    if (itemWidth < 0 || itemHeight < 0 ||
        !label->initWithString(value, charMapFile, static_cast<unsigned int>(itemWidth),
                               static_cast<unsigned int>(itemHeight),
                               static_cast<unsigned int>(static_cast<unsigned char>(startCharMap))))
        return false;
    // The local reference keeps the label alive until initWithLabel() has made it a child.
    return initWithLabel(label.get(), std::move(block));
}

// ---- CCMenuItemFont --------------------------------------------------------------------------------

namespace {
unsigned int gFontSize = 32;
// A static inside a function is built on first use, so the name is ready even when other static
// initialisers ask for it.
std::string& defaultFontName() {
    static std::string name = "Marker Felt";
    return name;
}
}  // namespace

void CCMenuItemFont::setFontSize(unsigned int size) { gFontSize = size; }
unsigned int CCMenuItemFont::fontSize() { return gFontSize; }
void CCMenuItemFont::setFontName(const std::string& name) { defaultFontName() = name; }
const std::string& CCMenuItemFont::fontName() { return defaultFontName(); }

bool CCMenuItemFont::initWithString(const std::string& value, ccMenuItemBlock block) {
    // The item copies the defaults, so later calls to setFontName() or setFontSize() do not affect
    // it.
    _fontName = defaultFontName();
    _fontSize = gFontSize;
    CCLabelTTF* label = CCLabelTTF::labelWithString(value, _fontName, static_cast<float>(_fontSize));
    return initWithLabel(label, std::move(block));
}

void CCMenuItemFont::setFontSizeObj(unsigned int size) {
    _fontSize = size;
    recreateLabel();
}

void CCMenuItemFont::setFontNameObj(const std::string& name) {
    _fontName = name;
    recreateLabel();
}

// Reads the item's font fields, so callers store the new value first. The text is taken from the
// old label before it is replaced; if the new label fails to initialise, the old one stays on
// show.
void CCMenuItemFont::recreateLabel() {
    auto* current = dynamic_cast<CCLabelProtocol*>(_label);
    const std::string text = current ? current->string() : std::string();
    auto label = Ref<CCLabelTTF>::adopt(new CCLabelTTF());
    if (!label->initWithString(text, _fontName, static_cast<float>(_fontSize))) return;
    setLabel(label.get());
}

// ---- CCMenuItemSprite ------------------------------------------------------------------------------

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                            ccMenuItemBlock block) {
    if (!initWithBlock(std::move(block))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (_normalImage) setContentSize(_normalImage->contentSize());
    _cascadeColorEnabled = _cascadeOpacityEnabled = true;
    return true;
}

// The slot is passed by reference so that the member itself is updated. Callers must first rule
// out that the image is already in the slot, since removing it could free the node about to be
// added.
void CCMenuItemSprite::replaceImage(CCNode*& slot, CCNode* image) {
    if (image) image->setAnchorPoint(ccp(0, 0));
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) addChild(image, 0);
}

void CCMenuItemSprite::setNormalImage(CCNode* image) {
    if (image == _normalImage) return;
    replaceImage(_normalImage, image);
    // Only the normal image sets the item's size; a larger selected or disabled image does not
    // widen the touch area.
    if (image) setContentSize(image->contentSize());
    updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
    if (image == _selectedImage) return;
    replaceImage(_selectedImage, image);
    updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
    if (image == _disabledImage) return;
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    // Without a selected image the normal one stays visible, so a pressed item never goes blank.
    if (_normalImage) _normalImage->setVisible(!_selectedImage);
    if (_selectedImage) _selectedImage->setVisible(true);
    if (_disabledImage) _disabledImage->setVisible(false);
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    if (_normalImage) _normalImage->setVisible(true);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(false);
}

void CCMenuItemSprite::setIsEnabled(bool enabled) {
    if (_isEnabled == enabled) return;
    CCMenuItem::setIsEnabled(enabled);
    updateImagesVisibility();
}

// Works from the enabled flag alone and always hides the selected image. Changing an image or the
// enabled state during a press therefore ends the pressed look until selected() is called again.
void CCMenuItemSprite::updateImagesVisibility() {
    const bool showDisabled = !_isEnabled && _disabledImage;
    if (_normalImage) _normalImage->setVisible(!showDisabled);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(showDisabled);
}

// ---- CCMenuItemImage -------------------------------------------------------------------------------

bool CCMenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, ccMenuItemBlock block) {
    CCNode* normalSprite = CCSprite::spriteWithFile(normal);
    // An empty name leaves the slot nil without trying to load a file.
    CCNode* selectedSprite = selected.empty() ? nullptr : CCSprite::spriteWithFile(selected);
    CCNode* disabledSprite = disabled.empty() ? nullptr : CCSprite::spriteWithFile(disabled);
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, std::move(block));
}

void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame) {
    setNormalImage(CCSprite::spriteWithSpriteFrame(frame));
}
void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame) {
    setSelectedImage(CCSprite::spriteWithSpriteFrame(frame));
}
void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame) {
    setDisabledImage(CCSprite::spriteWithSpriteFrame(frame));
}

// ---- CCMenuItemToggle ------------------------------------------------------------------------------

CCArray* CCMenuItemToggle::arrayOfItems(std::initializer_list<CCMenuItem*> items) {
    CCArray* array = CCArray::arrayWithCapacity(2);
    for (CCMenuItem* item : items) {
        if (!item) break;
        array->addObject(item);
    }
    return array;
}

CCMenuItemToggle::CCMenuItemToggle() = default;
CCMenuItemToggle::~CCMenuItemToggle() = default;

bool CCMenuItemToggle::initWithItems(CCArray* items, ccMenuItemBlock block) {
    if (!initWithBlock(std::move(block))) return false;
    // The item keeps its own array, so later changes to the caller's array do not alter the cycle.
    // A nil array gives an empty toggle.
    CCArray* copy = CCArray::arrayWithCapacity(items ? items->count() : 0);
    if (items) copy->addObjectsFromArray(items);
    setSubItems(copy);
    _currentItem = nullptr;
    // Must be reset before the next call: setSelectedIndex() ignores an index equal to the current
    // one, and an old 0 would leave nothing shown.
    _selectedIndex = kNoSelection;
    setSelectedIndex(0);
    _cascadeColorEnabled = _cascadeOpacityEnabled = true;
    return true;
}

void CCMenuItemToggle::setSubItems(CCArray* items) { _subItems = items; }

CCMenuItem* CCMenuItemToggle::subItemAt(unsigned int index) const {
    if (!_subItems || index >= _subItems->count()) return nullptr;
    return dynamic_cast<CCMenuItem*>(_subItems->objectAtIndex(index));
}

// The kNoSelection value lies beyond the end of the array, so it yields nil through the ordinary
// range check.
CCMenuItem* CCMenuItemToggle::selectedItem() const { return subItemAt(_selectedIndex); }

void CCMenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index == _selectedIndex) return;
    CCMenuItem* item = subItemAt(index);
    if (!item) return;
    _selectedIndex = index;
    // Removed without cleanup because the sub item will be shown again: a cleanup would by default
    // drop its block. The sub-item array keeps it alive while it is off the screen.
    if (_currentItem) _currentItem->removeFromParentAndCleanup(false);
    addChild(item, 0);
    _currentItem = item;
    const CGSize size = item->contentSize();
    setContentSize(size);
    // Items are anchored at their middle, so a 100 by 40 sub item is placed at (50, 20) to fill
    // the toggle exactly.
    item->setPosition(ccp(size.width / 2, size.height / 2));
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    // The press is passed on so the shown sub item displays its own pressed look; its block is not
    // run by the toggle.
    if (CCMenuItem* item = selectedItem()) item->selected();
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    if (CCMenuItem* item = selectedItem()) item->unselected();
}

void CCMenuItemToggle::activate() {
    // The block sees the new index.
    if (_isEnabled && _subItems && _subItems->count() > 0) {
        // The index wraps: with three sub items it goes 0, 1, 2 and back to 0. With a single one
        // the result is 0 again and setSelectedIndex() returns early, yet the block still runs.
        const unsigned int next = _selectedIndex == kNoSelection ? 0 : (_selectedIndex + 1) % _subItems->count();
        setSelectedIndex(next);
    }
    CCMenuItem::activate();
}

void CCMenuItemToggle::setIsEnabled(bool enabled) {
    if (_isEnabled == enabled) return;
    CCMenuItem::setIsEnabled(enabled);
    // Hidden sub items are updated too, so one that is shown later already has the right state.
    for (unsigned int i = 0; _subItems && i < _subItems->count(); ++i)
        if (CCMenuItem* item = subItemAt(i)) item->setIsEnabled(enabled);
}
