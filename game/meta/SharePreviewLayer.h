// The share preview: a picture of the moment (the end screen's result, the dressed girl) on a white card
// over the black veil, with three share targets (the micro-blog, a chat friend, the chat moments) and a
// back button. The opener renders its picture (a 320 × 320 render texture), makes the preview with it
// and adds it at z 1000, usually after switching its own touches off.
//
//   auto picture = UIImage::imageWithRasterImage(rt->getUIImage());
//   addChild(SharePreviewLayer::layerWithImage(picture), 1000);
//
// Every button plays the second button sound and acts 0.6 s after its tap: the share targets hand the
// picture to their facade (ShareWeibo, ShareWeixin), whose senders do nothing here, and leave the preview
// open; back removes the preview and switches touches on again on the node it was added to (when that
// node is a layer).
//
// Layout (points, tall screen in brackets): the card 360 × 360 and the picture centred at
// (160, 256.75 [300.75]); micro-blog "xy_xlwb.png" at (50.75, 40.5 [74.5]), friend "xy_wxhy.png" at
// (136.25, 40.5 [74.5]), moments "xy_pyq.png" at (221.5, 40.5 [74.5]), back "xy_fanhui.png" at
// (289.5, 33.5 [77.5]); the pictures come from "image.ar".
#pragma once

#include "ui/TopLayer.h"

class BubbleMenuItem;
class CCMenu;
class UIImage;

class SharePreviewLayer : public TopLayer {
public:
    static constexpr float kActDelay = 0.6f;
    static constexpr float kCardSide = 360.0f;
    static constexpr float kCentreX = 160.0f, kCentreY = 256.75f, kCentreYTall = 300.75f;
    // The message that goes with the picture to the micro-blog.
    static constexpr const char* kShareMessage =
        "最近玩这个游戏着了迷，看看我的好成绩！#奎拉贝乐# @奎拉贝乐";

    enum Button { kWeibo, kFriend, kMoments, kBack, kButtonCount };

    static SharePreviewLayer* layerWithImage(UIImage* image) {
        return obelCreate<SharePreviewLayer>([&](SharePreviewLayer* l) { return l->initWithImage(image); });
    }

    // Builds the preview of the picture (a preview without a picture shows the empty card).
    bool initWithImage(UIImage* image);

    CCMenu* menu() const { return menu_; }
    BubbleMenuItem* button(Button which) const { return which >= 0 && which < kButtonCount ? buttons_[which] : nullptr; }
    UIImage* image() const { return image_.get(); }

private:
    // A tapped button: its sound now, its action kActDelay later.
    void tapped(Button which);
    void act(Button which);
    void back();

    CCMenu* menu_ = nullptr;  // a child
    BubbleMenuItem* buttons_[kButtonCount] = {};
    Ref<UIImage> image_;
};
