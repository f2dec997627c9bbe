/*
 * Draws and edits a single line of text. The text is stored as UTF-8, while edit ranges and
 * lengths count UTF-16 units. Touches, keys and typed text that change the content end in one
 * editing path, which asks the delegate, stores the result and posts a change notification. Focus
 * is requested from the overlay root and recorded when it reports the change back. Setters only
 * mark the field dirty; the next visit brings the label, clear mark and caret up to date before
 * drawing.
 */
#include "overlay/UITextField.h"

#include <SDL.h>

#include <algorithm>

#include "math/CGGeometry.h"
#include "overlay/OverlayRoot.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"

namespace {
constexpr float kInset = 6;
constexpr float kClearSize = 19;
constexpr ccColor3B kPlaceholderColour{180, 180, 186};
constexpr ccColor3B kClearColour{142, 142, 147};

// One line of text: control characters (newlines, tabs, escapes) are dropped; invalid UTF-8 becomes U+FFFD.
std::string oneLine(const std::string& utf8) {
    // The round trip through UTF-16 makes the repair, so the byte loop below works on well-formed
    // UTF-8.
    std::string clean = NSString::utf8FromUTF16(NSString::utf16FromUTF8(utf8));
    std::string out;
    out.reserve(clean.size());
    // Bytes of a multi-byte character are all 0x80 or above, so filtering byte by byte cannot
    // split one. "a\tb\n" becomes "ab".
    for (unsigned char c : clean)
        if (c >= 0x20 && c != 0x7F) out.push_back(static_cast<char>(c));
    return out;
}
CGRect grown(const CGRect& r, float by) {
    return CGRectMake(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by);
}
}  // namespace

UITextField* UITextField::textFieldWithFrame(const CGRect& frame) {
    return obelCreate<UITextField>([&](UITextField* f) { return f->initWithFrame(frame); });
}

bool UITextField::initWithFrame(const CGRect& frame) { return UIView::initWithFrame(frame); }

UITextField::~UITextField() = default;

// Replaces the text without asking the delegate or posting the change notification; both belong to
// edit.
void UITextField::setText(const std::string& text) {
    _text = oneLine(text);
    _dirty = true;
}

// Counts the same units as the ranges given to edit, so a character outside the basic plane counts
// as 2.
std::size_t UITextField::length() const { return NSString::utf16Length(_text); }

void UITextField::setPlaceholder(const std::string& p) {
    _placeholder = p;
    _dirty = true;
}

void UITextField::setFont(const std::string& name, float size) {
    _fontName = name;
    _fontSize = size;
    _dirty = true;
}

void UITextField::setTextAlignment(CCTextAlignment a) {
    _alignment = a;
    _dirty = true;
}

void UITextField::setTextColor(const ccColor3B& c) {
    _textColor = c;
    _dirty = true;
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
    _clearMode = mode;
    _dirty = true;
}

UITextFieldDelegate* UITextField::delegate() const {
    return _delegate.get();
}

void UITextField::setDelegate(UITextFieldDelegate* d) {
    _delegate = d;
}

// ---- Focus ------------------------------------------------------------------------------------------------

bool UITextField::becomeFirstResponder() {
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay) return false;
    // The answer is read from _focused after this call, so it is true only if focusChanged has run
    // by the time the overlay returns.
    overlay->setFocusedField(this);
    return _focused;
}

bool UITextField::resignFirstResponder() {
    if (!_focused) return true;
    if (OverlayRoot* overlay = OverlayRoot::currentOverlay()) overlay->setFocusedField(nullptr);
    // Needed when no overlay exists, since nothing then calls focusChanged to drop the flag.
    _focused = false;
    return true;
}

void UITextField::focusChanged(bool focused) {
    // Repeated reports of the same state stop here, so the delegate hears one begin or end per
    // change.
    if (_focused == focused) return;
    // A delegate may release the field during the callback; this reference keeps it alive until
    // the method returns.
    Ref<UITextField> keep(this);
    _focused = focused;
    // An unfinished composition is dropped on either change of focus, not added to the text.
    _marked.clear();
    _dirty = true;
    // Tells the input method where the field is, and only when SDL's video part is running.
    if (focused && SDL_WasInit(SDL_INIT_VIDEO)) {
        const CGRect r = frameInOverlay();
        SDL_Rect rect{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y), static_cast<int>(r.size.width),
                      static_cast<int>(r.size.height)};
        SDL_SetTextInputRect(&rect);
    }
    if (UITextFieldDelegate* d = delegate()) {
        if (focused) d->textFieldDidBeginEditing(this);
        else d->textFieldDidEndEditing(this);
    }
}

