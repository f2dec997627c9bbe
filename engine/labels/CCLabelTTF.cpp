/*
 * Renders a text with a font into a texture and shows that texture as the sprite's own image.
 * Setters store their value and, if it changed, reach updateTexture, which renders everything anew
 * from the members; there is no partial update. Before a first text is set, the font, size, box
 * and alignment setters only store, guarded by _hasString. With a shadow or stroke on, the members
 * are first gathered into a CCFontDefinition; otherwise they go to the texture directly. The
 * shadow, stroke and fill methods take a flag that holds back rendering, so several changes can
 * share one render.
 */
#include "labels/CCLabelTTF.h"

#include <cstdio>

#include "platform/DeviceProfile.h"
#include "platform/TextRenderer.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "support/CCFileUtils.h"
#include "support/ccGlobals.h"

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of non-ASCII UTF-8 text are where char is signed.
std::string lowerCased(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The last path component without its extension.
std::string baseName(const std::string& name) {
    // The folder is cut off before the dot is searched for, so a dot in a folder name is not taken
    // for the extension. "fonts/Marker.ttf" gives "Marker", and a name without a dot comes back
    // whole.
    const auto slash = name.find_last_of('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    return dot == std::string::npos ? last : last.substr(0, dot);
}

}  // namespace

CCLabelTTF::CCLabelTTF() = default;
CCLabelTTF::~CCLabelTTF() = default;

bool CCLabelTTF::init() { return initWithString("", "Helvetica", 12); }

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
    // A zero size means no box: the texture is then sized to the text.
    return initWithString(string, fontName, fontSize, CGSizeZero, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop,
                          kCCLineBreakModeWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, CCTextAlignment hAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          kCCLineBreakModeWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kCCLineBreakModeWordWrap);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, CCTextAlignment hAlignment, CCLineBreakMode lineBreakMode) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          lineBreakMode);
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                CCLineBreakMode lineBreakMode) {
    if (!CCSprite::init()) return false;
    // Set on each init, after the base class has set up the sprite.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _fontName = getFontName(fontName);
    _fontSize = fontSize;
    _lineBreakMode = lineBreakMode;
    // Effects are reset by hand so that initialising a label again does not carry over its earlier
    // shadow or stroke.
    _shadowEnabled = false;
    _shadowOpacity = _shadowBlur = 0;
    _shadowOffset = CGSizeZero;
    _strokeEnabled = false;
    _strokeColor = ccc3(0, 0, 0);
    _strokeSize = 0;
    _textFillColor = ccc3(0, 0, 0);
    // Cleared so that setString renders even when the text equals the one already held, such as an
    // empty text on a new label.
    _hasString = false;
    setString(string);
    return true;
}

bool CCLabelTTF::initWithString(const std::string& string, CCFontDefinition* definition) {
    if (!CCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    _hasString = false;
    // Applied before the text is set, so the setString below renders once with all settings in
    // place. A null definition leaves the members as they are.
    applyFontDefinition(definition);
    setString(string);
    return true;
}

// Copies the settings without rendering: each effect call passes false for its update flag, and
// the caller renders once afterwards.
void CCLabelTTF::applyFontDefinition(CCFontDefinition* definition) {
    if (!definition) return;
    _dimensions = definition->dimensions();
    _hAlignment = static_cast<CCTextAlignment>(definition->alignment());
    _vAlignment = static_cast<CCVerticalTextAlignment>(definition->vertAlignment());
    _fontName = definition->fontName();
    _fontSize = static_cast<float>(definition->fontSize());
    _lineBreakMode = static_cast<CCLineBreakMode>(definition->lineBreakMode());
    if (definition->shadowEnabled())
        enableShadowWithOffset(definition->shadowOffset(), 0.5f, definition->shadowBlur(), false);
    else
        disableShadowAndUpdateImage(false);
    if (definition->strokeEnabled())
        enableStrokeWithColor(definition->strokeColor(), definition->strokeSize(), false);
    else
        disableStrokeAndUpdateImage(false);
    setFontFillColor(definition->fontFillColor(), false);
}

void CCLabelTTF::setFontDefinition(CCFontDefinition* definition) {
    applyFontDefinition(definition);
    // Renders once for all the settings copied, whether or not any of them differs from before.
    updateTexture();
}

// Texts are compared as text, not by hash: two texts with one hash must still both show.
void CCLabelTTF::setString(const std::string& text) {
    // The flag tells "no text yet" from an empty text; without it a first setString("") would
    // match the empty _string and render nothing.
    if (_hasString && text == _string) return;
    _string = text;
    _hasString = true;
    updateTexture();
}

// Turns a font file name into the name the renderer is asked for. "Helvetica" passes unchanged;
// "fonts/Marker.TTF" has its file registered, if found, and gives "Marker".
std::string CCLabelTTF::getFontName(const std::string& fontName) {
    const std::string lower = lowerCased(fontName);
    // The length test must come first: for a shorter name, size() - 4 would wrap around to a huge
    // position and compare would throw.
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".ttf") != 0) return fontName;
    // The lookup finds only regular files. A file that is missing or holds no font is not registered; its
    // base name then fails as an unknown font unless the platform knows one by that name.
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(fontName);
    if (!path.empty()) platform::registerFontFile(path);
    return baseName(fontName);
}

