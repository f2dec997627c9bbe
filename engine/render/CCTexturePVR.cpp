/*
 * Reads PVR texture files of versions 2 and 3, plain or compressed as gzip or ccz, and uploads
 * their mipmap levels to one GL texture. The file is loaded into memory, and the version 2 reader
 * and then the version 3 reader try its header. The one that accepts it fills the size, format and
 * alpha fields and a table of levels that point into the file data. createGLTexture uploads from
 * that table, so the data must stay allocated until it returns.
 */
#include "render/CCTexturePVR.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/GL.h"
#include "render/TextureBridge.h"
#include "support/ZipUtils.h"
#include "support/ccUtils.h"
#include "render/ccGLError.h"

namespace {

// Table order matters: the version 2 and version 3 format maps point into it.
const ccPVRTexturePixelFormatInfo kFormats[] = {
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kCCTexture2DPixelFormat_AI88},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, true, false, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, true, true, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 4, true, false, kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0xFFFFFFFFu, 0xFFFFFFFFu, 4, true, true, kCCTexture2DPixelFormat_PVRTC4},
};
// These are row numbers of kFormats and must stay in step with it: kRGB565 is 4, the fifth row,
// with 16 bits a pixel. A row inserted in only one of the two would shift each format after it.
enum : unsigned {
    kBGRA8888 = 0, kRGBA8888, kRGBA4444, kRGBA5551, kRGB565, kRGB888, kA8, kL8, kLA88,
    kPVRTC2RGB, kPVRTC2RGBA, kPVRTC4RGB, kPVRTC4RGBA,
};

// Version 2 has one code for each PVRTC density, mapped here to the RGBA row; whether the file has
// alpha comes from its alpha mask. The RGB rows of PVRTC are reached only from version 3.
struct V2Type { uint32_t pixelType; unsigned info; };
const V2Type kV2Types[] = {
    {0x1A, kBGRA8888}, {0x12, kRGBA8888}, {0x10, kRGBA4444}, {0x11, kRGBA5551}, {0x13, kRGB565}, {0x15, kRGB888},
    {0x1B, kA8},       {0x16, kL8},       {0x17, kLA88},     {0x18, kPVRTC2RGBA}, {0x19, kPVRTC4RGBA},
};

struct V3Format { uint64_t code; unsigned info; };
// Joins the two format words in file order, low word first: v3code(0x61, 0x08) is
// 0x0000000800000061. The PVRTC formats have a zero high word and are told apart by the low word,
// 0 to 3.
constexpr uint64_t v3code(uint32_t low, uint32_t high) { return (static_cast<uint64_t>(high) << 32) | low; }
const V3Format kV3Formats[] = {
    {v3code(0x61726762, 0x08080808), kBGRA8888}, {v3code(0x61626772, 0x08080808), kRGBA8888},
    {v3code(0x61626772, 0x04040404), kRGBA4444}, {v3code(0x61626772, 0x01050505), kRGBA5551},
    {v3code(0x00626772, 0x00050605), kRGB565},   {v3code(0x00626772, 0x00080808), kRGB888},
    {v3code(0x00000061, 0x00000008), kA8},       {v3code(0x0000006C, 0x00000008), kL8},
    {v3code(0x0000616C, 0x00000808), kLA88},     {v3code(0, 0), kPVRTC2RGB},
    {v3code(1, 0), kPVRTC2RGBA},                 {v3code(2, 0), kPVRTC4RGB},
    {v3code(3, 0), kPVRTC4RGBA},
};