void UITextField::onExit() {
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    // Gives up the focus only if this field still holds it, so a field leaving the scene cannot
    // take it from another.
    if (_focused && overlay && overlay->focusedField() == this) overlay->setFocusedField(nullptr);
    UIView::onExit();
}

// ---- Editing ----------------------------------------------------------------------------------------------

bool UITextField::edit(NSRange range, const std::string& replacement) {
    Ref<UITextField> keep(this);
    // The delegate sees the range as requested, before any clamping, and can refuse while the text
    // is still unchanged.
    if (UITextFieldDelegate* d = delegate())
        if (!d->textField(this, range, replacement)) return false;
    // Converted after the delegate call, so text the delegate has just set is what the range is
    // checked against.
    std::u16string units = NSString::utf16FromUTF8(_text);
    if (range.location > units.size()) return false;
    // Clamps by what remains after the location, which avoids adding location and length. With 5
    // units, a range of 10 from 3 removes 2.
    const std::size_t len = std::min(range.length, units.size() - range.location);
    if (len == 0 && replacement.empty()) return false;
    units.replace(range.location, len, NSString::utf16FromUTF8(replacement));
    _text = NSString::utf8FromUTF16(units);
    _dirty = true;
    NSNotificationCenter::defaultCenter()->postNotificationName(kUITextFieldTextDidChangeNotification, this);
    return true;
}

bool UITextField::insertText(const std::string& utf8) {
    // Incoming text ends the composition even when nothing printable is left to insert. Insertion
    // is always at the end.
    _marked.clear();
    _dirty = true;
    const std::string clean = oneLine(utf8);
    if (clean.empty()) return false;
    return edit(NSMakeRange(length(), 0), clean);
}

bool UITextField::deleteBackward() {
    const std::u16string units = NSString::utf16FromUTF8(_text);
    if (units.empty()) return false;
    // The last character: a surrogate pair is one character of two units.
    std::size_t n = 1;
    if (units.size() >= 2 && units.back() >= 0xDC00 && units.back() <= 0xDFFF && units[units.size() - 2] >= 0xD800 &&
        units[units.size() - 2] <= 0xDBFF)
        n = 2;
    // For "a" followed by an emoji of two units, the size is 3 and n is 2, so the range starts at
    // 1 and the whole emoji goes.
    return edit(NSMakeRange(units.size() - n, n), "");
}

bool UITextField::clear() {
    Ref<UITextField> keep(this);
    // Clearing passes two questions: this one, asked even when the text is empty, then the one
    // edit asks about the range.
    if (UITextFieldDelegate* d = delegate())
        if (!d->textFieldShouldClear(this)) return false;
    if (_text.empty()) return false;
    return edit(NSMakeRange(0, length()), "");
}

void UITextField::setMarkedText(const std::string& utf8, int cursor) {
    (void)cursor;
    // Kept apart from _text, so length and edit ignore the composition; only the display includes
    // it.
    _marked = oneLine(utf8);
    _dirty = true;
}

bool UITextField::isClearButtonShowing() const {
    switch (_clearMode) {
        case UITextFieldViewModeNever: return false;
        case UITextFieldViewModeAlways: return true;
        case UITextFieldViewModeWhileEditing: return _focused && !_text.empty();
        case UITextFieldViewModeUnlessEditing: return !_focused && !_text.empty();
    }
    return false;
}

CGRect UITextField::clearButtonFrame() const {
    const float h = _frame.size.height;
    return CGRectMake(_frame.size.width - kClearSize - kInset, (h - kClearSize) / 2, kClearSize, kClearSize);
}

// ---- Input ------------------------------------------------------------------------------------------------

bool UITextField::touchBegan(const CGPoint& p) {
    if (!CGRectContainsPoint(bounds(), p)) return false;
    // The clear button's touch area is a little larger than its picture.
    const CGRect c = grown(clearButtonFrame(), 6);
    // Remembered until the touch ends, because clearing needs both the press and the release on
    // the button.
    _pressingClear = isClearButtonShowing() && CGRectContainsPoint(c, p);
    return true;
}

