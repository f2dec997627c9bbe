// The stretchable-sprite initialisers of CCSprite (declared in the engine's sprite header): a sprite of any
// size drawn from a small picture with fixed corners and a stretched middle.
#include <cmath>
#include <cstdio>
#include <vector>

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"

namespace {

// Copies the source rectangle (pixels, from the picture's top) into the destination rectangle (pixels,
// from the bitmap's top), stretching it by taking the nearest source pixel; the part of the destination
// outside the bitmap is left out.
void drawPart(const platform::RasterImage& src, int sx, int sy, int sw, int sh, std::vector<uint8_t>& dst,
              int W, int H, int dx, int dy, int dw, int dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    const auto srcW = static_cast<int>(src.width());
    const std::vector<uint8_t>& from = src.pixels();
    for (int y = std::max(dy, 0); y < std::min(dy + dh, H); ++y) {
        const int syy = sy + static_cast<int>(static_cast<int64_t>(y - dy) * sh / dh);
        for (int x = std::max(dx, 0); x < std::min(dx + dw, W); ++x) {
            const int sxx = sx + static_cast<int>(static_cast<int64_t>(x - dx) * sw / dw);
            const uint8_t* s = &from[(static_cast<size_t>(syy) * srcW + sxx) * 4];
            uint8_t* d = &dst[(static_cast<size_t>(y) * W + x) * 4];
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = s[3];
        }
    }
}

// A measure in points turned into whole pixels, refused (−1) when it is not a sane size.
int64_t pixels(double points, double scale) {
    const double v = points * scale;
    if (!std::isfinite(v) || v < 0 || v > platform::kMaxDecodeSide) return -1;
    return static_cast<int64_t>(v);
}

}  // namespace

bool CCSprite::initWithFile(const std::string& file, const CGSize& size, float leftCap, float topCap) {
    int kind = kCCResolutionUnknown;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file, &kind);
    if (path.empty()) return false;
    CCStretchableImage image;
    image.image = platform::RasterImage::fromFile(path);
    if (!image.image) return false;
    // A picture found as a retina variant holds two pixels a point.
    const bool retina = kind == kCCResolutioniPhoneRetinaDisplay || kind == kCCResolutioniPhone5RetinaDisplay ||
                        kind == kCCResolutioniPadRetinaDisplay;
    image.scale = retina ? 2.f : 1.f;
    if (!(leftCap >= 0 && topCap >= 0 && leftCap <= platform::kMaxDecodeSide && topCap <= platform::kMaxDecodeSide))
        return false;
    image.leftCapWidth = static_cast<int>(leftCap);
    image.topCapHeight = static_cast<int>(topCap);
    char key[96];
    std::snprintf(key, sizeof key, "%0.2f-%0.2f-", static_cast<double>(size.width), static_cast<double>(size.height));
    return initWithStretchableImage(image, key + file, size);
}

bool CCSprite::initWithStretchableImage(const CCStretchableImage& image, const std::string& key, const CGSize& size) {
    // The sprite's own initialiser first: its program, colours and blend function, with no texture yet.
    if (!initWithTexture(nullptr, CGRectZero, false)) return false;
    if (!image.image) return false;
    const bool oldSystem = KXDevice::systemVersion()->compare(KXVersion::versionWithMajor(4, 0, 0)) == -1;
    const double scale = oldSystem ? 1.0 : image.scale;

    const int64_t L = pixels(image.leftCapWidth, scale), T = pixels(image.topCapHeight, scale);
    const auto IW = static_cast<int64_t>(image.image->width()), IH = static_cast<int64_t>(image.image->height());
    const int64_t W = pixels(size.width, scale), H = pixels(size.height, scale);
    // The stretched middle is the pixel right of and below the caps: it must lie in the picture.
    if (L < 0 || T < 0 || L >= IW || T >= IH) return false;
    if (W <= 0 || H <= 0 || !platform::decodeSizeAllowed(static_cast<uint64_t>(W), static_cast<uint64_t>(H)))
        return false;
    const int64_t R = IW - L - 1, B = IH - T - 1;
    // A target narrower than both caps gets no middle (rather than a negative one).
    const int64_t middleW = std::max<int64_t>(W - L - R, 0), middleH = std::max<int64_t>(H - T - B, 0);

    std::vector<uint8_t> bitmap(static_cast<size_t>(W) * static_cast<size_t>(H) * 4, 0);
    const int w = static_cast<int>(W), h = static_cast<int>(H);
    struct Span { int64_t src, srcLen, dst, dstLen; };
    const Span columns[3] = {{0, L, 0, L}, {L, 1, L, middleW}, {L + 1, R, W - R, R}};
    // Destination rows from the bitmap's top: the top row, the middle B from the bottom, the bottom row.
    const Span rows[3] = {{0, T, 0, T}, {T, 1, T, middleH}, {T + 1, B, H - B, B}};
    for (const Span& row : rows)
        for (const Span& col : columns)
            drawPart(*image.image, static_cast<int>(col.src), static_cast<int>(row.src), static_cast<int>(col.srcLen),
                     static_cast<int>(row.srcLen), bitmap, w, h, static_cast<int>(col.dst), static_cast<int>(row.dst),
                     static_cast<int>(col.dstLen), static_cast<int>(row.dstLen));

    auto drawn = platform::RasterImage::fromRGBA(static_cast<uint32_t>(W), static_cast<uint32_t>(H), std::move(bitmap));
    if (!drawn) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addCGImage(drawn.get(), key);
    if (!texture) return false;
    setTexture(texture);
    CGRect rect = CGRectZero;
    rect.size = texture->contentSize();
    setTextureRect(rect);
    return true;
}

bool CCSprite::initWithResizableImage(const CCStretchableImage& image) {
    (void)image;
    return false;
}

bool CCSprite::initWithFile(const std::string& file, float insetTop, float insetLeft, float insetBottom,
                            float insetRight) {
    (void)file;
    (void)insetTop;
    (void)insetLeft;
    (void)insetBottom;
    (void)insetRight;
    return false;
}