// Used by setters that may run before any text is set; rendering then waits for the first
// setString, which picks up the stored values.
void CCLabelTTF::updateTextureIfText() {
    if (_hasString) updateTexture();
}

void CCLabelTTF::setFontName(const std::string& fontName) {
    const std::string resolved = getFontName(fontName);
    // The resolved names are compared, so going from "fonts/Marker.ttf" to "Marker" does not
    // render again.
    if (resolved == _fontName) return;
    _fontName = resolved;
    updateTextureIfText();
}

void CCLabelTTF::setFontSize(float fontSize) {
    if (fontSize == _fontSize) return;
    _fontSize = fontSize;
    updateTextureIfText();
}

void CCLabelTTF::setDimensions(CGSize dimensions) {
    if (dimensions == _dimensions) return;
    _dimensions = dimensions;
    updateTextureIfText();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
    if (alignment == _hAlignment) return;
    _hAlignment = alignment;
    updateTextureIfText();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment alignment) {
    if (alignment == _vAlignment) return;
    _vAlignment = alignment;
    updateTextureIfText();
}

// Renders into a new texture and swaps it in only on success; on failure it returns false and the
// sprite keeps its previous image.
bool CCLabelTTF::updateTexture() {
    // Text is rendered at pixel size to stay sharp on dense screens: a size of 12 at scale 2 is
    // drawn at 24.
    const float s = ccContentScale;
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(new CCTexture2D());
    bool made;
    if (_shadowEnabled || _strokeEnabled) {
        // The coloured path: the definition carries no box, so the texture is sized to the text.
        made = texture->initWithString(_string, prepareFontDefinitionAndAdjustForResolution(true));
    } else if (_dimensions.width == 0 || _dimensions.height == 0) {
        // One zero side is enough to drop the box, so dimensions of 200 by 0 also land here.
        // Alignment and line break mode are not passed in this case.
        made = texture->initWithString(_string, _fontName, _fontSize * s);
    } else {
        // The box is given in points and scaled like the font, so the text wraps at the same place
        // at each scale.
        made = texture->initWithString(_string, _fontName, _fontSize * s,
                                       CGSizeMake(_dimensions.width * s, _dimensions.height * s), _hAlignment,
                                       _vAlignment, _lineBreakMode);
    }
    if (!made) return false;

    const bool pad = platform::currentProfile().idiom == platform::InterfaceIdiom::Pad;
    if (pad) texture->setResolutionType(s == 2 ? kCCResolutioniPadRetinaDisplay : kCCResolutioniPad);
    else texture->setResolutionType(s == 2 ? kCCResolutioniPhoneRetinaDisplay : kCCResolutioniPhone);

    // The texture goes in before the rectangle, since the rectangle is taken from the new
    // texture's size and its coordinates are relative to that texture.
    setTexture(texture.get());
    CGRect rect = CGRectZero;
    rect.size = texture->contentSize();
    setTextureRect(rect);
    return true;
}

