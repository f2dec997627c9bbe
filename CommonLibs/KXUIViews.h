// The library's small views on the overlay's view model: a numeric badge, a grid that places its subviews
// in columns, a horizontally paging container with a page indicator, an image with a drop shadow, a link
// label, a battery gauge fed by an image source, a self-refreshing clock label and a badged bar button.
//
//   KXUIBadgeView* b = KXUIBadgeView::viewWithFrame<KXUIBadgeView>(CGRectMake(0, 0, 40, 30));
//   b->setBadgeNumber(5);                         // "5"; setBadgeNumber(0) afterwards keeps "5"
//   KXUIGridView* g = KXUIGridView::viewWithFrame<KXUIGridView>(CGRectMake(0, 0, 320, 200));
//   g->setColumns(3);  g->addSubview(cell);       // centred by row and column after layoutSubviews
//
// Layout runs when the caller (or the owner's layout) calls layoutSubviews, as the toolkit's would.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KXUIDialogParts.h"
#include "overlay/UIView.h"

#include "KXUtility/UIImage.h"

// A view showing a library image at its frame (nothing drawn without a GL view or without an image).
class KXUIPictureView : public UIView {
public:
    template <class T = KXUIPictureView>
    static T* viewWithFrame(const CGRect& frame) {
        return obelCreate<T>([&](T* v) { return v->initWithFrame(frame); });
    }
    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image);
    // The image's size in points (zero without one).
    CGSize imageSize() const;

protected:
    void frameChanged() override;

private:
    void rebuild();
    Ref<UIImage> _image;
    CCNode* _sprite = nullptr;  // a child
};

// ---- Badge ---------------------------------------------------------------------------------------------------

class KXUIBadgeView : public UIView {
public:
    template <class T = KXUIBadgeView>
    static T* viewWithFrame(const CGRect& frame) {
        return obelCreate<T>([&](T* v) { return v->initWithFrame(frame); });
    }
    bool initWithFrame(const CGRect& frame) override;

    // n as "%d"; 0 changes nothing unless showWhenZero.
    void setBadgeNumber(int32_t n, bool showWhenZero = false);
    void setBadgeText(const std::string& text);
    // The whole text set (the label may show it cut in the middle).
    const std::string& badgeText() const { return _text; }
    float maxTextWidth() const { return _maxTextWidth; }
    void setMaxTextWidth(float width);
    UILabel* labelText() const { return _label; }
    KXUIImageView* imageViewBackground() const { return _background; }
    void layoutSubviews() override;

    static constexpr float kBadgeImageHeight = 33;  // the badge picture's height in points

protected:
    void frameChanged() override { layoutSubviews(); }

private:
    KXUIImageView* _background = nullptr;
    UILabel* _label = nullptr;
    std::string _text;
    float _maxTextWidth = 50;
};

// Text cut in the middle with "…" to fit `maxWidth` in the font (whole when it fits).
std::string KXUITruncateMiddle(const std::string& text, const std::string& fontName, float fontSize, float maxWidth);

// ---- Grid ----------------------------------------------------------------------------------------------------

class KXUIGridView : public UIView {
public:
    template <class T = KXUIGridView>
    static T* viewWithFrame(const CGRect& frame) {
        return obelCreate<T>([&](T* v) { return v->initWithFrame(frame); });
    }
    bool initWithFrame(const CGRect& frame) override;

    uint32_t columns() const { return _columns; }
    // At least 1 (0 is taken as 1: the layout divides by it).
    void setColumns(uint32_t columns);
    uint32_t rows() const { return _rows; }
    CGSize gridSize() const { return _gridSize; }
    void setGridSize(const CGSize& size) { _gridSize = size; }
    void addGridSubview(UIView* view);
    // Removes every subview; `rows` keeps its value until the next count.
    void reset();
    void calculateRowCount();
    void layoutSubviews() override;

private:
    uint32_t _columns = 1, _rows = 0;
    CGSize _gridSize{44, 44};
};

// ---- Paging --------------------------------------------------------------------------------------------------

// The dots under the pages.
class KXUIPageControl : public UIView {
public:
    int32_t numberOfPages() const { return _pages; }
    void setNumberOfPages(int32_t n);
    int32_t currentPage() const { return _current; }
    void setCurrentPage(int32_t p);

protected:
    void frameChanged() override { restyle(); }

private:
    void restyle();
    int32_t _pages = 0, _current = 0;
};

