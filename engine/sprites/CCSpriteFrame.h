// One picture inside a texture: its rectangle (pixels and points), whether it is stored turned by 90
// degrees, and how it was trimmed (offset of the trimmed centre, untrimmed size).
//   CCSpriteFrame* f = CCSpriteFrame::frameWithTexture(tex, CGRectMake(0, 0, 32, 32));   // points
//   sprite->setDisplayFrame(f);
// Point values are the pixel values divided by the content scale at the time they are set.
#pragma once

#include <string>

#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCTexture2D;

class CCSpriteFrame : public NSObject {
public:
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, const CGRect& rect);
    static CCSpriteFrame* frameWithTextureFilename(const std::string& filename, const CGRect& rect);
    static CCSpriteFrame* frameWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated,
                                           const CGPoint& offset, const CGSize& originalSize);
    static CCSpriteFrame* frameWithTextureFilename(const std::string& filename, const CGRect& rectInPixels,
                                                   bool rotated, const CGPoint& offset, const CGSize& originalSize);

    CCSpriteFrame();
    ~CCSpriteFrame() override;

    bool initWithTexture(CCTexture2D* texture, const CGRect& rect);
    bool initWithTextureFilename(const std::string& filename, const CGRect& rect);
    bool initWithTexture(CCTexture2D* texture, const CGRect& rectInPixels, bool rotated, const CGPoint& offset,
                         const CGSize& originalSize);
    bool initWithTextureFilename(const std::string& filename, const CGRect& rectInPixels, bool rotated,
                                 const CGPoint& offset, const CGSize& originalSize);

    const CGRect& rect() const { return _rect; }
    void setRect(const CGRect& rect);
    const CGRect& rectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const CGRect& rectInPixels);
    bool rotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const CGPoint& offset() const { return _offset; }
    void setOffset(const CGPoint& offset);
    const CGPoint& offsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const CGPoint& offsetInPixels);
    const CGSize& originalSize() const { return _originalSize; }
    void setOriginalSize(const CGSize& s) { _originalSize = s; }
    const CGSize& originalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const CGSize& s) { _originalSizeInPixels = s; }

    // The texture; a frame that knows only a file name asks the texture cache each time (not stored).
    CCTexture2D* texture() const;
    CCTexture2D* textureField() const { return _texture.get(); }
    void setTexture(CCTexture2D* texture);
    const std::string& textureFilename() const { return _textureFilename; }

    CCSpriteFrame* copy() const override;
    std::string description() const override;

protected:
    void setGeometryInPixels(const CGRect& rectInPixels, bool rotated, const CGPoint& offset, const CGSize& originalSize);
    // Makes an uninitialised instance of the receiver's class (subclasses redefine it).
    virtual CCSpriteFrame* newInstance() const { return new CCSpriteFrame(); }

    CGRect _rect;
    CGRect _rectInPixels;
    bool _rotated = false;
    CGPoint _offset;
    CGPoint _offsetInPixels;
    CGSize _originalSize;
    CGSize _originalSizeInPixels;
    Ref<CCTexture2D> _texture;
    std::string _textureFilename;
};
