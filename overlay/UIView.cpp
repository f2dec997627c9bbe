/*
 * Keeps view frames, measured from the top left with y down, in step with engine nodes whose y
 * runs up, and draws labels and stretched pictures as child nodes fitted to those frames. Setting
 * a frame or gaining a parent repositions the node at once. A frame change then reaches the
 * frameChanged hook, where a label only marks itself stale if its size differs, while a nine-slice
 * picture lays its parts out again. Stale labels rebuild their text nodes at the next visit, just
 * before drawing.
 */
#include "overlay/UIView.h"

#include <algorithm>
#include <cmath>

#include "labels/CCLabelTTF.h"
#include "nodes/CCLayer.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UITextField.h"
#include "platform/TextRenderer.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"

// ---- UIView -----------------------------------------------------------------------------------------------

UIView* UIView::viewWithFrame(const CGRect& frame) {
    return obelCreate<UIView>([&](UIView* v) { return v->initWithFrame(frame); });
}

bool UIView::initWithFrame(const CGRect& frame) {
    if (!CCNode::init()) return false;
    // placeNode sets the position to the frame's centre, so the anchor has to stay in the middle
    // or the view would sit half its size off.
    setAnchorPoint(CGPointMake(0.5f, 0.5f));
    setFrame(frame);
    return true;
}

void UIView::setFrame(const CGRect& frame) {
    _frame = frame;
    setContentSize(frame.size);
    if (_backgroundNode) _backgroundNode->setContentSize(frame.size);
    placeNode();
    // A subview's node y is counted from this view's height, so its node must move when the height
    // changes although its own frame did not.
    for (UIView* v : subviews()) v->placeNode();
    frameChanged();
}

CGPoint UIView::center() const {
    return CGPointMake(_frame.origin.x + _frame.size.width / 2, _frame.origin.y + _frame.size.height / 2);
}

void UIView::setCenter(const CGPoint& c) {
    setFrame(CGRectMake(c.x - _frame.size.width / 2, c.y - _frame.size.height / 2, _frame.size.width,
                        _frame.size.height));
}

void UIView::addSubview(UIView* view) {
    if (!view || view == this) return;
    // A node has one parent, so the view leaves the old one first. Passing false keeps its running
    // actions and timers for the new place.
    if (view->parent()) view->removeFromParentAndCleanup(false);
    addChild(view);
}

void UIView::removeFromSuperview() {
    if (parent()) removeFromParentAndCleanup(true);
}

UIView* UIView::superview() const { return dynamic_cast<UIView*>(parent()); }

// Returns a snapshot, so a caller may add or remove views while walking it. Children that are not
// views, such as the background layer and a label's text nodes, are left out.
std::vector<UIView*> UIView::subviews() const {
    std::vector<UIView*> out;
    if (CCArray* kids = children())
        for (NSObject* o : *kids)
            if (auto* v = dynamic_cast<UIView*>(o)) out.push_back(v);
    return out;
}

void UIView::setBackgroundColor(const ccColor4B& color) {
    _backgroundColor = color;
    // The layer is made at the first colour that is not fully transparent, at z -1 to lie behind
    // the subviews. Later colours, including alpha 0, only recolour it.
    if (!_backgroundNode && color.a > 0 && OverlayRoot::canDraw()) {
        _backgroundNode = CCLayerColor::layerWithColor(color, _frame.size.width, _frame.size.height);
        if (_backgroundNode) addChild(_backgroundNode, -1);
        return;
    }
    if (_backgroundNode) {
        _backgroundNode->setColor(ccColor3B{color.r, color.g, color.b});
        _backgroundNode->setOpacity(color.a);
    }
}

// Adds up the origins of the superviews: a label at (16, 20) in a box at (25, 150) gives (41,
// 170). Scaling of the nodes is not counted.
CGRect UIView::frameInOverlay() const {
    CGRect r = _frame;
    for (const UIView* s = superview(); s; s = s->superview()) {
        r.origin.x += s->_frame.origin.x;
        r.origin.y += s->_frame.origin.y;
    }
    return r;
}

CGPoint UIView::convertFromOverlay(const CGPoint& p) const {
    const CGRect r = frameInOverlay();
    return CGPointMake(p.x - r.origin.x, p.y - r.origin.y);
}

void UIView::setParent(CCNode* p) {
    CCNode::setParent(p);
    // The container's height is known only once there is a parent, so a frame set earlier gets its
    // final node position here.
    if (p) placeNode();
}

// Without a container the view's own height stands in, which gives a provisional position until
// setParent places it again.
float UIView::containerHeight() const {
    if (const UIView* s = superview()) return s->_frame.size.height;
    if (auto* o = dynamic_cast<OverlayRoot*>(parent())) return o->viewSize().height;
    return _frame.size.height;
}

