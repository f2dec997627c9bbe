/*
 * Supplies the overlay's composite views: stretched pictures, text badges, a grid, a paged strip
 * with dots, shadowed pictures, a link label, a battery gauge, a clock label and a badged bar
 * button. Child views are made in the init methods, so these must run before the setters;
 * layoutSubviews and frameChanged then derive child frames from the view's own frame. In the
 * paging view, touches move the scroll view's offset, and its hooks place the pages and update the
 * dots. Battery views share one process-wide monitor, which polls the current reading and posts
 * notifications. The clock label runs its own overlay ticker and turns a locale and a style, or a
 * given pattern, into text.
 */
#include "KXUIViews.h"

#include <algorithm>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <cmath>
#include <mutex>

#include "KXUIImageExtention.h"
#include "KXUtility/UIImage.h"
#include "overlay/OverlayRoot.h"
#include "platform/RasterImage.h"
#include "platform/Locale.h"
#include "platform/PowerSupply.h"
#include "platform/URLOpener.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/NSNotificationCenter.h"

// ---- KXUIPictureView ---------------------------------------------------------------------------------------

void KXUIPictureView::setImage(UIImage* image) {
    // A different image needs a different texture, so the sprite is built again instead of being
    // changed. Null is accepted and leaves the view without a sprite.
    _image = image;
    rebuild();
}

// Pixels divided by the image's scale give points: 64 by 32 pixels at scale 2 measure 32 by 16.
// Without a picture the size is zero, which callers must expect.
CGSize KXUIPictureView::imageSize() const {
    if (!_image || !_image->image()) return CGSizeMake(0, 0);
    return CGSizeMake(float(_image->image()->width()) / _image->scale(), float(_image->image()->height()) / _image->scale());
}

// The sprite is stretched to fill the frame on each axis by itself, so proportions are not kept: a
// picture 32 points wide in a frame of 48 gets a horizontal scale of 1.5. A zero image size falls
// back to scale 1 to avoid dividing by zero.
void KXUIPictureView::frameChanged() {
    if (_sprite) {
        const CGSize s = imageSize();
        _sprite->setScaleX(s.width > 0 ? _frame.size.width / s.width / 1 : 1);
        _sprite->setScaleY(s.height > 0 ? _frame.size.height / s.height : 1);
        _sprite->setPosition(CGPointMake(_frame.size.width / 2, _frame.size.height / 2));
    }
}

void KXUIPictureView::rebuild() {
    if (_sprite) {
        // The old sprite is detached and forgotten before the checks below, so an early return
        // leaves no pointer to a removed sprite.
        _sprite->removeFromParentAndCleanup(true);
        _sprite = nullptr;
    }
    // When the overlay cannot draw, no texture is made, yet the image stays stored and imageSize
    // still answers for layouts.
    if (!_image || !_image->image() || !OverlayRoot::canDraw()) return;
    auto* tex = new CCTexture2D();
    if (tex->initWithCGImage(_image->image(), 0)) {
        if (CCSprite* s = CCSprite::spriteWithTexture(tex)) {
            // The texture is in pixels; the sprite shows it at the image's size in points.
            s->setContentSize(imageSize());
            addChild(s);
            _sprite = s;
        }
    }
    // Gives up the reference that new created, whether or not a sprite was made; a sprite holds
    // its own reference to the texture.
    tex->release();
    // The frame may have been set before this image arrived, so the new sprite needs its scale and
    // position now.
    frameChanged();
}

// ---- KXUIBadgeView -----------------------------------------------------------------------------------------

std::string KXUITruncateMiddle(const std::string& text, const std::string& font, float size, float maxWidth) {
    // Text that already fits comes back unchanged, without an ellipsis.
    if (KXUIMeasureText(text, font, size).width <= maxWidth) return text;
    // Code points, so a cut never splits a character.
    std::vector<std::string> cps;
    for (std::size_t i = 0; i < text.size();) {
        // In UTF-8 every byte after a character's first has the form 10xxxxxx, so n grows over
        // these bytes until the next character starts. A two-byte letter thus becomes one entry.
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        cps.push_back(text.substr(i, n));
        i += n;
    }
    // Tries the longest result first, always dropping at least one character. The head gets the
    // odd one: "abcde" is tried as "ab…de" (keep 4), then "ab…e" (keep 3). At keep 0 the ellipsis
    // alone is returned even if it is wider than maxWidth, so callers must still limit the width.
    for (std::size_t keep = cps.size(); keep-- > 0;) {
        const std::size_t head = (keep + 1) / 2, tail = keep - head;
        std::string s;
        for (std::size_t i = 0; i < head; ++i) s += cps[i];
        s += "\u2026";
        for (std::size_t i = cps.size() - tail; i < cps.size(); ++i) s += cps[i];
        if (KXUIMeasureText(s, font, size).width <= maxWidth || keep == 0) return s;
    }
    return "\u2026";
}

bool KXUIBadgeView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _maxTextWidth = 50;
    _background = KXUIImageView::imageViewWithFile("kx_ui_badge.png", 13, 16);
    addSubview(_background);
    _label = UILabel::labelWithText("", kKXUIBoldFont, 14);
    _label->setTextAlignment(kCCTextAlignmentCenter);
    _label->setTextColor(ccColor3B{255, 255, 255});
    addSubview(_label);
    return true;
}

