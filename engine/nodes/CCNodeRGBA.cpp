#include "nodes/CCNodeRGBA.h"

namespace {
uint8_t combine(uint8_t parent, uint8_t real) { return static_cast<uint8_t>(parent * real / 255.0); }
}  // namespace

bool CCNodeRGBA::init() {
    if (!CCNode::init()) return false;
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = ccWHITE;
    _cascadeColorEnabled = _cascadeOpacityEnabled = false;
    return true;
}

void CCNodeRGBA::setOpacity(uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    if (!_cascadeOpacityEnabled) return;
    uint8_t parentOpacity = 255;
    if (auto* p = dynamic_cast<CCRGBAProtocol*>(_parent); p && p->isCascadeOpacityEnabled())
        parentOpacity = p->displayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void CCNodeRGBA::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = combine(parentOpacity, _realOpacity);
    if (!_cascadeOpacityEnabled) return;
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(childAt(i))) c->updateDisplayedOpacity(_displayedOpacity);
}

void CCNodeRGBA::setColor(const ccColor3B& color) {
    _displayedColor = _realColor = color;
    if (!_cascadeColorEnabled) return;
    ccColor3B parentColor = ccWHITE;
    if (auto* p = dynamic_cast<CCRGBAProtocol*>(_parent); p && p->isCascadeColorEnabled())
        parentColor = p->displayedColor();
    updateDisplayedColor(parentColor);
}

void CCNodeRGBA::updateDisplayedColor(const ccColor3B& parentColor) {
    _displayedColor.r = combine(parentColor.r, _realColor.r);
    _displayedColor.g = combine(parentColor.g, _realColor.g);
    _displayedColor.b = combine(parentColor.b, _realColor.b);
    if (!_cascadeColorEnabled) return;
    for (unsigned int i = 0; i < childrenCount(); ++i)
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(childAt(i))) c->updateDisplayedColor(_displayedColor);
}
