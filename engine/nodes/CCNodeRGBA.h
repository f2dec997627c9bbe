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

class CCNodeRGBA : public CCNode, public CCRGBAProtocol {
public:
    template <class T = CCNodeRGBA>
    static T* node() { return obelCreate<T>(); }

    bool init() override;

    ccColor3B color() const override { return _realColor; }
    void setColor(const ccColor3B& color) override;
    ccColor3B displayedColor() const override { return _displayedColor; }
    bool isCascadeColorEnabled() const override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { _cascadeColorEnabled = enabled; }
    void updateDisplayedColor(const ccColor3B& parentColor) override;

    uint8_t opacity() const override { return _realOpacity; }
    void setOpacity(uint8_t opacity) override;
    uint8_t displayedOpacity() const override { return _displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { _cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

protected:
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    ccColor3B _displayedColor = ccWHITE;
    ccColor3B _realColor = ccWHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
};