void KXUIBadgeView::setBadgeNumber(int32_t n, bool showWhenZero) {
    if (n != 0 || showWhenZero) setBadgeText(std::to_string(n));
}

void KXUIBadgeView::setBadgeText(const std::string& text) {
    _text = text;
    layoutSubviews();
}

void KXUIBadgeView::setMaxTextWidth(float width) {
    _maxTextWidth = width;
    layoutSubviews();
}

void KXUIBadgeView::layoutSubviews() {
    // Guards against a layout that arrives before initWithFrame has made the label and the
    // background.
    if (!_label) return;
    const CGRect B = bounds();
    if (_text.empty()) {
        // Empty text hides the badge by shrinking both children to nothing; the next non-empty
        // text gives them frames again.
        _label->setText("");
        _label->setFrame(CGRectZero);
        _background->setFrame(CGRectZero);
        return;
    }
    // The shortened text is worked out afresh from the full _text on each layout, so a larger
    // maximum width brings the dropped characters back.
    const std::string shown = KXUITruncateMiddle(_text, _label->fontName(), _label->fontSize(), _maxTextWidth);
    _label->setText(shown);
    const CGSize t = KXUIMeasureText(shown, _label->fontName(), _label->fontSize());
    // Needed because the truncation may return a lone ellipsis that is wider than the maximum.
    const float lw = std::min(t.width, _maxTextWidth);
    _label->setFrame(CGRectMake(B.origin.x + (B.size.width - lw) / 2, B.origin.y + (B.size.height - t.height) / 2, lw, t.height));
    // The background stays 26 points wide for labels up to 6.5 points and then grows point for
    // point: a label of 20 gives 39.5. Both branches meet at 6.5, so the width does not jump.
    const float bw = lw <= 6.5f ? 26 : lw - 6.5f + 26;
    const float bh = kBadgeImageHeight;
    _background->setFrame(CGRectMake(B.origin.x + (B.size.width - bw) / 2, B.origin.y + (B.size.height - bh) / 2, bw, bh));
}

// ---- KXUIGridView ------------------------------------------------------------------------------------------

bool KXUIGridView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setColumns(1);
    setGridSize(CGSizeMake(44, 44));
    return true;
}

void KXUIGridView::setColumns(uint32_t columns) {
    // At least one column is kept, since the row count and the layout both divide by this number.
    _columns = std::max<uint32_t>(1, columns);
    calculateRowCount();
}

void KXUIGridView::addGridSubview(UIView* view) {
    addSubview(view);
    calculateRowCount();
}

void KXUIGridView::reset() {
    for (UIView* v : subviews()) v->removeFromSuperview();
}

void KXUIGridView::calculateRowCount() {
    const std::size_t n = subviews().size();
    // Rounds up: 7 views in 3 columns give 6 / 3 + 1 = 3 rows. Zero is handled apart because n - 1
    // would wrap round in an unsigned type.
    _rows = n == 0 ? 0 : uint32_t((n - 1) / _columns + 1);
}

void KXUIGridView::layoutSubviews() {
    const std::vector<UIView*> views = subviews();
    const float c = float(_columns), cw = _gridSize.width, ch = _gridSize.height;
    // The width left over by the cells is shared among columns + 1 equal gaps, the outer edges
    // included. A frame of 320 with four cells of 44 leaves 144, so each gap is 28.8. Cells too
    // wide for the frame give a negative gap and overlap.
    const float gap = (_frame.size.width - c * cw) / (c + 1);
    for (std::size_t i = 0; i < views.size(); ++i) {
        const float col = float(i % _columns), row = float(i / _columns);
        // Only the centre is set, so each view keeps its own size. With gaps of 28.8 and cells of
        // 44, the first two centres lie at x 50.8 and 123.6. Rows follow each other without a gap,
        // with centres at 22, 66 and so on.
        views[i]->setCenter(CGPointMake(gap + col * (cw + gap) + cw / 2, (row + 0.5f) * ch));
    }
}

// ---- Paging ------------------------------------------------------------------------------------------------

void KXUIPageControl::setNumberOfPages(int32_t n) {
    // A negative count is taken as no pages, so the loops in restyle can compare it with the
    // number of dots.
    _pages = std::max(0, n);
    restyle();
}

void KXUIPageControl::setCurrentPage(int32_t p) {
    _current = p;  // as set: the paging view checks it against its pages
    restyle();
}

void KXUIPageControl::restyle() {
    // One dot of 7 points a page, 9 apart, centred; the current one white.
    std::vector<UIView*> dots = subviews();
    // Existing dots are reused and only the difference is removed or added. The local list is
    // shortened together with the view, so its indices still match the pages below.
    while (int32_t(dots.size()) > _pages) {
        dots.back()->removeFromSuperview();
        dots.pop_back();
    }
    while (int32_t(dots.size()) < _pages) {
        UIView* d = UIView::viewWithFrame(CGRectZero);
        addSubview(d);
        dots.push_back(d);
    }
    // Each dot takes 16 points, less the gap after the last: three pages make 39. In a width of
    // 320 the first dot starts at 140.5 and the next at 156.5.
    const float total = _pages * 16.0f - 9;
    for (int32_t i = 0; i < _pages; ++i) {
        dots[std::size_t(i)]->setFrame(CGRectMake((_frame.size.width - total) / 2 + i * 16.0f, (_frame.size.height - 7) / 2, 7, 7));
        // A current page outside the range matches no dot, and then all of them stay dim.
        dots[std::size_t(i)]->setBackgroundColor(i == _current ? ccColor4B{255, 255, 255, 255} : ccColor4B{255, 255, 255, 90});
    }
}

