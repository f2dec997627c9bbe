// Menu items: the touchable nodes of a CCMenu. The base class holds the action (a block taking the
// sender), the enabled and selected flags and the touch rectangle; the subclasses give the look:
//   CCMenuItemLabel      a label that zooms while pressed and greys out while disabled
//   CCMenuItemAtlasFont  a label item over a character-map label
//   CCMenuItemFont       a label item over a system-font label (class-wide default font and size)
//   CCMenuItemSprite     three image nodes (normal, selected, disabled), one shown at a time
//   CCMenuItemImage      a sprite item whose images are loaded from files
//   CCMenuItemToggle     cycles through sub items on every activation
//
//   auto* play = CCMenuItemSprite::itemWithNormalSprite(up, down, [](NSObject* sender) { … });
//   auto* quit = CCMenuItemFont::itemWithString("Quit", this, menu_selector(MyLayer::onQuit));
//   CCMenu* menu = CCMenu::menuWithItems({play, quit});
//
// An item never retains its target. Every "target, selector" form wraps the pair in a block that sends
// the selector to the target with the item; a nil target makes activation do nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "nodes/CCNodeRGBA.h"
#include "support/Selectors.h"

class CCArray;
class CCSpriteFrame;

// The action of an item: called with the item as the sender.
using ccMenuItemBlock = std::function<void(NSObject* sender)>;

// The one action tag of a label item's press zoom (both directions).
constexpr int kCCZoomActionTag = static_cast<int>(0xC0C05002u);

class CCMenuItem : public CCNodeRGBA {
public:
    template <class T = CCMenuItem>
    static T* itemWithTarget(NSObject* target, SEL_MenuHandler selector) {
        return obelCreate<T>([&](T* i) { return i->initWithTarget(target, selector); });
    }
    template <class T = CCMenuItem>
    static T* itemWithBlock(ccMenuItemBlock block) {
        return obelCreate<T>([&](T* i) { return i->initWithBlock(std::move(block)); });
    }
    // The block of a "target, selector" pair: the target is not retained; nil does nothing.
    static ccMenuItemBlock blockForTarget(NSObject* target, SEL_MenuHandler selector);

    CCMenuItem();
    ~CCMenuItem() override;

    bool init() override { return initWithBlock(nullptr); }
    bool initWithTarget(NSObject* target, SEL_MenuHandler selector) {
        return initWithBlock(blockForTarget(target, selector));
    }
    virtual bool initWithBlock(ccMenuItemBlock block);

    // Not used by the engine; subclasses may give their own touch rectangle.
    virtual CGRect rect() { return CGRectZero; }
    virtual void setRect(CGRect rect) { (void)rect; }

    // Also resets the active area to (0, 0, width, height).
    void setContentSize(const CGSize& size) override;
    // Releases the block when `releaseBlockAtCleanup` (the default), then the node's cleanup.
    void cleanup() override;

    virtual void selected() { _isSelected = true; }
    virtual void unselected() { _isSelected = false; }
    // Runs the block with the item, when enabled and a block is set.
    virtual void activate();
    virtual void setIsEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    bool isSelected() const { return _isSelected; }
    void setEnabled(bool enabled) { setIsEnabled(enabled); }

    void setBlock(ccMenuItemBlock block) { _block = std::move(block); }
    void setTarget(NSObject* target, SEL_MenuHandler selector) { setBlock(blockForTarget(target, selector)); }
    bool hasBlock() const { return static_cast<bool>(_block); }

    bool releaseBlockAtCleanup() const { return _releaseBlockAtCleanup; }
    void setReleaseBlockAtCleanup(bool release) { _releaseBlockAtCleanup = release; }
    CGRect activeArea() const { return _activeArea; }
    void setActiveArea(CGRect area) { _activeArea = area; }

protected:
    ccMenuItemBlock _block;
    bool _isEnabled = true;
    bool _isSelected = false;
    bool _releaseBlockAtCleanup = true;
    CGRect _activeArea;
};