// Each value is compared before it is overwritten, and the differences collect in one flag, so any
// number of changes costs at most one render and a repeated call costs none.
void CCLabelTTF::enableShadowWithOffset(CGSize offset, float opacity, float blur, bool updateImage) {
    bool changed = !_shadowEnabled;
    _shadowEnabled = true;
    if (!(_shadowOffset == offset)) changed = true;
    _shadowOffset = offset;
    if (_shadowOpacity != opacity) changed = true;
    _shadowOpacity = opacity;
    if (_shadowBlur != blur) changed = true;
    _shadowBlur = blur;
    if (changed && updateImage) updateTexture();
}

void CCLabelTTF::disableShadowAndUpdateImage(bool updateImage) {
    if (!_shadowEnabled) return;
    // Only the flag is cleared. The stored offset and blur do no harm, as they are read into a
    // definition only while the flag is set.
    _shadowEnabled = false;
    if (updateImage) updateTexture();
}

// Works as the shadow method does: the first enabling counts as a change even if colour and size
// match the stored ones.
void CCLabelTTF::enableStrokeWithColor(ccColor3B color, float size, bool updateImage) {
    bool changed = !_strokeEnabled;
    _strokeEnabled = true;
    if (!(_strokeColor == color)) changed = true;
    _strokeColor = color;
    if (_strokeSize != size) changed = true;
    _strokeSize = size;
    if (changed && updateImage) updateTexture();
}

void CCLabelTTF::disableStrokeAndUpdateImage(bool updateImage) {
    if (!_strokeEnabled) return;
    _strokeEnabled = false;
    if (updateImage) updateTexture();
}

// The colour reaches the image through the font definition, which updateTexture uses only with a
// shadow or stroke on; the plain paths do not pass it.
void CCLabelTTF::setFontFillColor(ccColor3B color, bool updateImage) {
    if (_textFillColor == color) return;
    _textFillColor = color;
    if (updateImage) updateTexture();
}

// Gathers the current members into a new definition. With the flag set, lengths are multiplied by
// the content scale for rendering; without it they stay in points, as the label's own getters and
// setters use them.
CCFontDefinition* CCLabelTTF::prepareFontDefinitionAndAdjustForResolution(bool adjustForResolution) {
    const float s = adjustForResolution ? ccContentScale : 1.f;
    // NaN and sizes no font has become 0, which renders nothing.
    const int size = CCFontDefinition::truncatedFontSize(_fontSize * s);
    auto* definition =
        obelCreate<CCFontDefinition>([&](CCFontDefinition* d) { return d->initWithFontName(_fontName, size); });
    definition->setLineBreakMode(_lineBreakMode);
    definition->setAlignment(_hAlignment);
    definition->setVertAlignment(_vAlignment);
    definition->setFontFillColor(_textFillColor);
    if (_strokeEnabled) {
        definition->enableStroke(true);
        definition->setStrokeColor(_strokeColor);
        // Scaled with the font so that the outline keeps its proportion to the letters: 2 points
        // become 4 pixels at scale 2.
        definition->setStrokeSize(_strokeSize * s);
    } else {
        definition->enableStroke(false);
    }
    if (_shadowEnabled) {
        definition->enableShadow(true);
        definition->setShadowBlur(_shadowBlur);
        // The offset is scaled on both axes for the same reason; unscaled, the shadow would sit
        // closer to the text on a dense screen.
        definition->setShadowOffset(CGSizeMake(_shadowOffset.width * s, _shadowOffset.height * s));
    } else {
        definition->enableShadow(false);
    }
    return definition;
}

std::string CCLabelTTF::description() const {
    char buf[160];
    // The size limit makes snprintf cut a long class name short, still ending in a null, instead
    // of writing past the buffer.
    std::snprintf(buf, sizeof buf, "<%s = %p | FontSize = %.1f>", className().c_str(), static_cast<const void*>(this),
                  static_cast<double>(_fontSize));
    return buf;
}
