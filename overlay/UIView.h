// The overlay's views: a node with a frame in view coordinates (origin at the top left of its superview,
// y down), subviews, hiding and an optional background colour; a one- or many-line label; a nine-slice
// picture. The overlay converts each frame once into the node's position (anchor in the middle, so views
// scale about their centre).
//
//   UIView* box = UIView::viewWithFrame(CGRectMake(25, 150, 270, 120));
//   UILabel* l = UILabel::labelWithText("Hello", "Helvetica-Bold", 17);
//   l->setFrame(CGRectMake(16, 20, 238, 22));
//   box->addSubview(l);
//   OverlayRoot::sharedOverlay()->addSubview(box);
//
// Without a GL view the views keep their frames and texts but draw nothing (OverlayRoot::canDraw).
#pragma once

#include <string>
#include <vector>

#include "nodes/CCNode.h"
#include "platform/GLContext.h"
#include "support/ccTypes.h"

class CCLayerColor;
class CCLabelTTF;
class CCTexture2D;

class UIView : public CCNode {
public:
    static UIView* viewWithFrame(const CGRect& frame);

    bool init() override { return initWithFrame(CGRectZero); }
    virtual bool initWithFrame(const CGRect& frame);

    CGRect frame() const { return _frame; }
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const { return CGRect{{0, 0}, _frame.size}; }
    CGPoint center() const;
    void setCenter(const CGPoint& center);

    void addSubview(UIView* view);
    void removeFromSuperview();
    // The superview (nullptr for a view placed directly on the overlay, or not placed).
    UIView* superview() const;
    std::vector<UIView*> subviews() const;
    virtual void layoutSubviews() {}

    void setHidden(bool hidden) { setVisible(!hidden); }
    bool isHidden() const { return !visible(); }
    void setBackgroundColor(const ccColor4B& color);
    ccColor4B backgroundColor() const { return _backgroundColor; }

    // The frame in the overlay's coordinates.
    CGRect frameInOverlay() const;
    // A point in the overlay's coordinates as a point of this view's bounds.
    CGPoint convertFromOverlay(const CGPoint& point) const;

    // ---- Events the overlay routes ----------------------------------------------------------------------
    // A modal view claims every touch and the keys while it shows.
    virtual bool isModal() const { return false; }
    // Points are in this view's bounds. Answer true to claim the touch (its later phases follow).
    virtual bool touchBegan(const CGPoint& point) { (void)point; return false; }
    virtual void touchMoved(const CGPoint& point) { (void)point; }
    virtual void touchEnded(const CGPoint& point) { (void)point; }
    virtual void touchCancelled() {}
    // Keys for a modal view; answers whether it used the key.
    virtual bool keyDown(platform::WindowEvent::Key key) { (void)key; return false; }

    void setParent(CCNode* parent) override;

protected:
    // Places the node from the frame and the height of what contains it; then the subviews.
    void placeNode();
    float containerHeight() const;
    // Called after the frame changed (the size may be the same).
    virtual void frameChanged() {}

    CGRect _frame{{0, 0}, {0, 0}};
    ccColor4B _backgroundColor{0, 0, 0, 0};
    CCLayerColor* _backgroundNode = nullptr;  // a child
};

class UILabel : public UIView {
public:
    static UILabel* labelWithText(const std::string& text, const std::string& fontName, float fontSize);

    bool initWithFrame(const CGRect& frame) override;

    const std::string& text() const { return _text; }
    void setText(const std::string& text);
    const std::string& fontName() const { return _fontName; }
    float fontSize() const { return _fontSize; }
    void setFont(const std::string& name, float size);
    void setTextColor(const ccColor3B& color);
    ccColor3B textColor() const { return _textColor; }
    void setTextAlignment(CCTextAlignment alignment);
    CCTextAlignment textAlignment() const { return _alignment; }
    // 1: one line (cut at the end); 0: as many lines as the width needs.
    void setNumberOfLines(int lines);
    int numberOfLines() const { return _lines; }
    // A copy of the text in the shadow colour drawn behind it, moved by the offset (points, y down: (0, -1)
    // is one point up). Its alpha is the shadow's own, times whatever opacity the label is given; alpha 0
    // draws no shadow.
    void setShadowColor(const ccColor4B& color);
    ccColor4B shadowColor() const { return _shadowColor; }
    void setShadowOffset(const CGSize& offset);
    CGSize shadowOffset() const { return _shadowOffset; }

    // The size the text needs within `size` (width 0: unlimited), whole points up.
    CGSize sizeThatFits(const CGSize& size) const;
    void visit() override;

protected:
    // A new size renders the text again; a move only places it.
    void frameChanged() override;

private:
    void rebuild();

    std::string _text;
    std::string _fontName = "Helvetica";
    float _fontSize = 17;
    ccColor3B _textColor{0, 0, 0};
    CCTextAlignment _alignment = kCCTextAlignmentLeft;
    int _lines = 1;
    ccColor4B _shadowColor{0, 0, 0, 0};
    CGSize _shadowOffset{0, -1};
    bool _dirty = true;
    CGSize _builtSize{0, 0};
    CCLabelTTF* _label = nullptr;   // a child
    CCLabelTTF* _shadow = nullptr;  // a child behind the text, or nullptr
};

// A picture cut into nine parts: the corners keep their size, the edges and the middle stretch to the
// frame. The caps are in points of the picture.
class UINineSliceView : public UIView {
public:
    // nullptr when the picture cannot be loaded (no GL view, or no such file in the bundle).
    static UINineSliceView* viewWithFile(const std::string& file, float leftCap, float topCap);
    bool initWithFile(const std::string& file, float leftCap, float topCap);
    void setColor(const ccColor3B& color);

protected:
    void frameChanged() override;

private:
    CCTexture2D* _texture = nullptr;  // kept by the parts
    float _leftCap = 0, _topCap = 0;
    std::vector<CCNode*> _parts;      // children
    ccColor3B _color{255, 255, 255};
};
