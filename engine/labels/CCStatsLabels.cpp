/*
 * Builds three short text labels over one decoded glyph strip and passes the director's texts on
 * to them. Creation runs `init`, which uploads the strip once and lets all three share that
 * texture. `setTexts` and `visitLabels` use the labels unchecked, so they need an `init` that
 * returned true.
 */
#include "labels/CCStatsLabels.h"

#include "labels/CCLabelAtlas.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"

namespace {
CCLabelAtlas* label(const char* text, CCTexture2D* texture) {
    // Glyph cells are 12 by 32, and '.' is the first character of the map, so '/' and the digits
    // follow it in ASCII order.
    return obelCreate<CCLabelAtlas>([&](CCLabelAtlas* l) { return l->initWithString(text, texture, 12, 32, '.'); });
}
}  // namespace

CCStatsLabels::CCStatsLabels() = default;
CCStatsLabels::~CCStatsLabels() = default;

CCStatsLabels* CCStatsLabels::statsLabels() { return obelCreate<CCStatsLabels>(); }

bool CCStatsLabels::init() {
    unsigned long length = 0;
    const unsigned char* png = CCDirector::getFPSImageData(&length);
    auto image = platform::RasterImage::fromBytes(png, length);
    if (!image) return false;
    // The glyphs are white and grey: 16 bits a pixel are plenty.
    const CCTexture2DPixelFormat saved = CCTexture2D::defaultAlphaPixelFormat();
    // The default format is global state, so it is changed just around this upload and put back
    // before the result is checked; a failed upload therefore can't leave later textures in 16
    // bits.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addCGImage(image.get(), "cc_fps_images");
    if (texture) {
        _fps = label("00.0", texture);
        _spf = label("0.000", texture);
        _draws = label("000", texture);
    }
    CCTexture2D::setDefaultAlphaPixelFormat(saved);
    if (!_fps || !_spf || !_draws) return false;
    _draws->setPosition(CGPointMake(0, 34));
    _spf->setPosition(CGPointMake(0, 17));
    _fps->setPosition(CGPointMake(0, 0));
    return true;
}

void CCStatsLabels::setTexts(const std::string& fps, const std::string& spf, const std::string& draws) {
    _fps->setString(fps);
    _spf->setString(spf);
    _draws->setString(draws);
}

void CCStatsLabels::visitLabels() {
    _draws->visit();
    _fps->visit();
    _spf->visit();
}
