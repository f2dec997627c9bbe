/*
 * Builds the notice in one pass: the factory runs initWithTitle on a new box, which fixes its own
 * size first and then adds border, icon, title and message in that order, so later parts lie over
 * the border. The box keeps only plain pointers to these parts and relies on the subview tree to
 * hold them.
 */
#include "KXGameCenterFloatBox.h"

#include "KXUtility/KXDevice.h"
#include "overlay/OverlayRoot.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"

KXGameCenterFloatBox* KXGameCenterFloatBox::floatBoxWithTitle(const std::string& title, const std::string& message,
                                                              int32_t icon) {
    return obelCreate<KXGameCenterFloatBox>(
        [&](KXGameCenterFloatBox* b) { return b->initWithTitle(title, message, icon); });
}

bool KXGameCenterFloatBox::initWithTitle(const std::string& title, const std::string& message, int32_t icon) {
    if (!initWithFrame(CGRectZero)) return false;
    _moveDuration = 0.5f;
    _idle = 2.0f;
    const float width = KXDevice::userInterfaceIdiom() == 2 ? 460.f : 300.f;
    setFrame(CGRectMake(0, 0, width, kHeight));

    // The border: a picture cut with caps 8 (left) and 25 (top); an empty view where it cannot be drawn.
    UIView* background = UINineSliceView::viewWithFile(kBorderFile, 8, 25);
    // An empty view stands in, so the frame and addSubview calls below need no null check.
    if (!background) background = UIView::viewWithFrame(CGRectZero);
    background->setFrame(bounds());
    addSubview(background);
    _background = background;

    _iconFile = icon != 0 ? kErrorIconFile : kNormalIconFile;
    CGSize iconSize{0, 0};
    UIView* iconView = nullptr;
    // The texture is loaded first because its size places the icon: a height of 41 gives y = (65 -
    // 41) / 2 = 12. Without drawing or a texture, a view of no size takes its place.
    if (OverlayRoot::canDraw()) {
        if (CCTexture2D* t = CCTextureCache::sharedTextureCache()->addImage(_iconFile)) {
            iconSize = t->contentSize();
            iconView = UINineSliceView::viewWithFile(_iconFile, 0, 0);
        }
    }
    if (!iconView) {
        iconView = UIView::viewWithFrame(CGRectZero);
        iconView->setFrame(CGRectMake(12, kHeight / 2, 0, 0));
    } else {
        iconView->setFrame(CGRectMake(12, (kHeight - iconSize.height) / 2, iconSize.width, iconSize.height));
    }
    addSubview(iconView);
    _icon = iconView;

    _title = UILabel::labelWithText(title, "Arial-BoldMT", 16);
    _title->setTextColor(ccColor3B{255, 128, 0});
    _title->setTextAlignment(kCCTextAlignmentCenter);
    // The title covers y 15 to 35 and the message 35 to 50, leaving 15 above and below in the 65
    // high box.
    _title->setFrame(CGRectMake(0, 15, width, 20));
    addSubview(_title);

    _message = UILabel::labelWithText(message, "Arial-BoldMT", 13);
    _message->setTextColor(ccColor3B{255, 255, 255});
    _message->setTextAlignment(kCCTextAlignmentCenter);
    _message->setFrame(CGRectMake(0, 35, width, 15));
    addSubview(_message);
    return true;
}