void KXUIPagingScrollView::setContentOffset(const CGPoint& offset, bool animated) {
    (void)animated;  // the pages move at once: a paging step is short
    // The offset is stored before didScroll runs, because the paging view reads it back in that
    // hook to place its pages.
    _offset = offset;
    for (UIView* v : subviews()) v->setVisible(true);
    if (didScroll) didScroll();
}

bool KXUIPagingScrollView::touchBegan(const CGPoint& point) {
    if (!CGRectContainsPoint(bounds(), point)) return false;
    _dragging = true;
    // The touch and the offset at the start are kept, so every move is worked out from them and
    // small errors do not add up.
    _startX = point.x;
    _startOffset = _offset.x;
    if (willBeginDragging) willBeginDragging();
    return true;
}

void KXUIPagingScrollView::touchMoved(const CGPoint& point) {
    // The farthest offset still fills the frame: content of 960 in a frame of 320 stops at 640.
    // Content narrower than the frame gives 0, which also keeps the clamp's upper limit from
    // falling below its lower one.
    const float most = std::max(0.0f, _scrollContentSize.width - _frame.size.width);
    // Moving the finger left moves the strip forward: from offset 320, a drag from x 200 to x 150
    // gives 370.
    setContentOffset(CGPointMake(std::clamp(_startOffset + (_startX - point.x), 0.0f, most), 0));
}

void KXUIPagingScrollView::touchEnded(const CGPoint& point) {
    // The final point counts as a move too, so the page is chosen from where the finger was
    // lifted.
    touchMoved(point);
    _dragging = false;
    // Settles on the nearest page.
    const float W = _frame.size.width;
    // With pages of 320, an offset of 370 is 1.16 pages and settles at 320, while 500 is 1.56
    // pages and settles at 640. A width of zero is skipped as it cannot be divided by.
    if (W > 0) setContentOffset(CGPointMake(std::round(_offset.x / W) * W, 0));
    if (didEndDecelerating) didEndDecelerating();
}

bool KXUIPagingView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _scrollView = obelCreate<KXUIPagingScrollView>([](KXUIPagingScrollView* v) { return v->initWithFrame(CGRectZero); });
    // The three hooks capture a bare this, so the scroll view must not be driven once the paging
    // view is gone.
    _scrollView->didScroll = [this] { scrollViewDidScroll(); };
    _scrollView->willBeginDragging = [this] { scrollViewWillBeginDragging(); };
    _scrollView->didEndDecelerating = [this] { scrollViewDidEndDecelerating(); };
    addSubview(_scrollView);
    _pageControl = obelCreate<KXUIPageControl>([](KXUIPageControl* v) { return v->initWithFrame(CGRectZero); });
    addSubview(_pageControl);
    _pages.reserve(4);
    return true;
}

void KXUIPagingView::addPage(UIView* page) {
    if (!page) return;
    _pages.emplace_back(page);
    _scrollView->addSubview(page);
    _pageControl->setNumberOfPages(int32_t(_pages.size()));
    // The strip's width depends on the page count, so the layout runs after the page is stored; it
    // also gives the new page its place.
    layoutSubviews();
}

void KXUIPagingView::removeAllPages() {
    for (auto& p : _pages) p->removeFromSuperview();
    _pages.clear();
}

void KXUIPagingView::layoutSubviews() {
    // While the strip is being dragged or is settling, a layout would change frames under the
    // finger, so it is skipped.
    if (!_scrollView || _scrollView->isDragging() || _scrollView->isDecelerating()) return;
    const CGRect B = bounds();
    // The bottom 20 points are reserved for the dots, and the pages get the height above them.
    _scrollView->setFrame(CGRectMake(B.origin.x, B.origin.y, B.size.width, B.size.height - 20));
    _pageControl->setFrame(CGRectMake(B.origin.x, B.origin.y + B.size.height - 20, B.size.width, 20));
    const CGRect sf = _scrollView->frame();
    // One frame width per page: three pages in a frame of 320 make 960. This is the width that
    // limits how far a drag can go.
    _scrollView->setScrollContentSize(CGSizeMake(float(_pages.size()) * sf.size.width, sf.size.height));
    placePages();
}

void KXUIPagingView::placePages() {
    const CGRect sf = _scrollView->frame();
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        // A page keeps its own size and is centred in its slot. A page 300 wide at index 1, in a
        // frame of 320 with offset 100, lands at x 10 + 320 - 100 = 230.
        const CGSize s = _pages[i]->frame().size;
        // Placed in content coordinates less the offset, as the scrolled strip shows them.
        _pages[i]->setFrame(CGRectMake((sf.size.width - s.width) / 2 + float(i) * sf.size.width - _scrollView->contentOffset().x,
                                       (sf.size.height - s.height) / 2, s.width, s.height));
    }
}

