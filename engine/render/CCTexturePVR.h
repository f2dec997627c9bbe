// Loader of PVR texture files (versions 2 and 3, plain, gzip or CCZ): finds the pixel format and the mipmap
// levels and uploads them into a new GL texture. CCTexture2D::initWithPVRFile takes the GL name over:
//
//   CCTexturePVR* pvr = CCTexturePVR::pvrTextureWithContentsOfFile(path);   // nil on any failure
//   pvr->setRetainName(true); GLuint name = pvr->name();
//
// The file is untrusted: headers, metadata and every level are checked against the bytes present, and files
// with more than CC_PVRMIPMAP_MAX levels are refused. The parsers do not touch the GL (the fuzz target runs them
// alone); createGLTexture does the upload.
#pragma once

#include <cstdint>
#include <string>

#include "render/CCTexturePixelFormat.h"
#include "support/NSObject.h"

enum { CC_PVRMIPMAP_MAX = 16 };

struct _ccPVRTexturePixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t bpp;
    bool compressed;
    bool alpha;
    CCTexture2DPixelFormat ccPixelFormat;
};
typedef _ccPVRTexturePixelFormatInfo ccPVRTexturePixelFormatInfo;

struct CCPVRMipmap {
    const unsigned char* address = nullptr;
    unsigned int len = 0;
};

class CCTexturePVR : public NSObject {
public:
    static CCTexturePVR* pvrTextureWithContentsOfFile(const std::string& path);
    // Only "file://" URLs are read.
    static CCTexturePVR* pvrTextureWithContentsOfURL(const std::string& url);

    bool initWithContentsOfFile(const std::string& path);
    bool initWithContentsOfURL(const std::string& url);

    // Each answers whether the bytes are a usable file of its version; the level addresses point into `data`.
    bool unpackPVRv2Data(const unsigned char* data, unsigned int len);
    bool unpackPVRv3Data(const unsigned char* data, unsigned int len);
    // The same with the device facts given (no GL needed).
    bool unpackPVRv2Data(const unsigned char* data, unsigned int len, const CCTextureDeviceCaps& caps);
    bool unpackPVRv3Data(const unsigned char* data, unsigned int len, const CCTextureDeviceCaps& caps);
    bool createGLTexture();

    ~CCTexturePVR() override;

    unsigned int name() const { return _name; }
    unsigned int width() const { return _width; }
    unsigned int height() const { return _height; }
    bool hasAlpha() const { return _hasAlpha; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool forcePremultipliedAlpha() const { return _forcePremultipliedAlpha; }
    unsigned int numberOfMipmaps() const { return _numberOfMipmaps; }
    bool retainName() const { return _retainName; }
    void setRetainName(bool retain) { _retainName = retain; }
    CCTexture2DPixelFormat format() const { return _format; }
    const ccPVRTexturePixelFormatInfo* pixelFormatInfo() const { return _pixelFormatInfo; }
    const CCPVRMipmap& mipmap(unsigned int i) const { return _mipmaps[i]; }

    // The thirteen format descriptions, in table order.
    static const ccPVRTexturePixelFormatInfo* formatTable(unsigned int* count);
    // Reads a file as its name asks: ".ccz" through the CCZ reader, ".gz" through gzip, else whole.
    static bool readFileData(const std::string& path, unsigned char** out, unsigned int* len);

private:
    void clearFacts();

    CCPVRMipmap _mipmaps[CC_PVRMIPMAP_MAX];
    unsigned int _numberOfMipmaps = 0;
    unsigned int _width = 0, _height = 0;
    unsigned int _name = 0;
    bool _hasAlpha = false;
    bool _hasPremultipliedAlpha = false;
    bool _forcePremultipliedAlpha = false;
    bool _retainName = false;
    CCTexture2DPixelFormat _format = kCCTexture2DPixelFormat_Default;
    const ccPVRTexturePixelFormatInfo* _pixelFormatInfo = nullptr;
};