void UITextField::touchEnded(const CGPoint& p) {
    const bool wasClear = _pressingClear;
    _pressingClear = false;
    if (wasClear && CGRectContainsPoint(grown(clearButtonFrame(), 6), p)) {
        clear();
        return;
    }
    // A press on the clear button released elsewhere inside the field also lands here and focuses
    // it.
    if (CGRectContainsPoint(bounds(), p)) becomeFirstResponder();
}

bool UITextField::keyDown(platform::WindowEvent::Key key) {
    using K = platform::WindowEvent::Key;
    switch (key) {
        case K::Backspace:
            // During a composition the text is left alone, but the key still counts as handled.
            if (_marked.empty()) deleteBackward();
            return true;
        case K::Return: {
            // The field takes Return whatever its delegate answers: nothing under it hears the key.
            Ref<UITextField> keep(this);
            if (UITextFieldDelegate* d = delegate()) d->textFieldShouldReturn(this);
            return true;
        }
        default: return false;
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------------

void UITextField::setSecureTextEntry(bool secure) {
    if (_secure == secure) return;
    _secure = secure;
    _dirty = true;
}

std::string UITextField::displayedText() const {
    const std::string shown = _text + _marked;
    if (!_secure) return shown;
    // One dot for each code point (continuation bytes of UTF-8 start with the bits 10).
    std::string dots;
    for (unsigned char c : shown)
        if ((c & 0xC0) != 0x80) dots += "\u25CF";
    return dots;
}

void UITextField::rebuild() {
    _dirty = false;
    if (!OverlayRoot::canDraw()) return;
    const bool clearShows = isClearButtonShowing();
    const float right = clearShows ? kClearSize + 2 * kInset : kInset;
    // A 200-wide field leaves 200 - 6 - 31 = 163 for text with the clear button and 188 without; a
    // very narrow one gets 0.
    const CGRect textRect = CGRectMake(kInset, 0, std::max(0.0f, _frame.size.width - kInset - right), _frame.size.height);
    const bool showPlaceholder = _text.empty() && _marked.empty();
    // The child views are made once and reused; later rebuilds only update them.
    if (!_label) {
        _label = UILabel::labelWithText("", _fontName, _fontSize);
        addSubview(_label);
    }
    _label->setFont(_fontName, _fontSize);
    _label->setTextAlignment(_alignment);
    _label->setText(showPlaceholder ? _placeholder : displayedText());
    _label->setTextColor(showPlaceholder ? kPlaceholderColour : _textColor);
    _label->setFrame(textRect);
    if (!_clearLabel) {
        _clearLabel = UILabel::labelWithText("\u2716", "Helvetica", 13);
        _clearLabel->setTextAlignment(kCCTextAlignmentCenter);
        _clearLabel->setTextColor(kClearColour);
        addSubview(_clearLabel);
    }
    _clearLabel->setFrame(clearButtonFrame());
    _clearLabel->setHidden(!clearShows);
    if (!_caret) {
        _caret = UIView::viewWithFrame(CGRectZero);
        _caret->setBackgroundColor(ccColor4B{0, 122, 255, 255});
        addSubview(_caret);
    }
    // The caret after the text (and the composition), where the label's alignment puts its end.
    const CGSize used = showPlaceholder ? CGSizeMake(0, 0) : _label->sizeThatFits(CGSizeMake(0, 0));
    // Text wider than its area leaves the caret at the area's right edge.
    const float w = std::min(used.width, textRect.size.width);
    float x = textRect.origin.x + w;
    // Centred text of width w starts at (W - w) / 2 and so ends at (W + w) / 2. With W 163 and w
    // 63 the caret is at 6 + 113 = 119.
    if (_alignment == kCCTextAlignmentCenter) x = textRect.origin.x + (textRect.size.width + w) / 2;
    else if (_alignment == kCCTextAlignmentRight) x = textRect.origin.x + textRect.size.width;
    const float caretHeight = std::min(_frame.size.height - 4, _fontSize + 4);
    _caret->setFrame(CGRectMake(x, (_frame.size.height - caretHeight) / 2, 2, caretHeight));
    _caret->setHidden(!_focused);
}

void UITextField::visit() {
    // However many setters ran since the last visit, the views are rebuilt once.
    if (_dirty) rebuild();
    UIView::visit();
}