void KXUIPagingView::scrollViewDidScroll() {
    // The pages are placed before the check below, so they follow the offset even when the page
    // control started the move.
    placePages();
    if (_usingPageControl) return;
    const float W = _scrollView->frame().size.width;
    if (W <= 0) return;
    const float X = _scrollView->contentOffset().x;
    // The page changes at the halfway point. With a width of 320, offset 150 gives floor(-0.03) +
    // 1 = 0 and offset 170 gives floor(0.03) + 1 = 1.
    _pageControl->setCurrentPage(int32_t(std::floor((X - W / 2) / W) + 1));
}

void KXUIPagingView::didChangePage(KXUIPageControl* control) {
    // A missing control counts as page -1, which the range check below turns away.
    const int32_t p = control ? control->currentPage() : -1;
    // Set before the offset changes, because setContentOffset calls scrollViewDidScroll at once,
    // and that would otherwise write a page back into the control.
    _usingPageControl = true;
    if (p >= 0 && p < int32_t(_pages.size())) {
        _scrollView->setContentOffset(CGPointMake(float(p) * _scrollView->frame().size.width, 0), true);
        layoutSubviews();
    }
}

// ---- KXUIShadowedImageView ---------------------------------------------------------------------------------

KXUIShadowedImageView* KXUIShadowedImageView::viewWithImage(UIImage* image) {
    return obelCreate<KXUIShadowedImageView>([image](KXUIShadowedImageView* v) { return v->initWithImage(image); });
}

bool KXUIShadowedImageView::initWithImage(UIImage* image) {
    if (!UIView::initWithFrame(CGRectZero)) return false;
    _image = image;
    _blur = 1;
    _shadowColor = ccColor4B{128, 128, 128, 255};
    _picture = KXUIPictureView::viewWithFrame(CGRectZero);
    _picture->setImage(image);
    addSubview(_picture);
    // Must come after the picture has its image: the view's frame is computed from the picture's
    // size.
    setShadowOffset(CGSizeMake(2, 2));
    return true;
}

void KXUIShadowedImageView::setShadowOffset(const CGSize& offset) {
    _offset = offset;
    const CGSize s = _picture ? _picture->imageSize() : CGSizeMake(0, 0);
    // The view grows by the offset's absolute value, so either direction gets the same room: a 60
    // by 40 picture with offset (2, 2) needs 62 by 42. The origin returns to zero, so a caller
    // positions the view after setting the offset.
    setFrame(CGRectMake(0, 0, s.width + std::fabs(offset.width), s.height + std::fabs(offset.height)));
    // Only marks the shadow as out of date; the blur runs once at the next visit, however many
    // changes came before.
    _needsDisplay = true;
}

CGRect KXUIShadowedImageView::imageRect() const {
    const CGSize s = _picture ? _picture->imageSize() : CGSizeMake(0, 0);
    return CGRectMake(_offset.width < 0 ? _offset.width : 0, _offset.height > 0 ? _offset.height : 0, s.width, s.height);
}

void KXUIShadowedImageView::visit() {
    // The shadow has to exist before the base class draws the children, or it would be absent from
    // this pass.
    if (_needsDisplay) display();
    UIView::visit();
}