// Both readers refuse shorter data, which keeps their fixed offsets in bounds: the last field read
// starts at 48 and ends at 52.
constexpr unsigned kHeaderSize = 52;
constexpr uint32_t kPVRv3Version = 0x03525650;

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 48 & 47 is 32.
// Zero is refused separately.
bool isPvrPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Byte length of one level as the block layout gives it (counts raised to at least 2 blocks a side).
uint64_t levelBytes(const ccPVRTexturePixelFormatInfo* info, uint32_t width, uint32_t height) {
    // blockSize counts pixels, not bytes. A 64 by 64 RGB565 level is 64 * 64 * (1 * 16 / 8) = 8192
    // bytes.
    uint64_t blockSize = 1, widthBlocks = width, heightBlocks = height;
    if (info->ccPixelFormat == kCCTexture2DPixelFormat_PVRTC4) {
        blockSize = 4 * 4;
        widthBlocks = width / 4;
        heightBlocks = height / 4;
    } else if (info->ccPixelFormat == kCCTexture2DPixelFormat_PVRTC2) {
        blockSize = 8 * 4;
        widthBlocks = width / 8;
        heightBlocks = height / 4;
    }
    // PVRTC data never has fewer than 2 by 2 blocks: a 4 by 4 level at 4 bits is 1 by 1 block,
    // raised to 2 by 2, so 4 * (16 * 4 / 8) = 32 bytes.
    widthBlocks = std::max<uint64_t>(widthBlocks, 2);
    heightBlocks = std::max<uint64_t>(heightBlocks, 2);
    return widthBlocks * heightBlocks * ((blockSize * info->bpp) / 8);
}

}  // namespace

// Returns the static table itself, which the caller must not free; count may be null.
const ccPVRTexturePixelFormatInfo* CCTexturePVR::formatTable(unsigned int* count) {
    if (count) *count = sizeof kFormats / sizeof kFormats[0];
    return kFormats;
}

CCTexturePVR* CCTexturePVR::pvrTextureWithContentsOfFile(const std::string& path) {
    return obelCreate<CCTexturePVR>([&](CCTexturePVR* t) { return t->initWithContentsOfFile(path); });
}

CCTexturePVR* CCTexturePVR::pvrTextureWithContentsOfURL(const std::string& url) {
    if (url.rfind("file://", 0) != 0) return nullptr;
    return pvrTextureWithContentsOfFile(url.substr(7));
}

bool CCTexturePVR::initWithContentsOfURL(const std::string& url) {
    if (url.rfind("file://", 0) != 0) return false;
    return initWithContentsOfFile(url.substr(7));
}

// Resets what an earlier load left behind. The version 2 reader never sets the two
// premultiplied-alpha flags, so without this they would keep the values of a previous version 3
// file.
void CCTexturePVR::clearFacts() {
    for (auto& m : _mipmaps) m = CCPVRMipmap{};
    _numberOfMipmaps = 0;
    _name = 0;
    _width = _height = 0;
    _hasAlpha = false;
    _hasPremultipliedAlpha = false;
    _forcePremultipliedAlpha = false;
    _pixelFormatInfo = nullptr;
    _retainName = false;
}

// Chooses the reader by the last suffix, ignoring case. On success the caller owns *out and
// releases it with free; on failure *out is null and *len is not written.
bool CCTexturePVR::readFileData(const std::string& path, unsigned char** out, unsigned int* len) {
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* s) {
        const size_t n = std::strlen(s);
        return lower.size() >= n && lower.compare(lower.size() - n, n, s) == 0;
    };
    int n;
    if (endsWith(".ccz")) n = ccReadCczFile(path.c_str(), out);
    else if (endsWith(".gz")) n = ccReadGzipFile(path.c_str(), out);
    else n = ccReadWholeFile(path.c_str(), out);
    // A reader can fail after it has allocated, so the buffer is freed here as well; free accepts
    // null.
    if (n < 0 || !*out) {
        std::free(*out);
        *out = nullptr;
        return false;
    }
    *len = static_cast<unsigned int>(n);
    return true;
}

bool CCTexturePVR::initWithContentsOfFile(const std::string& path) {
    if (!NSObject::init()) return false;
    unsigned char* data = nullptr;
    unsigned int len = 0;
    if (!readFileData(path, &data, &len)) return false;
    // Comes after the read, so a file that cannot be read leaves the previous fields as they were.
    clearFacts();
    bool ok = false;
    if (unpackPVRv2Data(data, len) || unpackPVRv3Data(data, len)) ok = createGLTexture();
    // The levels point into the file data, used only during the upload.
    std::free(data);
    // The data has just been freed, so the addresses would dangle; the lengths and the level count
    // stay.
    for (auto& m : _mipmaps) m.address = nullptr;
    return ok;
}

