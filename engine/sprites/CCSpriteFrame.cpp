/*
 * Holds the geometry of one picture in a texture, with each measure kept twice, in pixels and in
 * points. The initialisers that take only a rectangle read it as points, scale it up and hand over
 * to the pixel initialisers, which both finish in setGeometryInPixels. The picture comes either
 * from a texture held by reference or from a file name that is looked up when texture() is called.
 * Each setter here that changes a measure converts its twin with the content scale in force at
 * that moment.
 */
#include "sprites/CCSpriteFrame.h"

#include <cstdio>

#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "support/ccGlobals.h"

namespace {
CGRect scaled(const CGRect& r, float f) { return CGRectMake(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f); }
}  // namespace

CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CGRect& rect) {
    return obelCreate<CCSpriteFrame>([&](CCSpriteFrame* f) { return f->initWithTexture(texture, rect); });
}
CCSpriteFrame* CCSpriteFrame::frameWithTextureFilename(const std::string& filename, const CGRect& rect) {
    return obelCreate<CCSpriteFrame>([&](CCSpriteFrame* f) { return f->initWithTextureFilename(filename, rect); });
}
CCSpriteFrame* CCSpriteFrame::frameWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated,
                                               const CGPoint& offset, const CGSize& originalSize) {
    return obelCreate<CCSpriteFrame>(
        [&](CCSpriteFrame* f) { return f->initWithTexture(texture, rectInPixels, rotated, offset, originalSize); });
}
CCSpriteFrame* CCSpriteFrame::frameWithTextureFilename(const std::string& filename, const CGRect& rectInPixels,
                                                       bool rotated, const CGPoint& offset,
                                                       const CGSize& originalSize) {
    return obelCreate<CCSpriteFrame>([&](CCSpriteFrame* f) {
        return f->initWithTextureFilename(filename, rectInPixels, rotated, offset, originalSize);
    });
}

CCSpriteFrame::CCSpriteFrame() = default;
CCSpriteFrame::~CCSpriteFrame() = default;

// A bare rectangle describes an untrimmed, unturned picture, so the offset is zero and the
// original size equals the rectangle's size. With a content scale of 2, (0, 0, 32, 32) in points
// becomes (0, 0, 64, 64) in pixels and the original size becomes 64 by 64.
bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CGRect& rect) {
    const CGRect px = scaled(rect, ccContentScale);
    return initWithTexture(texture, px, false, CGPointZero, px.size);
}
bool CCSpriteFrame::initWithTextureFilename(const std::string& filename, const CGRect& rect) {
    const CGRect px = scaled(rect, ccContentScale);
    return initWithTextureFilename(filename, px, false, CGPointZero, px.size);
}

// The rectangle, offset and original size in pixels, and in points by the content scale.
void CCSpriteFrame::setGeometryInPixels(const CGRect& rectInPixels, bool rotated, const CGPoint& offset,
                                        const CGSize& originalSize) {
    // The scale must not be zero, because every point value is divided by it. At a scale of 2, an
    // offset of (6, -4) pixels is kept as (3, -2) points.
    const float f = ccContentScale;
    _rectInPixels = rectInPixels;
    _rect = scaled(rectInPixels, 1.f / f);
    _offsetInPixels = offset;
    _offset = ccp(offset.x / f, offset.y / f);
    _originalSizeInPixels = originalSize;
    _originalSize = CGSizeMake(originalSize.width / f, originalSize.height / f);
    // Only the flag is kept for a turned picture; width and height are stored as passed, not
    // swapped.
    _rotated = rotated;
}

// Succeeds even for a null texture; texture() then depends on a stored file name, or answers null
// without one.
bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated,
                                    const CGPoint& offset, const CGSize& originalSize) {
    setTexture(texture);
    setGeometryInPixels(rectInPixels, rotated, offset, originalSize);
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const std::string& filename, const CGRect& rectInPixels, bool rotated,
                                            const CGPoint& offset, const CGSize& originalSize) {
    // A held texture takes precedence in texture(), so an old one is dropped to let the new file
    // name take effect.
    _texture = nullptr;
    _textureFilename = filename;
    setGeometryInPixels(rectInPixels, rotated, offset, originalSize);
    return true;
}

// Changes the rectangle alone: the offset and original size keep their values and must be set
// separately if the trimming differs.
void CCSpriteFrame::setRect(const CGRect& rect) {
    _rect = rect;
    _rectInPixels = scaled(rect, ccContentScale);
}
void CCSpriteFrame::setRectInPixels(const CGRect& rectInPixels) {
    _rectInPixels = rectInPixels;
    _rect = scaled(rectInPixels, 1.f / ccContentScale);
}
void CCSpriteFrame::setOffset(const CGPoint& offset) {
    _offset = offset;
    _offsetInPixels = ccp(offset.x * ccContentScale, offset.y * ccContentScale);
}
void CCSpriteFrame::setOffsetInPixels(const CGPoint& offsetInPixels) {
    _offsetInPixels = offsetInPixels;
    _offset = ccp(offsetInPixels.x / ccContentScale, offsetInPixels.y / ccContentScale);
}

CCTexture2D* CCSpriteFrame::texture() const {
    if (_texture) return _texture.get();
    if (!_textureFilename.empty()) return CCTextureCache::sharedTextureCache()->addImage(_textureFilename);
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
    if (_texture.get() != texture) _texture = texture;
}

CCSpriteFrame* CCSpriteFrame::copy() const {
    CCSpriteFrame* c = newInstance();
    // This call clears the texture, so setTexture has to follow it; in the other order the copy
    // would lose a held texture. The pixel values are passed on, and the copy's point values are
    // worked out afresh from them.
    c->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    c->setTexture(_texture.get());
    // The instance comes from new and is not autoreleased here, so the caller owns that reference.
    return c;
}

// Mixes units: the rectangle is printed in points, the offset in pixels. Text beyond 511
// characters is cut off by snprintf.
std::string CCSpriteFrame::description() const {
    char buf[512];
    std::snprintf(buf, sizeof buf, "<%s = %p | Texture=%s, Rect = (%.2f,%.2f,%.2f,%.2f)> rotated:%d offset=(%.2f,%.2f)",
                  className().c_str(), static_cast<const void*>(this), _textureFilename.c_str(),
                  static_cast<double>(_rect.origin.x), static_cast<double>(_rect.origin.y),
                  static_cast<double>(_rect.size.width), static_cast<double>(_rect.size.height), _rotated ? 1 : 0,
                  static_cast<double>(_offsetInPixels.x), static_cast<double>(_offsetInPixels.y));
    return buf;
}