// Builds a shadow from a picture's outline: its alpha becomes a grey mask, the mask is blurred,
// and the result is used as the alpha of a single colour. The picture's own colours play no part.
// Returns null if a mask cannot be made.
std::unique_ptr<platform::RasterImage> KXShadowImage(const platform::RasterImage& image, const ccColor4B& colour,
                                                     int32_t radius) {
    const int32_t r = std::clamp<int32_t>(radius, 0, 64);
    // The blur spreads past the picture's edges, so 2r pixels are added on every side: 60 by 40
    // with radius 3 becomes 72 by 52.
    const uint32_t pad = uint32_t(2 * r), W = image.width() + 2 * pad, H = image.height() + 2 * pad;
    // The coverage goes through the box blur as an opaque grey picture: the blur averages colour bytes only.
    std::vector<uint8_t> grey(std::size_t(W) * H * 4, 0);
    // A picture without alpha covers its whole rectangle, so its fourth byte must not be read as
    // coverage.
    const bool opaque = !image.hasAlpha();
    for (uint32_t y = 0; y < image.height(); ++y)
        for (uint32_t x = 0; x < image.width(); ++x) {
            const uint8_t a = opaque ? 255 : image.pixels()[(std::size_t(y) * image.width() + x) * 4 + 3];
            uint8_t* d = grey.data() + (std::size_t(y + pad) * W + x + pad) * 4;
            d[0] = d[1] = d[2] = a;
        }
    for (std::size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
    auto mask = platform::RasterImage::fromRGBA(W, H, std::move(grey), platform::ImageAlphaInfo::NoneSkipLast);
    if (!mask) return nullptr;
    // Radius 0 skips the blur and leaves a sharp outline.
    if (r >= 1) mask = KXRasterImageOps::boxBlur(*mask, r);
    if (!mask) return nullptr;
    std::vector<uint8_t> rgba(std::size_t(W) * H * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = colour.r, rgba[i + 1] = colour.g, rgba[i + 2] = colour.b;
        // Scales the mask by the colour's alpha; adding 127 rounds to the nearest value. Mask 100
        // with alpha 254 is 99.6 and becomes 100, where plain division would give 99. The colour
        // bytes are not multiplied by the result.
        rgba[i + 3] = uint8_t((unsigned(mask->pixels()[i]) * colour.a + 127) / 255);
    }
    return platform::RasterImage::fromRGBA(W, H, std::move(rgba));
}

void KXUIShadowedImageView::display() {
    // Cleared before the early returns, so a shadow that cannot be built is not tried again on
    // every frame.
    _needsDisplay = false;
    if (!_picture) return;
    // The drawing space is flipped (y up from the view's bottom): the image's place there becomes a frame
    // from the top, and the shadow lies (dx, dy) right of and below it.
    const CGRect r = imageRect();
    // Turns the distance from the bottom into one from the top. For the 60 by 40 picture with
    // offset (2, 2), the view is 42 high and the picture's y is 2, so top is 42 - 2 - 40 = 0.
    const float top = _frame.size.height - r.origin.y - r.size.height;
    _picture->setFrame(CGRectMake(r.origin.x, top, r.size.width, r.size.height));
    // The old shadow goes even when no new one follows, for example after the colour has become
    // fully transparent.
    if (_shadow) {
        _shadow->removeFromSuperview();
        _shadow = nullptr;
    }
    if (!_image || !_image->image() || _shadowColor.a == 0) return;
    const float scale = _image->scale() > 0 ? _image->scale() : 1;
    // The blur is given in points but the mask is in pixels, so a blur of 1 at scale 2 becomes a
    // radius of 2 pixels.
    const int32_t radius = int32_t(std::lround(std::clamp(_blur, 0.0f, 64.0f) * scale));
    std::unique_ptr<platform::RasterImage> shadow = KXShadowImage(*_image->image(), _shadowColor, radius);
    if (!shadow) return;
    // The mask's margin converted back to points, 4 pixels at scale 2 being 2 points. The frame
    // grows by it on each side, which keeps the shadow's outline the same size as the picture.
    const float pad = float(2 * radius) / scale;
    _shadow = KXUIPictureView::viewWithFrame(CGRectMake(r.origin.x + _offset.width - pad, top + _offset.height - pad,
                                                        r.size.width + 2 * pad, r.size.height + 2 * pad));
    _shadow->setImage(UIImage::imageWithRasterImage(std::move(shadow), scale));
    addChild(_shadow, -1);  // under the image
}

// ---- KXUIURLLabel ------------------------------------------------------------------------------------------

KXUIURLLabel* KXUIURLLabel::labelWithText(const std::string& text, const std::string& fontName, float fontSize) {
    return obelCreate<KXUIURLLabel>([&](KXUIURLLabel* l) {
        if (!l->initWithFrame(CGRectZero)) return false;
        l->setText(text);
        l->setFont(fontName, fontSize);
        l->_underline = UIView::viewWithFrame(CGRectZero);
        l->addSubview(l->_underline);
        return true;
    });
}

void KXUIURLLabel::frameChanged() {
    UILabel::frameChanged();
    // Frame changes during the label's setup can arrive before the underline has been made.
    if (!_underline) return;
    // One point wide, in the text colour, 2 points above the bottom.
    const ccColor3B c = textColor();
    _underline->setBackgroundColor(ccColor4B{c.r, c.g, c.b, 255});
    _underline->setFrame(CGRectMake(0, _frame.size.height - 2.5f, _frame.size.width, 1));
}

bool KXUIURLLabel::touchBegan(const CGPoint& point) {
    if (!_interaction || !CGRectContainsPoint(bounds(), point)) return false;
    _clicking = true;
    return true;
}

void KXUIURLLabel::touchEnded(const CGPoint& point) {
    if (!_clicking) return;
    // The delegate may release the label during its calls; this reference keeps the members valid
    // until the click is finished.
    Ref<KXUIURLLabel> keep(this);
    if (CGRectContainsPoint(bounds(), point) && _delegate) {
        _delegate->didClickInside(this);
        // The delegate is tested again because didClickInside may have cleared it. The address is
        // opened only if the delegate's second answer is true.
        if (_delegate && _delegate->label(this, _url)) platform::openURL(_url);
    }
    // A release outside the label also ends the click, without telling the delegate.
    _clicking = false;
}

// ---- Battery -----------------------------------------------------------------------------------------------

namespace {
// Guards both slots below, the reader and the folder.
std::mutex gBatteryMutex;
// The slot is a static inside a function, so it is constructed on first use and does not depend on
// the order in which globals are set up.
std::function<KXBatteryStatus()>& batteryReaderSlot() {
    static std::function<KXBatteryStatus()> reader;
    return reader;
}
std::string& powerSupplyFolderSlot() {
    static std::string folder;
    return folder;
}

// The device's monitoring: a ticker on the overlay (owned by the monitor, which lives for the process)
// that posts what changed.
class KXBatteryMonitor : public NSObject {
public:
    static KXBatteryMonitor* shared() {
        static KXBatteryMonitor* monitor = new KXBatteryMonitor();  // kept for the process
        return monitor;
    }
    // Every battery view calls this, so enabling again on the same overlay keeps the running
    // ticker and its last reading. If the current overlay is another one, the ticker moves there.
    void setEnabled(bool on) {
        OverlayRoot* ticking = _overlay.get();  // nullptr once the overlay it ticked on is gone
        // The ticker number belonged to the overlay that is gone, so it must not be cancelled on
        // another one.
        if (!ticking) _ticker = 0;
        if (_ticker && (!on || ticking != OverlayRoot::currentOverlay())) {
            ticking->cancel(_ticker);
            _ticker = 0;
        }
        _enabled = on;
        OverlayRoot* overlay = on ? OverlayRoot::sharedOverlay() : nullptr;
        _overlay = overlay;
        // Without an overlay nothing is polled, though enabled() still answers true; a later call
        // with true tries again.
        if (!overlay || _ticker) return;
        // The first reading is taken here, so the first poll reports only what changed since
        // monitoring began.
        _last = KXCurrentBattery();
        _sincePoll = 0;
        _ticker = overlay->addTicker(this, [this](double dt) { tick(dt); });
    }
    bool enabled() const { return _enabled; }

private:
    void tick(double dt) {
        _sincePoll += dt;
        // The small tolerance absorbs rounding in the sum: ten steps of 0.1 add up to slightly
        // less than 1 and still count as 1.
        if (_sincePoll + 1e-9 < kBatteryPollSeconds) return;
        _sincePoll = 0;
        const KXBatteryStatus now = KXCurrentBattery();
        const bool level = now.level != _last.level, state = now.state != _last.state;
        _last = now;
        NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
        // The notifications carry no reading; observers ask KXCurrentBattery again for the values.
        if (state) c->postNotificationName(kUIDeviceBatteryStateDidChangeNotification, nullptr);
        if (level) c->postNotificationName(kUIDeviceBatteryLevelDidChangeNotification, nullptr);
    }

    bool _enabled = false;
    OverlayRoot::TaskId _ticker = 0;
    WeakRef<OverlayRoot> _overlay;
    KXBatteryStatus _last;
    double _sincePoll = 0;
};
}  // namespace

void KXSetBatteryReader(std::function<KXBatteryStatus()> reader) {
    std::lock_guard<std::mutex> lock(gBatteryMutex);
    // An empty function takes the reader out, and KXCurrentBattery then goes back to the power
    // supply folder.
    batteryReaderSlot() = std::move(reader);
}

void KXSetPowerSupplyFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gBatteryMutex);
    powerSupplyFolderSlot() = folder;
}