// The pages' strip: its content offset moves the pages sideways.
class KXUIPagingScrollView : public UIView {
public:
    CGPoint contentOffset() const { return _offset; }
    void setContentOffset(const CGPoint& offset, bool animated = false);
    // The size of the scrolled strip (all pages side by side). It is not the node's content size, which is
    // the frame's size as for every view (the pages are placed from the node's lower-left corner), and a new
    // frame leaves it as it is.
    CGSize scrollContentSize() const { return _scrollContentSize; }
    void setScrollContentSize(const CGSize& size) { _scrollContentSize = size; }
    bool isDragging() const { return _dragging; }
    bool isDecelerating() const { return _decelerating; }
    std::function<void()> didScroll, willBeginDragging, didEndDecelerating;

    bool touchBegan(const CGPoint& point) override;
    void touchMoved(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;

private:
    CGPoint _offset{0, 0};
    CGSize _scrollContentSize{0, 0};
    bool _dragging = false, _decelerating = false;
    float _startX = 0, _startOffset = 0;
};

class KXUIPagingView : public UIView {
public:
    template <class T = KXUIPagingView>
    static T* viewWithFrame(const CGRect& frame) {
        return obelCreate<T>([&](T* v) { return v->initWithFrame(frame); });
    }
    bool initWithFrame(const CGRect& frame) override;

    void addPage(UIView* page);
    // Empties the pages; the indicator's count and the layout stay as they were.
    void removeAllPages();
    const std::vector<Ref<UIView>>& pages() const { return _pages; }
    KXUIPagingScrollView* scrollView() const { return _scrollView; }
    KXUIPageControl* pageControl() const { return _pageControl; }
    bool usingPageControl() const { return _usingPageControl; }
    void layoutSubviews() override;

    void scrollViewDidScroll();
    void scrollViewWillBeginDragging() { _usingPageControl = false; }
    void scrollViewDidEndDecelerating() { _usingPageControl = false; }
    void didChangePage(KXUIPageControl* control);

private:
    // The pages in their slots, moved by the strip's content offset.
    void placePages();
    KXUIPagingScrollView* _scrollView = nullptr;
    KXUIPageControl* _pageControl = nullptr;
    std::vector<Ref<UIView>> _pages;
    bool _usingPageControl = false;
};

// ---- Shadowed image ------------------------------------------------------------------------------------------

// The image with a drop shadow: the image's shape in the shadow colour, blurred by `shadowBlur` points (a
// box blur of that radius, rounded to whole pixels), moved by `shadowOffset` (dx right, dy down) and drawn
// under the image. The view is the image plus |dx| × |dy|, with the image at the side the shadow leaves
// free. The drawing is made when the view is first drawn and again after setNeedsDisplay or a new offset;
// the blur and colour accessors only store their values, as a view's plain properties do.
class KXUIShadowedImageView : public UIView {
public:
    static KXUIShadowedImageView* viewWithImage(UIImage* image);
    bool initWithImage(UIImage* image);

    CGSize shadowOffset() const { return _offset; }
    // Sizes the view: the image plus |dx| × |dy|.
    void setShadowOffset(const CGSize& offset);
    float shadowBlur() const { return _blur; }
    void setShadowBlur(float blur) { _blur = blur; }
    ccColor4B shadowColor() const { return _shadowColor; }
    void setShadowColor(const ccColor4B& colour) { _shadowColor = colour; }
    // Where the image is drawn in a drawing space flipped to y up (origin at the view's lower left):
    // (dx when dx < 0 else 0, dy when dy > 0 else 0).
    CGRect imageRect() const;
    // The drawing is made again before the next frame.
    void setNeedsDisplay() { _needsDisplay = true; }
    void visit() override;
    // The drawn shadow's picture (its frame is the shadow's, blur margin included), nullptr before the
    // first drawing or with a transparent colour.
    KXUIPictureView* shadowView() const { return _shadow; }
    KXUIPictureView* imageView() const { return _picture; }

private:
    void display();
    Ref<UIImage> _image;
    float _blur = 1;
    CGSize _offset{2, 2};
    ccColor4B _shadowColor{128, 128, 128, 255};
    bool _needsDisplay = true;
    KXUIPictureView* _shadow = nullptr;  // subviews
    KXUIPictureView* _picture = nullptr;
};

// The shadow picture of an image: its alpha in `colour` (the colour's alpha a factor), box-blurred by
// `radius` pixels, on a canvas larger by 2 × radius on every side so the blur is whole. nullptr without an
// image.
std::unique_ptr<platform::RasterImage> KXShadowImage(const platform::RasterImage& image, const ccColor4B& colour,
                                                     int32_t radius);

// ---- Link label ----------------------------------------------------------------------------------------------

class KXUIURLLabel;
// Not retained. Optional operations: the defaults are the "not answered" ones, so a delegate that does
// not override `label` never lets an address open.
class KXUIURLLabelDelegate {
public:
    virtual ~KXUIURLLabelDelegate() = default;
    virtual void didClickInside(KXUIURLLabel* label) { (void)label; }
    virtual bool label(KXUIURLLabel* label, const std::string& url) { (void)label, (void)url; return false; }
};

// An underlined label that opens its address (http and https only, through the platform's URL opener)
// when tapped and its delegate agrees. It takes touches only once the caller switches them on.
class KXUIURLLabel : public UILabel {
public:
    static KXUIURLLabel* labelWithText(const std::string& text, const std::string& fontName, float fontSize);
    const std::string& url() const { return _url; }
    void setUrl(const std::string& url) { _url = url; }
    KXUIURLLabelDelegate* delegate() const { return _delegate; }
    void setDelegate(KXUIURLLabelDelegate* d) { _delegate = d; }
    bool isUserInteractionEnabled() const { return _interaction; }
    void setUserInteractionEnabled(bool on) { _interaction = on; }
    bool clicking() const { return _clicking; }