// In a container 480 high, the frame (25, 150, 270, 120) puts the node at x = 25 + 135 = 160 and y
// = 480 - 150 - 60 = 270.
void UIView::placeNode() {
    // Anchor in the middle: the node's position is the frame's centre, y measured up from the bottom.
    const float h = containerHeight();
    setPosition(CGPointMake(_frame.origin.x + _frame.size.width / 2,
                            h - _frame.origin.y - _frame.size.height / 2));
}

// ---- UILabel ----------------------------------------------------------------------------------------------

namespace {

// The text of a label's shadow: its own alpha stays a factor of whatever opacity it is given, so a dialog
// that fades everything it holds fades the shadow from its own alpha down.
class UILabelShadowText : public CCLabelTTF {
public:
    void setShadowAlpha(uint8_t alpha) {
        _shadowAlpha = alpha;
        setOpacity(255);
    }
    void setOpacity(uint8_t opacity) override {
        // Adding 127 rounds to nearest: alpha 128 at opacity 128 gives (16384 + 127) / 255 = 64.
        // Opacity 255 gives back exactly the shadow's own alpha.
        CCLabelTTF::setOpacity(uint8_t((unsigned(opacity) * _shadowAlpha + 127) / 255));
    }

private:
    uint8_t _shadowAlpha = 255;
};

}  // namespace

// The label starts with an empty frame and shows nothing until it is given a size, for instance
// from sizeThatFits.
UILabel* UILabel::labelWithText(const std::string& text, const std::string& fontName, float fontSize) {
    UILabel* l = obelCreate<UILabel>([](UILabel* v) { return v->initWithFrame(CGRectZero); });
    if (!l) return nullptr;
    l->setFont(fontName, fontSize);
    l->setText(text);
    return l;
}

bool UILabel::initWithFrame(const CGRect& frame) { return UIView::initWithFrame(frame); }

void UILabel::setText(const std::string& text) {
    if (text == _text) return;
    _text = text;
    _dirty = true;
}

void UILabel::setFont(const std::string& name, float size) {
    _fontName = name;
    _fontSize = size;
    _dirty = true;
}

void UILabel::setTextColor(const ccColor3B& color) {
    _textColor = color;
    // Colour needs no new rendering, so the live node is recoloured; a later rebuild reads the
    // stored value.
    if (_label) _label->setColor(color);
}

void UILabel::setTextAlignment(CCTextAlignment a) {
    _alignment = a;
    _dirty = true;
}

void UILabel::setNumberOfLines(int lines) {
    _lines = std::max(0, lines);
    _dirty = true;
}

void UILabel::setShadowColor(const ccColor4B& color) {
    _shadowColor = color;
    _dirty = true;
}

void UILabel::setShadowOffset(const CGSize& offset) {
    _shadowOffset = offset;
    _dirty = true;
}

void UILabel::frameChanged() {
    // Compared with the size last built, not the previous frame, so moving a label keeps its
    // rendered text.
    if (_frame.size.width != _builtSize.width || _frame.size.height != _builtSize.height) _dirty = true;
}

CGSize UILabel::sizeThatFits(const CGSize& size) const {
    if (_text.empty()) return CGSizeMake(0, 0);
    auto font = platform::Font::named(_fontName, _fontSize);
    if (!font) return CGSizeMake(0, 0);
    // One line is measured with no width limit and then cut to the width offered: text 120.3 wide
    // answers 121 within 200, but 100 within 100. The height is never cut.
    const float maxWidth = _lines == 1 ? 0 : size.width;
    platform::TextSize s = platform::measureText(_text, *font, maxWidth, 0, platform::LineBreakMode::WordWrap);
    float w = std::ceil(s.width), h = std::ceil(s.height);
    if (size.width > 0) w = std::min(w, size.width);
    return CGSizeMake(w, h);
}