KXBatteryStatus KXCurrentBattery() {
    // Both settings are copied under the lock and used after it is released, so a reader may
    // itself call the setters without a deadlock.
    std::function<KXBatteryStatus()> reader;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(gBatteryMutex);
        reader = batteryReaderSlot();
        folder = powerSupplyFolderSlot();
    }
    // A reader takes precedence over the folder; an empty folder name means the platform's default
    // one.
    if (reader) return reader();
    const platform::BatteryStatus b = platform::readBattery(folder.empty() ? platform::kPowerSupplyFolder : folder);
    return KXBatteryStatus{b.level, b.state};
}

void KXSetBatteryMonitoringEnabled(bool enabled) { KXBatteryMonitor::shared()->setEnabled(enabled); }
bool KXBatteryMonitoringEnabled() { return KXBatteryMonitor::shared()->enabled(); }

bool KXUIBatteryView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _border = KXUIPictureView::viewWithFrame(CGRectZero);
    _level = KXUIPictureView::viewWithFrame(CGRectZero);
    _state = KXUIPictureView::viewWithFrame(CGRectZero);
    addSubview(_border);
    addSubview(_level);
    addSubview(_state);
    NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
    // Both observers capture a bare this, so the destructor has to remove them before the view's
    // memory goes.
    _levelObserver = c->addObserverForName(kUIDeviceBatteryLevelDidChangeNotification, nullptr,
                                           [this](NSNotification*) { didBatteryLevelChange(); });
    _stateObserver = c->addObserverForName(kUIDeviceBatteryStateDidChangeNotification, nullptr,
                                           [this](NSNotification*) { didBatteryStateChange(); });
    KXSetBatteryMonitoringEnabled(true);
    return true;
}

KXUIBatteryView::~KXUIBatteryView() {
    NSNotificationCenter* c = NSNotificationCenter::defaultCenter();
    if (_levelObserver) c->removeObserver(_levelObserver);
    if (_stateObserver) c->removeObserver(_stateObserver);
}

void KXUIBatteryView::setImageSource(KXUIBatteryViewImageSource* source) {
    _source = source;
    // The border and level images are fetched once here, while the state image is fetched again on
    // each state change. The layout runs last because it depends on which images are present.
    _border->setImage(source ? source->batteryBorderImage() : nullptr);
    _level->setImage(source ? source->batteryLevelImage() : nullptr);
    didBatteryStateChange();
    layoutSubviews();
}

void KXUIBatteryView::didBatteryStateChange() {
    if (!_source) {
        _state->setImage(nullptr);
        return;
    }
    const int32_t state = KXCurrentBattery().state;
    // State 3 shows the full image and state 2 the charging one; any other state shows nothing.
    _state->setImage(state == 3 ? _source->batteryStateFullImage() : state == 2 ? _source->batteryStateChargingImage() : nullptr);
}