// A text label (any node that adopts CCLabelProtocol and CCRGBAProtocol) that zooms by 1.2 while pressed.
class CCMenuItemLabel : public CCMenuItem {
public:
    template <class T = CCMenuItemLabel>
    static T* itemWithLabel(CCNode* label) {
        return obelCreate<T>([&](T* i) { return i->initWithLabel(label, nullptr); });
    }
    template <class T = CCMenuItemLabel>
    static T* itemWithLabel(CCNode* label, NSObject* target, SEL_MenuHandler selector) {
        return obelCreate<T>([&](T* i) { return i->initWithLabel(label, target, selector); });
    }
    template <class T = CCMenuItemLabel>
    static T* itemWithLabel(CCNode* label, ccMenuItemBlock block) {
        return obelCreate<T>([&](T* i) { return i->initWithLabel(label, std::move(block)); });
    }

    bool initWithLabel(CCNode* label, NSObject* target, SEL_MenuHandler selector) {
        return initWithLabel(label, blockForTarget(target, selector));
    }
    virtual bool initWithLabel(CCNode* label, ccMenuItemBlock block);

    CCNode* label() const { return _label; }
    // Replaces the label (the old one is removed with cleanup); the item takes the label's size.
    void setLabel(CCNode* label);
    // Sets the label's text and takes its new size.
    void setString(const std::string& text);
    ccColor3B disabledColor() const { return _disabledColor; }
    void setDisabledColor(ccColor3B color) { _disabledColor = color; }

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;

protected:
    CCNode* _label = nullptr;  // a child: owned through the child array
    ccColor3B _colorBackup = ccWHITE;
    ccColor3B _disabledColor = ccc3(126, 126, 126);
    float _originalScale = 1.0f;
};

// A label item over a character-map label.
class CCMenuItemAtlasFont : public CCMenuItemLabel {
public:
    template <class T = CCMenuItemAtlasFont>
    static T* itemWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                             char startCharMap) {
        return itemWithString<T>(value, charMapFile, itemWidth, itemHeight, startCharMap, ccMenuItemBlock());
    }
    template <class T = CCMenuItemAtlasFont>
    static T* itemWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                             char startCharMap, NSObject* target, SEL_MenuHandler selector) {
        return itemWithString<T>(value, charMapFile, itemWidth, itemHeight, startCharMap,
                                 blockForTarget(target, selector));
    }
    template <class T = CCMenuItemAtlasFont>
    static T* itemWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                             char startCharMap, ccMenuItemBlock block) {
        return obelCreate<T>([&](T* i) {
            return i->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
        });
    }
    // Older names.
    template <class T = CCMenuItemAtlasFont, class... A>
    static T* itemFromString(A&&... args) {
        return itemWithString<T>(std::forward<A>(args)...);
    }

    bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, NSObject* target, SEL_MenuHandler selector) {
        return initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, blockForTarget(target, selector));
    }
    bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, ccMenuItemBlock block);
    template <class... A>
    bool initFromString(A&&... args) {
        return initWithString(std::forward<A>(args)...);
    }
};

// A label item over a system-font label; new items take the class-wide font name and size.
class CCMenuItemFont : public CCMenuItemLabel {
public:
    template <class T = CCMenuItemFont>
    static T* itemWithString(const std::string& value) {
        return itemWithString<T>(value, ccMenuItemBlock());
    }
    template <class T = CCMenuItemFont>
    static T* itemWithString(const std::string& value, NSObject* target, SEL_MenuHandler selector) {
        return itemWithString<T>(value, blockForTarget(target, selector));
    }
    template <class T = CCMenuItemFont>
    static T* itemWithString(const std::string& value, ccMenuItemBlock block) {
        return obelCreate<T>([&](T* i) { return i->initWithString(value, std::move(block)); });
    }
    template <class T = CCMenuItemFont, class... A>
    static T* itemFromString(A&&... args) {
        return itemWithString<T>(std::forward<A>(args)...);
    }

