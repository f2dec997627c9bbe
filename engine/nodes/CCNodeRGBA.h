// CCNodeRGBA: a node with a colour and an opacity that can cascade down the tree, so that tinting or
// fading a parent tints or fades its children. Sprites, labels, menu items and colour layers derive
// from it. CCRGBAProtocol is what cascading passes through: only objects adopting it take part.
//
// Displayed value = trunc(parent's displayed × own real ÷ 255.0), per colour component and for opacity.
// Adding a child to a cascading parent does not tell the child; the next set on the parent does.
#pragma once

#include <cstdint>

#include "nodes/CCNode.h"

class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;

    virtual ccColor3B color() const = 0;
    virtual void setColor(const ccColor3B& color) = 0;
    virtual ccColor3B displayedColor() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;
    virtual void updateDisplayedColor(const ccColor3B& parentColor) = 0;

    virtual uint8_t opacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual uint8_t displayedOpacity() const = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;
    virtual void updateDisplayedOpacity(uint8_t parentOpacity) = 0;

    // Optional: whether opacity is folded into the colour (premultiplied drawing). Default: no.
    virtual void setOpacityModifyRGB(bool value) { (void)value; }
    virtual bool doesOpacityModifyRGB() const { return false; }
};

// The colour and opacity state and its cascading, over any node class: CCNodeRGBA is it over CCNode,
// CCLayerRGBA over CCLayer. `Base` must offer `parent()`, `childrenCount()` and `childAt(i)`.
template <class Base>
class CCRGBACascade : public Base, public CCRGBAProtocol {
public:
    ccColor3B color() const override { return _realColor; }
    void setColor(const ccColor3B& color) override {
        _displayedColor = _realColor = color;
        if (!_cascadeColorEnabled) return;
        ccColor3B parentColor = ccWHITE;
        if (auto* p = dynamic_cast<CCRGBAProtocol*>(this->parent()); p && p->isCascadeColorEnabled())
            parentColor = p->displayedColor();
        updateDisplayedColor(parentColor);
    }
    ccColor3B displayedColor() const override { return _displayedColor; }
    bool isCascadeColorEnabled() const override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { _cascadeColorEnabled = enabled; }
    void updateDisplayedColor(const ccColor3B& parentColor) override {
        _displayedColor.r = combine(parentColor.r, _realColor.r);
        _displayedColor.g = combine(parentColor.g, _realColor.g);
        _displayedColor.b = combine(parentColor.b, _realColor.b);
        if (!_cascadeColorEnabled) return;
        for (unsigned int i = 0; i < this->childrenCount(); ++i)
            if (auto* c = dynamic_cast<CCRGBAProtocol*>(this->childAt(i))) c->updateDisplayedColor(_displayedColor);
    }

    uint8_t opacity() const override { return _realOpacity; }
    void setOpacity(uint8_t opacity) override {
        _displayedOpacity = _realOpacity = opacity;
        if (!_cascadeOpacityEnabled) return;
        uint8_t parentOpacity = 255;
        if (auto* p = dynamic_cast<CCRGBAProtocol*>(this->parent()); p && p->isCascadeOpacityEnabled())
            parentOpacity = p->displayedOpacity();
        updateDisplayedOpacity(parentOpacity);
    }
    uint8_t displayedOpacity() const override { return _displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { _cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        _displayedOpacity = combine(parentOpacity, _realOpacity);
        if (!_cascadeOpacityEnabled) return;
        for (unsigned int i = 0; i < this->childrenCount(); ++i)
            if (auto* c = dynamic_cast<CCRGBAProtocol*>(this->childAt(i))) c->updateDisplayedOpacity(_displayedOpacity);
    }

protected:
    static uint8_t combine(uint8_t parent, uint8_t real) { return static_cast<uint8_t>(parent * real / 255.0); }
    // The state after init: white, opaque, no cascading.
    void resetRGBA() {
        _displayedOpacity = _realOpacity = 255;
        _displayedColor = _realColor = ccWHITE;
        _cascadeColorEnabled = _cascadeOpacityEnabled = false;
    }

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    ccColor3B _displayedColor = ccWHITE;
    ccColor3B _realColor = ccWHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
};

class CCNodeRGBA : public CCRGBACascade<CCNode> {
public:
    template <class T = CCNodeRGBA>
    static T* node() { return obelCreate<T>(); }

    bool init() override;
};