void KXUIBatteryView::layoutSubviews() {
    if (!_border) return;
    const CGRect B = bounds();
    _border->setFrame(B);
    if (_level->image()) {
        const CGRect R = _source ? _source->boundsOfBatteryLevelImage(B) : CGRectZero;
        const float L = KXCurrentBattery().level;
        // The bar's width is the level times the width of the source's area: level 0.25 over 40
        // points gives 10. A level of zero or below gives an empty bar.
        _level->setFrame(CGRectMake(B.origin.x + R.origin.x, B.origin.y + R.origin.y, L > 0 ? L * R.size.width : 0, R.size.height));
    }
    if (_state->image()) {
        const CGSize s = _state->imageSize();
        _state->setFrame(CGRectMake(B.origin.x + (B.size.width - s.width) / 2, B.origin.y + (B.size.height - s.height) / 2,
                                    s.width, s.height));
    }
}

// ---- KXUITimeLabel -----------------------------------------------------------------------------------------

KXUITimeLabel* KXUITimeLabel::labelWithFrame(const CGRect& frame, float refreshInterval) {
    return obelCreate<KXUITimeLabel>([&](KXUITimeLabel* l) { return l->initWithFrame(frame, refreshInterval); });
}

bool KXUITimeLabel::initWithFrame(const CGRect& frame, float refreshInterval) {
    if (!UILabel::initWithFrame(frame)) return false;
    _useCustomLocale = false;
    _running = true;
    // A zero or negative interval becomes 0.01 seconds.
    _interval = std::max(0.01f, refreshInterval);
    _localeObserver = NSNotificationCenter::defaultCenter()->addObserverForName(kNSCurrentLocaleDidChangeNotification, nullptr,
                                                                                [this](NSNotification*) { didLocaleChange(); });
    // Shows the time at once instead of leaving the label empty until the first interval has
    // passed.
    update();
    // The ticker's owner is the label, held weakly: it stops when the label is freed.
    if (OverlayRoot* overlay = OverlayRoot::sharedOverlay())
        _ticker = overlay->addTicker(this, [this](double dt) {
            _sinceTick += dt;
            if (_sinceTick + 1e-9 < _interval) return;
            _sinceTick = 0;
            // While the label is stopped the ticker goes on counting, but the text stands still.
            if (_running) update();
        });
    return true;
}

KXUITimeLabel::~KXUITimeLabel() {
    _running = false;
    if (_localeObserver) NSNotificationCenter::defaultCenter()->removeObserver(_localeObserver);
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) overlay->cancel(_ticker);
}

void KXUITimeLabel::setLocale(const std::string& locale) {
    _useCustomLocale = true;
    _locale = locale;
}

void KXUITimeLabel::didLocaleChange() {
    // A locale chosen through setLocale wins, so a change of the system's locale has no effect on
    // the label.
    if (_useCustomLocale) return;
    _locale.clear();
    update();
}

// A non-empty pattern takes precedence over the two styles. Setting either style clears it, so the
// later call decides.
void KXUITimeLabel::setFormat(const std::string& strftimePattern) { _format = strftimePattern; }

void KXUITimeLabel::setDateStyle(uint32_t style) {
    // A number beyond the known styles counts as no style.
    _dateStyle = style <= kStyleFull ? style : kStyleNone;
    _format.clear();
}

void KXUITimeLabel::setTimeStyle(uint32_t style) {
    _timeStyle = style <= kStyleFull ? style : kStyleNone;
    _format.clear();
}

std::string KXUITimeLabel::localeName() const { return _useCustomLocale ? _locale : platform::posixLocale(); }