    // The defaults of items made from now on: 32 points, "Marker Felt".
    static void setFontSize(unsigned int size);
    static unsigned int fontSize();
    static void setFontName(const std::string& name);
    static const std::string& fontName();

    bool initWithString(const std::string& value, NSObject* target, SEL_MenuHandler selector) {
        return initWithString(value, blockForTarget(target, selector));
    }
    bool initWithString(const std::string& value, ccMenuItemBlock block);
    template <class... A>
    bool initFromString(A&&... args) {
        return initWithString(std::forward<A>(args)...);
    }

    // This item's font; each change makes a new label with the current text.
    void setFontSizeObj(unsigned int size);
    unsigned int fontSizeObj() const { return _fontSize; }
    void setFontNameObj(const std::string& name);
    const std::string& fontNameObj() const { return _fontName; }

private:
    void recreateLabel();

    unsigned int _fontSize = 0;
    std::string _fontName;
};

// Three image nodes (each adopting CCRGBAProtocol, usually sprites); the selected and disabled ones may
// be nil, and then the normal image stands in.
class CCMenuItemSprite : public CCMenuItem {
public:
    template <class T = CCMenuItemSprite>
    static T* itemWithNormalSprite(CCNode* normal, CCNode* selected) {
        return itemWithNormalSprite<T>(normal, selected, nullptr, ccMenuItemBlock());
    }
    template <class T = CCMenuItemSprite>
    static T* itemWithNormalSprite(CCNode* normal, CCNode* selected, NSObject* target, SEL_MenuHandler selector) {
        return itemWithNormalSprite<T>(normal, selected, nullptr, blockForTarget(target, selector));
    }
    template <class T = CCMenuItemSprite>
    static T* itemWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, NSObject* target,
                                   SEL_MenuHandler selector) {
        return itemWithNormalSprite<T>(normal, selected, disabled, blockForTarget(target, selector));
    }
    template <class T = CCMenuItemSprite>
    static T* itemWithNormalSprite(CCNode* normal, CCNode* selected, ccMenuItemBlock block) {
        return itemWithNormalSprite<T>(normal, selected, nullptr, std::move(block));
    }
    template <class T = CCMenuItemSprite>
    static T* itemWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, ccMenuItemBlock block) {
        return obelCreate<T>(
            [&](T* i) { return i->initWithNormalSprite(normal, selected, disabled, std::move(block)); });
    }
    // Older names.
    template <class T = CCMenuItemSprite, class... A>
    static T* itemFromNormalSprite(A&&... args) {
        return itemWithNormalSprite<T>(std::forward<A>(args)...);
    }

    bool initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, NSObject* target,
                              SEL_MenuHandler selector) {
        return initWithNormalSprite(normal, selected, disabled, blockForTarget(target, selector));
    }
    virtual bool initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, ccMenuItemBlock block);
    template <class... A>
    bool initFromNormalSprite(A&&... args) {
        return initWithNormalSprite(std::forward<A>(args)...);
    }

    CCNode* normalImage() const { return _normalImage; }
    void setNormalImage(CCNode* image);
    CCNode* selectedImage() const { return _selectedImage; }
    void setSelectedImage(CCNode* image);
    CCNode* disabledImage() const { return _disabledImage; }
    void setDisabledImage(CCNode* image);

    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;
    // Shows the normal image, or the disabled one while disabled when there is one.
    void updateImagesVisibility();

protected:
    // Replaces one image slot: the new node (anchor (0, 0)) becomes a child, the old one is removed.
    void replaceImage(CCNode*& slot, CCNode* image);

    CCNode* _normalImage = nullptr;    // children: owned through the child array
    CCNode* _selectedImage = nullptr;
    CCNode* _disabledImage = nullptr;
};