// The short forms fetch the device limits; the long ones take them as an argument, so a header can
// be unpacked against chosen limits.
bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, unsigned int len) {
    return unpackPVRv2Data(data, len, ccTextureDeviceCaps());
}
bool CCTexturePVR::unpackPVRv3Data(const unsigned char* data, unsigned int len) {
    return unpackPVRv3Data(data, len, ccTextureDeviceCaps());
}

bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, unsigned int len, const CCTextureDeviceCaps& caps) {
    if (!data || len < kHeaderSize) return false;  // shorter than its own header
    if (std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    // Height is stored before width, in version 3 as well.
    const uint32_t height = platform::readLE32(data + 4), width = platform::readLE32(data + 8);
    // The low byte alone selects the format and the upper bits are ignored: 0x0118 gives 0x18,
    // PVRTC2RGBA.
    const uint32_t pixelType = platform::readLE32(data + 16) & 0xFF;
    const uint32_t dataLength = platform::readLE32(data + 20);
    const uint32_t alphaMask = platform::readLE32(data + 40);
    if (!caps.supportsNPOT && (!isPvrPowerOfTwo(width) || !isPvrPowerOfTwo(height))) return false;

    const V2Type* type = nullptr;
    for (const auto& t : kV2Types)
        if (t.pixelType == pixelType) type = &t;
    if (!type) return false;
    // The fields are written before the remaining checks, so they can be set even when the result
    // is false.
    _pixelFormatInfo = &kFormats[type->info];
    _width = width;
    _height = height;
    _hasAlpha = alphaMask != 0;
    _format = _pixelFormatInfo->ccPixelFormat;
    _numberOfMipmaps = 0;
    // The subtraction cannot wrap, because len was checked against the header size above.
    if (dataLength > len - kHeaderSize) return false;  // claims more data than the file holds

    uint32_t w = width, h = height;
    uint64_t offset = 0;
    // Version 2 levels are found by using up dataLength: an 8 by 8 PVRTC4 file with 64 bytes gives
    // 32 for 8 by 8 and 32 for 4 by 4, so two levels. A length of 0 gives none and still succeeds.
    while (offset < dataLength) {
        if (type->info == kBGRA8888 && !caps.supportsBGRA8888) return false;
        if (_numberOfMipmaps == CC_PVRMIPMAP_MAX) return false;  // more levels than the table holds
        const uint64_t size = levelBytes(_pixelFormatInfo, w, h);
        // The last level takes only what is left: with 40 bytes in that example the second would
        // get 8.
        const uint64_t packet = std::min<uint64_t>(size, dataLength - offset);
        _mipmaps[_numberOfMipmaps].address = data + kHeaderSize + offset;
        _mipmaps[_numberOfMipmaps].len = static_cast<unsigned int>(packet);
        ++_numberOfMipmaps;
        offset += packet;
        // Each side halves on its own and stops at 1, so 8 by 2 goes to 4 by 1, 2 by 1 and 1 by 1.
        w = std::max<uint32_t>(w >> 1, 1);
        h = std::max<uint32_t>(h >> 1, 1);
    }
    return true;
}

bool CCTexturePVR::unpackPVRv3Data(const unsigned char* data, unsigned int len, const CCTextureDeviceCaps& caps) {
    if (!data || len < kHeaderSize) return false;
    // The version word comes first in the file, while version 2 is recognised by its tag at offset
    // 44.
    if (platform::readLE32(data) != kPVRv3Version) return false;
    const uint32_t flags = platform::readLE32(data + 4);
    const uint64_t code = v3code(platform::readLE32(data + 8), platform::readLE32(data + 12));
    const uint32_t height = platform::readLE32(data + 24), width = platform::readLE32(data + 28);
    const uint32_t mipmapCount = platform::readLE32(data + 44);
    const uint32_t metadataLength = platform::readLE32(data + 48);

    const V3Format* fmt = nullptr;
    for (const auto& f : kV3Formats)
        if (f.code == code) fmt = &f;
    if (!fmt) return false;
    _pixelFormatInfo = &kFormats[fmt->info];
    _format = _pixelFormatInfo->ccPixelFormat;
    // Taken from the format row, as this reader uses no alpha mask.
    _hasAlpha = _pixelFormatInfo->alpha;
    _forcePremultipliedAlpha = true;
    // Bit 1 of the flags word says that the colours are already multiplied by alpha.
    _hasPremultipliedAlpha = (flags & 2) != 0;
    _width = width;
    _height = height;
    _numberOfMipmaps = 0;
    // A header without levels is accepted; createGLTexture then makes no texture and also reports
    // success.
    if (mipmapCount == 0) return true;
    if (mipmapCount > CC_PVRMIPMAP_MAX) return false;
    // Added in 64 bits, because a large metadataLength would wrap in 32: 52 + 0xFFFFFFF0 would
    // become 36 and pass the next check.
    const uint64_t start = static_cast<uint64_t>(kHeaderSize) + metadataLength;
    if (start > len) return false;  // metadata runs past the end of the file

    uint32_t w = width, h = height;
    uint64_t offset = start;
    for (uint32_t i = 0; i < mipmapCount; ++i) {
        if (fmt->info == kBGRA8888 && !caps.supportsBGRA8888) return false;
        const uint64_t size = levelBytes(_pixelFormatInfo, w, h);
        // offset starts no further than len and grows by at most what is left, so len - offset
        // never wraps. A level beyond the end gets length 0.
        const uint64_t packet = std::min<uint64_t>(size, len - offset);
        _mipmaps[i].address = data + offset;
        _mipmaps[i].len = static_cast<unsigned int>(packet);
        offset += packet;
        w = std::max<uint32_t>(w >> 1, 1);
        h = std::max<uint32_t>(h >> 1, 1);
    }
    // Set only after the loop, so a refusal inside it leaves the count at 0.
    _numberOfMipmaps = mipmapCount;
    return true;
}

bool CCTexturePVR::createGLTexture() {
    if (!_pixelFormatInfo) return false;
    const CCTextureDeviceCaps caps = ccTextureDeviceCaps();
    if (_numberOfMipmaps > 0) {
        if (_name) glDeleteTextures(1, &_name);
        _name = 0;
        // Rows in the file have no padding. With GL's default alignment of 4, a row of 3 RGB888
        // pixels would be read as 12 bytes instead of 9.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(1, &_name);
        ccTextureBindUnit0(_name);
        // A single level needs a filter without mipmaps, since GL treats a texture with an
        // incomplete chain as unusable under a mipmap filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _numberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // OpenGL ES 2 requires edge clamping for textures whose sides are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    ccCheckGLError("-[CCTexturePVR createGLTexture]", 526);
    if (_numberOfMipmaps == 0) return true;

    uint32_t w = _width, h = _height;
    const bool compressed = _pixelFormatInfo->compressed;
    for (unsigned int i = 0; i < _numberOfMipmaps; ++i) {
        const CCPVRMipmap& m = _mipmaps[i];
        if (compressed) {
            // From here on a failure leaves _name set, so the destructor still deletes the partly
            // filled texture.
            if (!caps.supportsPVRTC) return false;
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), _pixelFormatInfo->internalFormat,
                                   static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, static_cast<GLsizei>(m.len),
                                   m.address);
        } else {
            // The GL reads width × height pixels from the level: a level cut short by the end of the file
            // would make it read past the data.
            const uint64_t need = static_cast<uint64_t>(w) * h * (_pixelFormatInfo->bpp / 8);
            if (need > m.len) return false;
            // Compared as 64-bit signed values, so a side above the int range does not turn
            // negative and pass.
            if (static_cast<int64_t>(w) > caps.maxTextureSize || static_cast<int64_t>(h) > caps.maxTextureSize)
                return false;
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(_pixelFormatInfo->internalFormat),
                         static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, _pixelFormatInfo->format,
                         _pixelFormatInfo->type, m.address);
        }
        // Checked after each level, so the first one GL rejects ends the upload.
        if (glGetError() != GL_NO_ERROR) return false;
        w = std::max<uint32_t>(w >> 1, 1);
        h = std::max<uint32_t>(h >> 1, 1);
    }
    return true;
}

// With _retainName set the GL texture outlives this object, and deleting it falls to whoever took
// the name.
CCTexturePVR::~CCTexturePVR() {
    if (_name && !_retainName) glDeleteTextures(1, &_name);
}
