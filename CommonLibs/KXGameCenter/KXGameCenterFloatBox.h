// The Game Center notice: a 300 × 65 banner (460 wide on a tablet) with a stretched border, a normal or
// error icon, an orange title and a white message, which the service slides in from the top edge of a
// view, rests and slides out. It takes no touches.
//
//   KXGameCenterFloatBox* box = KXGameCenterFloatBox::floatBoxWithTitle("Achievement", "First win", 0);
//   box->setMoveDuration(0.5f);  box->setIdle(2.0f);
#pragma once

#include <cstdint>
#include <string>

#include "overlay/UIView.h"

class KXGameCenterFloatBox : public UIView {
public:
    static KXGameCenterFloatBox* floatBoxWithTitle(const std::string& title, const std::string& message, int32_t icon);
    bool initWithTitle(const std::string& title, const std::string& message, int32_t icon);

    float moveDuration() const { return _moveDuration; }
    void setMoveDuration(float d) { _moveDuration = d; }
    float idle() const { return _idle; }
    void setIdle(float d) { _idle = d; }
    // The view the service adds the box to (not retained; nullptr: the overlay itself). The node's own
    // setParent(CCNode*), which the tree calls when the box is added, stays an overload beside it: a UIView
    // argument names the view to go into, anything else links the node.
    UIView* parent() const { return _parent.get(); }
    using UIView::setParent;
    void setParent(UIView* parent) { _parent = parent; }

    UIView* imageViewBackground() const { return _background; }
    UIView* imageViewIcon() const { return _icon; }
    UILabel* labelTitle() const { return _title; }
    UILabel* labelMessage() const { return _message; }
    // The icon picture's name chosen by the flag.
    const std::string& iconFile() const { return _iconFile; }

    static constexpr float kHeight = 65;
    static constexpr const char* kBorderFile = "kx_gamecenter_boarder.png";
    static constexpr const char* kErrorIconFile = "kx_gamecenter_icon_error.png";
    static constexpr const char* kNormalIconFile = "kx_gamecenter_icon_normal.png";

private:
    float _moveDuration = 0.5f;
    float _idle = 2.0f;
    WeakRef<UIView> _parent;
    std::string _iconFile;
    UIView* _background = nullptr;  // subviews
    UIView* _icon = nullptr;
    UILabel* _title = nullptr;
    UILabel* _message = nullptr;
};