    bool touchBegan(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;
    void touchCancelled() override { _clicking = false; }

protected:
    void frameChanged() override;

private:
    std::string _url;
    KXUIURLLabelDelegate* _delegate = nullptr;
    bool _interaction = false, _clicking = false;
    UIView* _underline = nullptr;  // a subview
};

// ---- Battery -------------------------------------------------------------------------------------------------

// The device's battery: level 0..1, or −1 when unknown; state 0 unknown, 1 unplugged, 2 charging, 3 full.
struct KXBatteryStatus {
    float level = -1;
    int32_t state = 0;
};
// The battery comes from the system's power-supply folder (platform/PowerSupply.h; "unknown" where there is
// none), or from a reader a test sets (an empty one: the folder again).
void KXSetBatteryReader(std::function<KXBatteryStatus()> reader);
// The power-supply folder read (empty: the system's, /sys/class/power_supply).
void KXSetPowerSupplyFolder(const std::string& folder);
KXBatteryStatus KXCurrentBattery();
inline constexpr const char* kUIDeviceBatteryLevelDidChangeNotification = "UIDeviceBatteryLevelDidChangeNotification";
// Posted (on the default center) when the user's locale changes; the time label follows it.
inline constexpr const char* kNSCurrentLocaleDidChangeNotification = "NSCurrentLocaleDidChangeNotification";
inline constexpr const char* kUIDeviceBatteryStateDidChangeNotification = "UIDeviceBatteryStateDidChangeNotification";
// Battery monitoring, switched on by the first battery view: every kBatteryPollSeconds of the overlay's
// clock the battery is read again, and a level or state that changed is posted as the notification above
// (no object). It stays on for the overlay's life, as the device's does.
inline constexpr double kBatteryPollSeconds = 5;
void KXSetBatteryMonitoringEnabled(bool enabled);
bool KXBatteryMonitoringEnabled();

class KXUIBatteryViewImageSource {
public:
    virtual ~KXUIBatteryViewImageSource() = default;
    virtual UIImage* batteryBorderImage() = 0;
    virtual UIImage* batteryLevelImage() = 0;
    virtual CGRect boundsOfBatteryLevelImage(const CGRect& bounds) = 0;
    virtual UIImage* batteryStateChargingImage() = 0;
    virtual UIImage* batteryStateFullImage() = 0;
};

class KXUIBatteryView : public UIView {
public:
    template <class T = KXUIBatteryView>
    static T* viewWithFrame(const CGRect& frame) {
        return obelCreate<T>([&](T* v) { return v->initWithFrame(frame); });
    }
    bool initWithFrame(const CGRect& frame) override;
    ~KXUIBatteryView() override;