void UILabel::rebuild() {
    // Cleared before the early return below, so an empty label does not come back here on every
    // visit.
    _dirty = false;
    _builtSize = _frame.size;
    for (CCLabelTTF** part : {&_label, &_shadow}) {
        if (*part) (*part)->removeFromParentAndCleanup(true);
        *part = nullptr;
    }
    if (_text.empty() || _frame.size.width <= 0 || _frame.size.height <= 0 || !OverlayRoot::canDraw()) return;
    const CCLineBreakMode mode = _lines == 1 ? kCCLineBreakModeTailTruncation : kCCLineBreakModeWordWrap;
    // The shadow is added before the text; children of equal z draw in the order they were added,
    // so it stays behind.
    if (_shadowColor.a > 0) {
        auto* shadow = CCLabelTTF::labelWithString<UILabelShadowText>(_text, _fontName, _fontSize, _frame.size, _alignment,
                                                                     kCCVerticalTextAlignmentCenter, mode);
        if (shadow) {
            shadow->setColor(ccColor3B{_shadowColor.r, _shadowColor.g, _shadowColor.b});
            shadow->setShadowAlpha(_shadowColor.a);
            shadow->setAnchorPoint(CGPointMake(0, 0));
            // The offset is in view coordinates (y down); the node's space has y up.
            shadow->setPosition(CGPointMake(_shadowOffset.width, -_shadowOffset.height));
            addChild(shadow);
            _shadow = shadow;
        }
    }
    _label = CCLabelTTF::labelWithString(_text, _fontName, _fontSize, _frame.size, _alignment,
                                         kCCVerticalTextAlignmentCenter, mode);
    if (!_label) return;
    _label->setColor(_textColor);
    _label->setAnchorPoint(CGPointMake(0, 0));
    _label->setPosition(CGPointMake(0, 0));
    addChild(_label);
}

void UILabel::visit() {
    // Done before the base class walks the children, since rebuild replaces some of them. Several
    // setter calls between two visits cost one rebuild.
    if (_dirty) rebuild();
    UIView::visit();
}

// ---- UINineSliceView --------------------------------------------------------------------------------------

UINineSliceView* UINineSliceView::viewWithFile(const std::string& file, float leftCap, float topCap) {
    return obelCreate<UINineSliceView>([&](UINineSliceView* v) { return v->initWithFile(file, leftCap, topCap); });
}

bool UINineSliceView::initWithFile(const std::string& file, float leftCap, float topCap) {
    if (!UIView::initWithFrame(CGRectZero) || !OverlayRoot::canDraw()) return false;
    _texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!_texture) return false;
    const CGSize size = _texture->contentSize();
    // The caps may take at most half of the picture; the middle part keeps at least a point.
    _leftCap = std::clamp(leftCap, 0.0f, std::max(0.0f, (size.width - 1) / 2));
    _topCap = std::clamp(topCap, 0.0f, std::max(0.0f, (size.height - 1) / 2));
    for (int i = 0; i < 9; ++i) {
        CCSprite* s = CCSprite::spriteWithTexture(_texture, CGRectMake(0, 0, 1, 1));
        if (!s) return false;
        s->setAnchorPoint(CGPointMake(0, 0));
        addChild(s);
        _parts.push_back(s);
    }
    // The call made from initWithFrame found no parts and returned early, so the layout is run
    // again now that all nine exist.
    frameChanged();
    return true;
}

void UINineSliceView::setColor(const ccColor3B& color) {
    _color = color;
    for (CCNode* n : _parts) static_cast<CCSprite*>(n)->setColor(color);
}

// Cuts picture and frame at four matching positions per axis and scales each piece to fit. With
// caps of 10, a picture 21 wide in a frame 100 wide stretches its 1-point middle to 80.
void UINineSliceView::frameChanged() {
    if (_parts.size() != 9 || !_texture) return;
    const CGSize pic = _texture->contentSize();
    const float W = _frame.size.width, H = _frame.size.height;
    // Caps drawn no larger than half the frame, so a small frame still shows four corners.
    const float cx = std::min(_leftCap, W / 2), cy = std::min(_topCap, H / 2);
    const float srcX[4] = {0, _leftCap, pic.width - _leftCap, pic.width};
    const float srcY[4] = {0, _topCap, pic.height - _topCap, pic.height};  // from the picture's top
    const float dstX[4] = {0, cx, W - cx, W};
    const float dstY[4] = {0, cy, H - cy, H};  // from the frame's top
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            auto* s = static_cast<CCSprite*>(_parts[row * 3 + col]);
            const float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            const float dw = dstX[col + 1] - dstX[col], dh = dstY[row + 1] - dstY[row];
            // Skipping empty pieces also avoids dividing by zero. In a frame 12 wide, caps of 10
            // shrink to 6, leaving no middle column to draw.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
                s->setVisible(false);
                continue;
            }
            s->setVisible(true);
            s->setTextureRect(CGRectMake(srcX[col], srcY[row], sw, sh));
            s->setScaleX(dw / sw);
            s->setScaleY(dh / sh);
            // Parts are anchored at their bottom left, so y comes from the row's lower edge: in a
            // frame 40 high with a cap of 10, the top row sits at 30.
            s->setPosition(CGPointMake(dstX[col], H - dstY[row + 1]));
        }
    }
}