namespace {

// The C library's locale of that name, or the C locale; freed with the holder.
struct KXTimeLocale {
    explicit KXTimeLocale(const std::string& name) {
        // newlocale returns a null handle for a name the C library does not know, and the C locale
        // is then used. An empty name is skipped because newlocale would take it to mean the
        // environment's settings.
        if (!name.empty()) handle = newlocale(LC_ALL_MASK, name.c_str(), locale_t(0));
        if (!handle) handle = newlocale(LC_ALL_MASK, "C", locale_t(0));
    }
    ~KXTimeLocale() {
        if (handle) freelocale(handle);
    }
    // A copy would free the same handle twice.
    KXTimeLocale(const KXTimeLocale&) = delete;
    KXTimeLocale& operator=(const KXTimeLocale&) = delete;
    locale_t handle = locale_t(0);
};

// The search goes on after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as it would match without end.
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// The locale's time pattern with its shorthands written out ("%T", "%r").
std::string localeTimePattern(locale_t loc) {
    std::string t = loc ? nl_langinfo_l(T_FMT, loc) : "%H:%M:%S";
    if (t.empty()) t = "%H:%M:%S";
    // The shorthands have to be written out, since the short style removes the seconds by
    // searching for "%S".
    replaceAll(t, "%T", "%H:%M:%S");
    replaceAll(t, "%r", "%I:%M:%S %p");
    return t;
}

std::string timeStylePattern(uint32_t style, locale_t loc) {
    if (style == KXUITimeLabel::kStyleNone) return {};
    std::string t = localeTimePattern(loc);
    // The forms with a separator are removed first; starting with the bare "%S" would leave the
    // separator behind. "%I:%M:%S %p" becomes "%I:%M %p".
    if (style == KXUITimeLabel::kStyleShort) {
        // Hours and minutes: the seconds and the separator before them go.
        for (const char* seconds : {":%S", ".%S", "%S"}) replaceAll(t, seconds, "");
        return t;
    }
    // The long and full styles differ for dates only; for times both add the zone's name.
    return style == KXUITimeLabel::kStyleMedium ? t : t + " %Z";
}

std::string dateStylePattern(uint32_t style, locale_t loc) {
    if (style == KXUITimeLabel::kStyleNone) return {};
    const std::string d = loc ? nl_langinfo_l(D_FMT, loc) : "%m/%d/%y";
    if (style == KXUITimeLabel::kStyleShort) return d.empty() ? "%m/%d/%y" : d;
    // The longer styles name the month, in the order the locale's short date has: month first or day first.
    const bool monthFirst = d.rfind("%m", 0) == 0;
    switch (style) {
        // The "-" flag is an extension of the C library that drops the leading zero, so the fifth
        // shows as 5 and not 05.
        case KXUITimeLabel::kStyleMedium: return monthFirst ? "%b %-d, %Y" : "%-d %b %Y";
        case KXUITimeLabel::kStyleLong: return monthFirst ? "%B %-d, %Y" : "%-d %B %Y";
        default: return monthFirst ? "%A, %B %-d, %Y" : "%A, %-d %B %Y";
    }
}

std::string stylesPattern(uint32_t dateStyle, uint32_t timeStyle, locale_t loc) {
    const std::string d = dateStylePattern(dateStyle, loc), t = timeStylePattern(timeStyle, loc);
    // The space is added only when both parts exist, so a single style leaves no stray blank at
    // either end.
    return d.empty() ? t : t.empty() ? d : d + " " + t;
}

}  // namespace

std::string KXUITimeLabel::format() const {
    if (!_format.empty()) return _format;
    // The locale handle is valid only until the function returns; the pattern is a string of its
    // own and outlives it.
    const KXTimeLocale loc(localeName());
    return stylesPattern(_dateStyle, _timeStyle, loc.handle);
}

void KXUITimeLabel::update() {
    // A clock function, when set, replaces the system time.
    const std::time_t now = _clock ? _clock() : std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // One holder serves both the pattern and the formatting, so month names and field order come
    // from the same locale.
    const KXTimeLocale loc(localeName());
    const std::string pattern = _format.empty() ? stylesPattern(_dateStyle, _timeStyle, loc.handle) : _format;
    char buf[256];
    // strftime_l also returns 0 when the text does not fit the 256 bytes, and the buffer's
    // contents are then undefined. Taking exactly n characters reads none of them and leaves the
    // label empty.
    const std::size_t n = pattern.empty() || !loc.handle ? 0 : strftime_l(buf, sizeof buf, pattern.c_str(), &tm, loc.handle);
    setText(std::string(buf, n));
}

// ---- Badged bar button -------------------------------------------------------------------------------------

bool KXUIBadgedBarButtonItemView::initWithFrame(const CGRect& frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _button = KXUIPictureView::viewWithFrame(CGRectZero);
    addSubview(_button);
    _badge = KXUIBadgeView::viewWithFrame(CGRectZero);
    addSubview(_badge);
    return true;
}

void KXUIBadgedBarButtonItemView::layoutSubviews() {
    if (!_button) return;
    const CGRect B = bounds();
    if (_button->image()) {
        const CGSize s = _button->imageSize();
        _button->setFrame(CGRectMake(B.origin.x + (B.size.width - s.width) / 2, B.origin.y + (B.size.height - s.height) / 2, s.width, s.height));
    }
    const CGRect bf = _button->frame();
    // The badge centres its contents on its own bounds, so an empty frame makes it spread evenly
    // around this point.
    _badge->setFrame(CGRectMake(bf.size.width, bf.origin.y, 0, 0));
}

bool KXUIBadgedBarButtonItemView::touchBegan(const CGPoint& point) {
    // Only the button's frame accepts touches; the part of the badge outside it does not.
    return CGRectContainsPoint(_button->frame(), point);
}

void KXUIBadgedBarButtonItemView::touchEnded(const CGPoint& point) {
    if (CGRectContainsPoint(_button->frame(), point) && _action) {
        // The action may release this view or replace the stored action while it runs, so the view
        // is kept alive and a copy is called.
        Ref<KXUIBadgedBarButtonItemView> keep(this);
        auto action = _action;
        action();
    }
}

KXUIBadgedBarButtonItem* KXUIBadgedBarButtonItem::itemWithImage(UIImage* image, std::function<void()> action) {
    return obelCreate<KXUIBadgedBarButtonItem>([&](KXUIBadgedBarButtonItem* i) { return i->initWithImage(image, action); });
}

bool KXUIBadgedBarButtonItem::initWithImage(UIImage* image, std::function<void()> action) {
    _view = obelCreate<KXUIBadgedBarButtonItemView>([](KXUIBadgedBarButtonItemView* v) { return v->initWithFrame(CGRectZero); });
    if (!_view) return false;
    // The view starts with an empty frame; at layout the button takes the image's own size and is
    // centred in whatever frame the view has been given.
    _view->button()->setImage(image);
    _view->setAction(std::move(action));
    return true;
}