    KXUIPictureView* imageViewBatteryBorder() const { return _border; }
    KXUIPictureView* imageViewBatteryLevel() const { return _level; }
    KXUIPictureView* imageViewBatteryState() const { return _state; }
    KXUIBatteryViewImageSource* imageSource() const { return _source; }
    void setImageSource(KXUIBatteryViewImageSource* source);
    void didBatteryLevelChange() { layoutSubviews(); }
    void didBatteryStateChange();
    void layoutSubviews() override;

private:
    KXUIPictureView* _border = nullptr;
    KXUIPictureView* _level = nullptr;
    KXUIPictureView* _state = nullptr;
    KXUIBatteryViewImageSource* _source = nullptr;
    NSObject* _levelObserver = nullptr;
    NSObject* _stateObserver = nullptr;
};

// ---- Clock label ---------------------------------------------------------------------------------------------

// A label showing the time, refreshed every interval on the overlay's clock. The refresh is a ticker owned
// weakly by the label, so destroying the label ends it. The text is the date and then the time, each in a
// style of the phone's (none, short, medium, long, full) in the label's locale, or a strftime pattern set
// with setFormat; it starts with no date and the short time. None of the setters redraws: the next refresh
// shows the change. The time comes from the system clock unless a test sets its own. A locale change
// (kNSCurrentLocaleDidChangeNotification) redraws it at once in the new locale, unless it has its own.
class KXUITimeLabel : public UILabel {
public:
    // The phone's formatter styles.
    enum : uint32_t { kStyleNone = 0, kStyleShort = 1, kStyleMedium = 2, kStyleLong = 3, kStyleFull = 4 };

    static KXUITimeLabel* labelWithFrame(const CGRect& frame, float refreshInterval);
    // The label's own initialiser (initWithFrame(frame) alone makes a plain label with no refresh).
    using UILabel::initWithFrame;
    bool initWithFrame(const CGRect& frame, float refreshInterval);
    ~KXUITimeLabel() override;

    // A pattern of its own, in place of the styles (until a style is set again).
    void setFormat(const std::string& strftimePattern);
    // A style replaces a pattern of setFormat; a value above kStyleFull counts as none.
    void setDateStyle(uint32_t style);
    void setTimeStyle(uint32_t style);
    uint32_t dateStyle() const { return _dateStyle; }
    uint32_t timeStyle() const { return _timeStyle; }
    // The strftime pattern the next refresh uses (the styles' in the label's locale).
    std::string format() const;
    // A locale name of the C library ("de_DE.UTF-8"); custom from now on, so system changes are ignored.
    void setLocale(const std::string& locale);
    bool useCustomLocale() const { return _useCustomLocale; }
    void didLocaleChange();
    // Redraws the time now. The scheduler's update(float) stays beside it (the label's refresh is its
    // ticker, not the scheduler).
    using UILabel::update;
    void update();
    bool running() const { return _running; }
    void setClock(std::function<std::time_t()> clock) { _clock = std::move(clock); }

private:
    // The locale the label formats in: the custom one, else the user's (the C locale when neither exists).
    std::string localeName() const;

    std::string _format;  // set by setFormat; empty while the styles count
    uint32_t _dateStyle = kStyleNone, _timeStyle = kStyleShort;
    std::string _locale;
    bool _useCustomLocale = false, _running = false;
    double _interval = 1, _sinceTick = 0;
    uint64_t _ticker = 0;
    std::function<std::time_t()> _clock;
    NSObject* _localeObserver = nullptr;  // the locale-change registration, removed with the label
};

// ---- Badged bar button ---------------------------------------------------------------------------------------

class KXUIBadgedBarButtonItemView : public UIView {
public:
    bool initWithFrame(const CGRect& frame) override;
    KXUIBadgeView* badgeView() const { return _badge; }
    KXUIPictureView* button() const { return _button; }
    void setAction(std::function<void()> action) { _action = std::move(action); }
    void layoutSubviews() override;
    bool touchBegan(const CGPoint& point) override;
    void touchEnded(const CGPoint& point) override;

private:
    KXUIPictureView* _button = nullptr;
    KXUIBadgeView* _badge = nullptr;
    std::function<void()> _action;
};

// A toolbar item whose custom view is a badged button.
class KXUIBadgedBarButtonItem : public NSObject {
public:
    static KXUIBadgedBarButtonItem* itemWithImage(UIImage* image, std::function<void()> action);
    bool initWithImage(UIImage* image, std::function<void()> action);
    KXUIBadgedBarButtonItemView* customView() const { return _view.get(); }
    KXUIBadgeView* badgeView() const { return _view ? _view->badgeView() : nullptr; }

private:
    Ref<KXUIBadgedBarButtonItemView> _view;
};
