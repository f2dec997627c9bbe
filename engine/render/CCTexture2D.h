// The engine's GPU image: a GL texture with its pixel format, its pixel size (possibly padded), the size of
// the content inside it, the texture-coordinate extent of that content and whether its colours are
// premultiplied by alpha. Made from raw pixels, from a decoded image, from text, or from a PVR file.
//
//   CCTexture2D* t = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(img.get(), 0); });
//   t->setAntiAliasTexParameters();
//   t->drawInRect(CGRectMake(0, 0, 64, 64));   // with a current program's matrices set by the caller
//
// Most textures come from CCTextureCache, which shares them by file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/CCTexturePixelFormat.h"
#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCGLProgram;
class CCFontDefinition;
namespace platform {
class RasterImage;
class ImageRowReader;
enum class ImageAlphaInfo;
enum class ImageColorSpace;
class Font;
}  // namespace platform

enum CCLineBreakMode {
    kCCLineBreakModeWordWrap = 0,
    kCCLineBreakModeCharacterWrap = 1,
    kCCLineBreakModeClip = 2,
    kCCLineBreakModeHeadTruncation = 3,
    kCCLineBreakModeTailTruncation = 4,
    kCCLineBreakModeMiddleTruncation = 5,
};

class CCTexture2D : public NSObject {
public:
    CCTexture2D();
    ~CCTexture2D() override;

    // Raw pixels, tightly packed rows of `width` pixels in the format's upload layout.
    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int width, unsigned int height,
                      CGSize contentSize);
    void releaseData(void* data);
    void* keepData(void* data, unsigned int length);

    std::string description() const override;

    CGSize contentSize() const;  // points
    CGSize contentSizeInPixels() const { return _size; }
    CCTexture2DPixelFormat pixelFormat() const { return _format; }
    unsigned int pixelsWide() const { return _width; }
    unsigned int pixelsHigh() const { return _height; }
    unsigned int name() const { return _name; }
    float maxS() const { return _maxS; }
    void setMaxS(float s) { _maxS = s; }
    float maxT() const { return _maxT; }
    void setMaxT(float t) { _maxT = t; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    // Every texel fully opaque: a format without alpha, or an image without alpha that fills the texture
    // (as made; the drawing code may then leave blending off, which gives the same pixels for less).
    bool isOpaque() const { return _opaque; }
    bool hasMipmaps() const { return _hasMipmaps; }
    CCGLProgram* shaderProgram() const;
    void setShaderProgram(CCGLProgram* program);
    int resolutionType() const { return _resolutionType; }
    void setResolutionType(int type) { _resolutionType = type; }

    // A decoded image, converted into the pixel format chosen for it; nil image or too large: false.
    bool initWithCGImage(const platform::RasterImage* image, int resolutionType);
    // The same with an image the texture may use up: its pixels are converted where they are when they
    // can be, instead of into a copy (the image's pixels are then changed).
    bool initWithCGImage(std::unique_ptr<platform::RasterImage> image, int resolutionType);

    // A picture (PNG or JPEG) read band by band, each band converted and uploaded before the next is read,
    // so the decoded picture is never held whole beside the texture: the same texture as `initWithCGImage`
    // of the decoded image. Only for a picture that `takesImageRows` (one uploaded as it is, 4 bytes a pixel, unpadded);
    // false on any other, on a read error and when too large.
    bool initWithImageRows(platform::ImageRowReader& rows, int resolutionType);
    static bool takesImageRows(const platform::ImageRowReader& rows);

    // Text: with a font definition (fill colour, stroke, shadow), or plain white coverage (AI88).
    bool initWithString(const std::string& string, CCFontDefinition* fontDef);
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                        CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode, const platform::Font& font);
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode);
    // Older forms.
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment alignment,
                        CCLineBreakMode lineBreakMode, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& string, CGSize dimensions, CCTextAlignment alignment,
                        const std::string& fontName, float fontSize);

    bool initWithPVRFile(const std::string& file);
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool PVRImagesHavePremultipliedAlpha();

    // Draw the content with the texture's program; the caller has set the blend function.
    void drawAtPoint(CGPoint point);
    void drawInRect(CGRect rect);

    void generateMipmap();
    void setTexParameters(const ccTexParams& params);
    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();
    static unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);
    unsigned int bitsPerPixelForFormat() const;
    // The format's name, or nullptr outside 0 … 9.
    const char* stringForFormat() const;
    static const char* stringForFormat(CCTexture2DPixelFormat format);

    // The unpack alignment an upload of these pixels uses: one that divides the row length.
    static int unpackAlignmentFor(CCTexture2DPixelFormat format, unsigned int width, unsigned int height);

    // The image (straight RGBA rows) drawn into the top-left of a bitmap of width × height (4 bytes a pixel,
    // or its alpha alone), premultiplied or opaque; the rest of the bitmap cleared. Every bitmap byte is
    // written once; the bitmap may be the image's own pixels when the sizes match.
    static void drawImageRows(const uint8_t* src, uint32_t imageW, uint32_t imageH, uint8_t* bitmap, uint32_t width,
                              uint32_t height, bool rgba, bool premultiplied);

private:
    struct ImageLayout;
    static bool layoutForImage(uint32_t imageW, uint32_t imageH, platform::ImageAlphaInfo alpha,
                               platform::ImageColorSpace space, ImageLayout& out);
    static bool rowsUploadAsTheyAre(const platform::ImageRowReader& rows, ImageLayout& l);
    bool initWithImagePixels(const platform::RasterImage& image, std::vector<uint8_t>* ownPixels, int resolutionType);
    bool initWithPlainText(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                           CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode,
                           const platform::Font& font);
    void drawQuad(const float* vertices);

    unsigned int _name = 0;
    CGSize _size;
    unsigned int _width = 0, _height = 0;
    CCTexture2DPixelFormat _format = kCCTexture2DPixelFormat_Default;
    float _maxS = 0, _maxT = 0;
    bool _hasPremultipliedAlpha = false;
    bool _opaque = false;
    bool _hasMipmaps = false;
    int _resolutionType = 0;
    Ref<NSObject> _shaderProgram;  // a CCGLProgram
};