// A sprite item whose images come from files (selected and disabled only when a name is given).
class CCMenuItemImage : public CCMenuItemSprite {
public:
    template <class T = CCMenuItemImage>
    static T* itemWithNormalImage(const std::string& normal, const std::string& selected) {
        return itemWithNormalImage<T>(normal, selected, std::string(), ccMenuItemBlock());
    }
    template <class T = CCMenuItemImage>
    static T* itemWithNormalImage(const std::string& normal, const std::string& selected, NSObject* target,
                                  SEL_MenuHandler selector) {
        return itemWithNormalImage<T>(normal, selected, std::string(), blockForTarget(target, selector));
    }
    template <class T = CCMenuItemImage>
    static T* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                  const std::string& disabled) {
        return itemWithNormalImage<T>(normal, selected, disabled, ccMenuItemBlock());
    }
    template <class T = CCMenuItemImage>
    static T* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, NSObject* target, SEL_MenuHandler selector) {
        return itemWithNormalImage<T>(normal, selected, disabled, blockForTarget(target, selector));
    }
    template <class T = CCMenuItemImage>
    static T* itemWithNormalImage(const std::string& normal, const std::string& selected, ccMenuItemBlock block) {
        return itemWithNormalImage<T>(normal, selected, std::string(), std::move(block));
    }
    template <class T = CCMenuItemImage>
    static T* itemWithNormalImage(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, ccMenuItemBlock block) {
        return obelCreate<T>(
            [&](T* i) { return i->initWithNormalImage(normal, selected, disabled, std::move(block)); });
    }
    template <class T = CCMenuItemImage, class... A>
    static T* itemFromNormalImage(A&&... args) {
        return itemWithNormalImage<T>(std::forward<A>(args)...);
    }

    bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             NSObject* target, SEL_MenuHandler selector) {
        return initWithNormalImage(normal, selected, disabled, blockForTarget(target, selector));
    }
    bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             ccMenuItemBlock block);
    template <class... A>
    bool initFromNormalImage(A&&... args) {
        return initWithNormalImage(std::forward<A>(args)...);
    }

    void setNormalSpriteFrame(CCSpriteFrame* frame);
    void setSelectedSpriteFrame(CCSpriteFrame* frame);
    void setDisabledSpriteFrame(CCSpriteFrame* frame);
};

// Shows one of its sub items and moves to the next on every activation (before the block runs).
class CCMenuItemToggle : public CCMenuItem {
public:
    // The sub items up to the first nil.
    template <class T = CCMenuItemToggle>
    static T* itemWithTarget(NSObject* target, SEL_MenuHandler selector, std::initializer_list<CCMenuItem*> items) {
        return itemWithItems<T>(arrayOfItems(items), blockForTarget(target, selector));
    }
    template <class T = CCMenuItemToggle>
    static T* itemWithItems(CCArray* items) {
        return itemWithItems<T>(items, ccMenuItemBlock());
    }
    template <class T = CCMenuItemToggle>
    static T* itemWithItems(CCArray* items, ccMenuItemBlock block) {
        return obelCreate<T>([&](T* i) { return i->initWithItems(items, std::move(block)); });
    }
    // A new array of the items before the first nil.
    static CCArray* arrayOfItems(std::initializer_list<CCMenuItem*> items);

    CCMenuItemToggle();
    ~CCMenuItemToggle() override;

    virtual bool initWithItems(CCArray* items, ccMenuItemBlock block);

    // Shows the sub item at the index; an index outside the sub items changes nothing.
    void setSelectedIndex(unsigned int index);
    unsigned int selectedIndex() const { return _selectedIndex; }
    // The sub item at the selected index; nil when there is none.
    CCMenuItem* selectedItem() const;
    CCMenuItem* currentItem() const { return _currentItem; }
    void setCurrentItem(CCMenuItem* item) { _currentItem = item; }
    CCArray* subItems() const { return _subItems.get(); }
    void setSubItems(CCArray* items);

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;

    static constexpr unsigned int kNoSelection = 0xFFFFFFFFu;

private:
    // The sub item at the index; nil outside the array (or for an entry that is not an item).
    CCMenuItem* subItemAt(unsigned int index) const;

    unsigned int _selectedIndex = kNoSelection;
    Ref<CCArray> _subItems;
    CCMenuItem* _currentItem = nullptr;  // shown as a child; owned through the sub-item array
};
