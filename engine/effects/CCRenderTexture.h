// CCRenderTexture: an off-screen drawing target. It owns a texture attached to a GL framebuffer object
// and a sprite (its child) that shows the texture. Between `begin` and `end`, whatever is visited lands
// in the texture; the texture can then be shown through the sprite, read back as an image, or saved as
// a JPEG or PNG file in the documents folder.
//
//   CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(320, 320);   // points
//   rt->beginWithClear(0, 0, 0, 1);
//   scene->visit();
//   rt->end();
//   auto image = rt->getUIImage();                  // upright RGBA, premultiplied alpha
//   rt->saveToFile("shot.png", kCCImageFormatPNG);  // into the documents folder only
//
// `end` restores the window's viewport, not an enclosing render texture's: nested captures draw the
// outer one with the window's viewport afterwards.
#pragma once

#include <memory>
#include <string>

#include "nodes/CCNode.h"
#include "platform/RasterImage.h"  // complete: the inline getters hand out unique_ptrs of it
#include "render/CCTexturePixelFormat.h"

class CCSprite;
class CCTexture2D;

enum tCCImageFormat { kCCImageFormatJPEG = 0, kCCImageFormatPNG = 1 };

class CCRenderTexture : public CCNode {
public:
    // Width and height in points; format a texture pixel format; depthStencilFormat a GL renderbuffer
    // format (0 for none, GL_DEPTH24_STENCIL8_OES for depth and stencil). Nil when the size is not
    // positive, exceeds the largest texture, or the framebuffer cannot be completed.
    static CCRenderTexture* renderTextureWithWidth(int w, int h, CCTexture2DPixelFormat format,
                                                   unsigned int depthStencilFormat);
    static CCRenderTexture* renderTextureWithWidth(int w, int h, CCTexture2DPixelFormat format);
    static CCRenderTexture* renderTextureWithWidth(int w, int h);

    CCRenderTexture();
    ~CCRenderTexture() override;

    bool initWithWidth(int w, int h);
    bool initWithWidth(int w, int h, CCTexture2DPixelFormat format);
    bool initWithWidth(int w, int h, CCTexture2DPixelFormat format, unsigned int depthStencilFormat);

    void begin();
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, unsigned int flags);
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void end();
    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    // Clears the stencil of whatever framebuffer is bound: call it between begin and end.
    void clearStencil(int stencilValue);

    void visit() override;
    void draw() override;
    // The texture size is the content size: another one is ignored.
    void setContentSize(const CGSize& size) override { (void)size; }

    // The texture's contents, upright, 8-bit RGBA with premultiplied alpha; nullptr when it cannot be had.
    std::unique_ptr<platform::RasterImage> newCGImage();
    // The same image; its scale is the content scale factor.
    std::unique_ptr<platform::RasterImage> getUIImage() { return newCGImage(); }
    std::unique_ptr<platform::RasterImage> getUIImageFromBuffer() { return getUIImage(); }
    // Writes the image into the documents folder under `name`: JPEG of quality 0.9 (format 0) or PNG
    // (format 1). False for another format, a name that is empty, holds "/" or a NUL or is "." or "..",
    // or a failed read or write.
    bool saveToFile(const std::string& name, int format);
    bool saveToFile(const std::string& name) { return saveToFile(name, kCCImageFormatJPEG); }
    bool saveBuffer(const std::string& name) { return saveToFile(name); }
    bool saveBuffer(const std::string& name, int format) { return saveToFile(name, format); }

    CCSprite* sprite() const { return _sprite.get(); }
    void setSprite(CCSprite* sprite);
    bool autoDraw() const { return _autoDraw; }
    void setAutoDraw(bool v) { _autoDraw = v; }
    const ccColor4F& clearColor() const { return _clearColor; }
    void setClearColor(const ccColor4F& c) { _clearColor = c; }
    float clearDepthValue() const { return _clearDepth; }
    void setClearDepth(float d) { _clearDepth = d; }
    int clearStencilValue() const { return _clearStencil; }
    void setClearStencil(int s) { _clearStencil = s; }
    unsigned int clearFlags() const { return _clearFlags; }
    void setClearFlags(unsigned int f) { _clearFlags = f; }

    CCTexture2D* texture() const { return _texture; }
    unsigned int framebuffer() const { return _FBO; }
    unsigned int depthRenderbuffer() const { return _depthRenderBufffer; }
    CCTexture2DPixelFormat pixelFormat() const { return _pixelFormat; }

private:
    // Clears what `flags` says with the given values, putting the GL clear values back afterwards.
    static void clearWith(float r, float g, float b, float a, float depthValue, int stencilValue, unsigned int flags);

    unsigned int _FBO = 0;
    unsigned int _depthRenderBufffer = 0;
    int _oldFBO = 0;
    CCTexture2D* _texture = nullptr;  // owned by the sprite
    Ref<CCSprite> _sprite;
    CCTexture2DPixelFormat _pixelFormat = kCCTexture2DPixelFormat_RGBA8888;
    unsigned int _clearFlags = 0;
    ccColor4F _clearColor;
    float _clearDepth = 0;
    int _clearStencil = 0;
    bool _autoDraw = false;
};
