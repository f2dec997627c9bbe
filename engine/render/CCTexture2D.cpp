/*
 * Turns pixels into GL textures and draws them as quads. A decoded picture gets its format and
 * size from layoutForImage, is drawn into a bitmap, converted if needed and passed to
 * initWithData; an RGBA picture can instead be read in bands into storage made first. Strings are
 * measured, drawn into a text bitmap and uploaded through the same initWithData, while PVR files
 * bring a GL name of their own. Because initWithData resets the alpha, opacity and resolution
 * fields, callers set them after it returns. The default alpha format and the PVR alpha flag are
 * process-wide and read at load time.
 */
#include "render/CCTexture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "labels/CCFontDefinition.h"
#include "platform/GL.h"
#include "platform/RasterImage.h"
#include "platform/TextRenderer.h"
#include "render/CCTexturePVR.h"
#include "render/TextureBridge.h"
#include "support/NSException.h"
#include "support/ccGlobals.h"
#include "support/ccUtils.h"

namespace {

// Read by layoutForImage for each picture; changing it leaves textures already made as they are.
CCTexture2DPixelFormat gDefaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
// Stands in for PVR files that do not state their own alpha handling.
bool gPVRHaveAlphaPremultiplied = false;

[[noreturn]] void raiseInconsistency(const char* reason) {
    NSException::raise("NSInternalInconsistencyException", reason);
}

// Clearing the lowest set bit leaves 0 for a single-bit number: 8 & 7 is 0, but 6 & 5 is 4. Zero
// would pass that test, so it is refused first.
bool isPowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

// Bytes of one row as the GL reads it for the upload of `format`.
uint64_t uploadRowBytes(CCTexture2DPixelFormat format, unsigned width) {
    // RGB888 counts 3 bytes here, unlike the 32 bits of bitsPerPixelForFormat, because the upload
    // is packed. The default covers the 16-bit formats, AI88 included.
    switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888: return uint64_t(width) * 4;
    case kCCTexture2DPixelFormat_RGB888: return uint64_t(width) * 3;
    case kCCTexture2DPixelFormat_A8: return width;
    default: return uint64_t(width) * 2;
    }
}

// The GL formats and pixel type a texture of `format` is uploaded with; a zero `format` for a pixel format
// that has no plain upload.
struct GLUpload {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};
// I8 and the PVRTC formats fall to the default, and initWithData tests the zero format before it
// uploads. The internal format equals the format in each row, as OpenGL ES 2 requires of
// glTexImage2D.
GLUpload glUploadFor(CCTexture2DPixelFormat format) {
    switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    case kCCTexture2DPixelFormat_RGB888: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    case kCCTexture2DPixelFormat_RGB565: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case kCCTexture2DPixelFormat_A8: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE};
    case kCCTexture2DPixelFormat_AI88: return {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    case kCCTexture2DPixelFormat_RGBA4444: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case kCCTexture2DPixelFormat_RGB5A1: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    default: return {0, 0, 0};
    }
}

// The cast relies on both enumerations numbering their modes 0 to 5 in the same order; a number
// outside that range becomes word wrap.
platform::LineBreakMode toPlatform(CCLineBreakMode m) {
    const int v = static_cast<int>(m);
    return v >= 0 && v <= 5 ? static_cast<platform::LineBreakMode>(v) : platform::LineBreakMode::WordWrap;
}
// Mapped by value instead of cast, so the platform's numbering does not matter here; anything but
// 1 or 2 is left.
platform::TextHAlign toPlatform(CCTextAlignment a) {
    const int v = static_cast<int>(a);
    return v == 1 ? platform::TextHAlign::Center : v == 2 ? platform::TextHAlign::Right : platform::TextHAlign::Left;
}

// The text rectangle for a vertical alignment inside a box whose top-left is (x, y).
platform::TextRect alignedRect(const std::string& text, const platform::Font& font, float x, float y, CGSize box,
                               CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreak) {
    platform::TextRect r{x, y, box.width, box.height};
    // Top alignment keeps the whole box and skips the measuring. For the others the rectangle
    // shrinks to the text's height and moves down: with a box 100 high and text 40 high, free is
    // 60, so bottom alignment adds 60 to y and centre adds 30.
    if (vAlignment == kCCVerticalTextAlignmentCenter || vAlignment == kCCVerticalTextAlignmentBottom) {
        const platform::TextSize s =
            platform::measureText(text, font, box.width, box.height, toPlatform(lineBreak));
        const float free = box.height - s.height;
        r.y = y + (vAlignment == kCCVerticalTextAlignmentBottom ? free : free / 2);
        r.height = s.height;
    }
    return r;
}

// A text texture is at most this many pixels a side; boxes, strokes, shadows and blurs are measured
// against it.
constexpr float kMaxTextExtent = 16384;

bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN

// Font definitions come from data (label settings, descriptors): every number that is converted to an
// integer or a pixel count must be finite and in range first. A zero box means "measure the text".
bool fontDefinitionUsable(const CCFontDefinition& def) {
    // Sizes of a stroke or shadow that is switched off are not looked at, since nothing is
    // computed from them. Shadow offsets may be negative, as they point in a direction; blur and
    // stroke sizes may not.
    const CGSize dims = def.dimensions(), offset = def.shadowOffset();
    if (!within(dims.width, 0, kMaxTextExtent) || !within(dims.height, 0, kMaxTextExtent)) return false;
    if (def.strokeEnabled() && !within(def.strokeSize(), 0, kMaxTextExtent)) return false;
    if (def.shadowEnabled() && (!within(offset.width, -kMaxTextExtent, kMaxTextExtent) ||
                                !within(offset.height, -kMaxTextExtent, kMaxTextExtent) ||
                                !within(def.shadowBlur(), 0, kMaxTextExtent)))
        return false;
    return true;
}

// A text bitmap is checked before it is made: it must fit the device's textures and the pixel limit of
// every decoded image.
bool textBitmapAllowed(int64_t width, int64_t height) {
    // Compared as 64-bit numbers, so a side made of a box plus padding cannot wrap round before it
    // is checked. Both sides must be at least 1.
    const int64_t most = ccTextureDeviceCaps().maxTextureSize;
    return width > 0 && height > 0 && width <= most && height <= most &&
           platform::decodeSizeAllowed(uint64_t(width), uint64_t(height));
}

// Grey coverage (one byte a pixel) as AI88: luminance 255, alpha = coverage. Every output byte is written.
std::unique_ptr<uint8_t[]> coverageToAI88(const std::vector<uint8_t>& coverage, size_t pixels) {
    // The buffer starts uninitialised, which is fine because the loop fills both bytes of each
    // pixel. `coverage` must hold at least `pixels` bytes. White luminance leaves the shape of the
    // text to alpha alone.
    std::unique_ptr<uint8_t[]> out(new uint8_t[pixels * 2]);
    for (size_t i = 0; i < pixels; ++i) {
        out[i * 2] = 255;
        out[i * 2 + 1] = coverage[i];
    }
    return out;
}

// x ÷ 255 rounded down, exact for every x up to 65,535 + 255 (a product of two bytes plus 127).
inline uint8_t divideBy255(unsigned x) { return static_cast<uint8_t>((x + 1 + (x >> 8)) >> 8); }

// One row of straight RGBA as a bitmap row: premultiplied (each colour × alpha ÷ 255, rounded to nearest),
// or opaque (alpha 0xFF). `s` and `d` may be the same row. Four pixels at a time where the processor has
// SSE2 (every x86-64 one), each pixel read before it is written.
void drawRGBARow(const uint8_t* s, uint8_t* d, uint32_t n, bool premultiplied) {
    // Counts finished pixels across both halves: the vector loops stop at the last full group of
    // four, and the plain loop goes on from there. For 7 pixels the vectors do 4 and the loop does
    // 3; without SSE2 the loop does the whole row.
    uint32_t i = 0;
#if defined(__SSE2__)
    if (premultiplied) {
        const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
        // Selects lanes 3 and 7, the alpha of the two pixels. The arguments run from the highest
        // lane down.
        const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        // Two pixels in 16-bit lanes: each colour × its pixel's alpha + 127, then ÷ 255 as divideBy255 does.
        auto premultiply = [&](__m128i c) {
            // Copies each pixel's alpha into its four lanes: 0xFF picks lane 3 of a group of four
            // for each place.
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
            const __m128i v = _mm_add_epi16(_mm_mullo_epi16(c, a), bias);
            // The sums stay within 16 bits: the largest v is 255 × 255 + 127 = 65,152, and adding
            // 1 and 254 gives 65,407. A bigger bias could wrap the lanes.
            const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
            // Alpha is put back from the source, as the arithmetic above has also multiplied it by
            // itself.
            return _mm_or_si128(_mm_and_si128(alphaLanes, c), _mm_andnot_si128(alphaLanes, q));
        };
        for (; i + 4 <= n; i += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size_t(i) * 4));
            // Widens the four pixels to 16-bit lanes in two halves and packs them again. Packing
            // saturates, but the values are at most 255 and pass unchanged.
            const __m128i out = _mm_packus_epi16(premultiply(_mm_unpacklo_epi8(px, zero)),
                                                 premultiply(_mm_unpackhi_epi8(px, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t(i) * 4), out);
        }
    } else {
        // On a little-endian processor the top byte of each 32-bit lane is the fourth byte in
        // memory, the alpha.
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + size_t(i) * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + size_t(i) * 4), _mm_or_si128(px, opaque));
        }
    }
#endif
    s += size_t(i) * 4;
    d += size_t(i) * 4;
    for (; i < n; ++i, s += 4, d += 4) {
        // The source alpha is read before d[3] is written, which matters when both rows are the
        // same memory.
        const unsigned a = premultiplied ? s[3] : 0xFF;
        if (premultiplied) {
            d[0] = divideBy255(s[0] * a + 127);
            d[1] = divideBy255(s[1] * a + 127);
            d[2] = divideBy255(s[2] * a + 127);
        } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        d[3] = static_cast<uint8_t>(a);
    }
}

}  // namespace

void CCTexture2D::drawImageRows(const uint8_t* src, uint32_t imageW, uint32_t imageH, uint8_t* bitmap, uint32_t width,
                                uint32_t height, bool rgba, bool premultiplied) {
    // A bitmap without colour has one byte a pixel and takes the source's alpha byte;
    // `premultiplied` has no effect there. The source has 4 bytes a pixel in either case.
    const uint32_t bpp = rgba ? 4 : 1;
    // What lies beyond the bitmap is cut off, and what the image does not reach is cleared below.
    // A 3 × 2 image in a 4 × 4 bitmap fills 3 pixels of rows 0 and 1, clears their last pixel,
    // then clears rows 2 and 3 whole.
    const uint32_t rows = std::min(imageH, height), cols = std::min(imageW, width);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* d = bitmap + size_t(y) * width * bpp;
        uint32_t done = 0;
        if (y < rows) {
            // Source and bitmap may be the same memory when `rgba` is set and both widths are
            // equal, since each row then lands on itself. With different widths the row starts
            // drift apart and later rows would be overwritten before they are read.
            const uint8_t* s = src + size_t(y) * imageW * 4;
            if (rgba) {
                drawRGBARow(s, d, cols, premultiplied);
            } else {
                for (uint32_t x = 0; x < cols; ++x) d[x] = s[x * 4 + 3];
            }
            done = cols;
        }
        // Clears the rest of the row. A row below the image has done = 0 and is cleared whole, so
        // the bitmap needs no clearing beforehand.
        if (done < width) std::memset(d + size_t(done) * bpp, 0, size_t(width - done) * bpp);
    }
}

CCTexture2D::CCTexture2D() = default;

CCTexture2D::~CCTexture2D() {
    // Gives up the program first, then the GL name. Zero is no texture name in GL, so an object
    // whose init stopped before making one deletes nothing.
    _shaderProgram.reset();
    if (_name) ccTextureDelete(_name);
}

int CCTexture2D::unpackAlignmentFor(CCTexture2DPixelFormat format, unsigned int width, unsigned int height) {
    // Starts from 4 for RGBA8888 or when both sides are powers of two, otherwise from 1, which
    // fits any row length.
    int alignment = (format == kCCTexture2DPixelFormat_RGBA8888 || (isPowerOfTwo(width) && isPowerOfTwo(height))) ? 4 : 1;
    // Rows shorter than a multiple of 4 bytes (a 2-pixel-wide A8 image, a 1-pixel-wide RGB565 one) would make
    // the GL read past the buffer with alignment 4: take the largest alignment that divides the row.
    const uint64_t row = uploadRowBytes(format, width);
    while (alignment > 1 && row % static_cast<uint64_t>(alignment) != 0) alignment /= 2;
    return alignment;
}

// Where the picture and text paths make their GL texture. `data` may be null, which reserves
// storage for initWithImageRows to fill. `width` and `height` are the texture's size and must not
// be zero, since the content size is divided by them; `contentSize` is the used part in pixels.
bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int width,
                               unsigned int height, CGSize contentSize) {
    if (!NSObject::init()) return false;
    // GL reads the row spacing from this state during glTexImage2D, so it must be set before the
    // upload. The setting is global to the context and stays in force afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(pixelFormat, width, height));
    glGenTextures(1, &_name);
    ccTextureBindUnit0(_name);
    // GL's initial minifying filter expects mipmaps, and a texture without them would be
    // incomplete. Linear filtering and clamped edges also let OpenGL ES 2 sample sizes that are
    // not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const auto w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
    const GLUpload upload = glUploadFor(pixelFormat);
    if (!upload.format) raiseInconsistency("");
    glTexImage2D(GL_TEXTURE_2D, 0, upload.internalFormat, w, h, 0, upload.format, upload.type, data);
    _size = contentSize;
    _width = width;
    _height = height;
    _format = pixelFormat;
    // The share of the texture that holds content, used as the far texture coordinate when
    // drawing. A 100-pixel content in a 128-pixel texture gives 0.78125.
    _maxS = contentSize.width / static_cast<float>(width);
    _maxT = contentSize.height / static_cast<float>(height);
    // Defaults for raw data. The picture paths overwrite the alpha, opacity and resolution fields
    // after this method returns, so moving their assignments ahead of the call would lose them.
    _hasPremultipliedAlpha = false;
    // These two formats have no alpha channel to make a texel transparent; pictures in other
    // formats can still be marked opaque by the callers.
    _opaque = pixelFormat == kCCTexture2DPixelFormat_RGB888 || pixelFormat == kCCTexture2DPixelFormat_RGB565;
    _hasMipmaps = false;
    _resolutionType = 0;
    setShaderProgram(ccTextureProgramForKey("ShaderPositionTexture"));
    return true;
}

// Frees with std::free, so the block must come from malloc or its relatives; null is accepted.
void CCTexture2D::releaseData(void* data) { std::free(data); }
// Hands back the same pointer without a copy; the length is ignored.
void* CCTexture2D::keepData(void* data, unsigned int) { return data; }

std::string CCTexture2D::description() const {
    char buf[256];
    const char* fmt = stringForFormat(_format);
    // snprintf cuts the text at the buffer's end, and the casts match the widths that the format
    // string names.
    std::snprintf(buf, sizeof buf, "<%s = %p | Name = %i | Dimensions = %lux%lu | Pixel format = %s | Coordinates = (%.2f, %.2f)>",
                  className().c_str(), static_cast<const void*>(this), static_cast<int>(_name),
                  static_cast<unsigned long>(_width), static_cast<unsigned long>(_height), fmt ? fmt : "(null)",
                  static_cast<double>(_maxS), static_cast<double>(_maxT));
    return buf;
}

CGSize CCTexture2D::contentSize() const {
    // _size is kept in pixels and divided on each call: 200 pixels at a scale of 2 are 100 points,
    // and a later change of scale shows at once.
    const float scale = CC_CONTENT_SCALE_FACTOR();
    return CGSizeMake(_size.width / scale, _size.height / scale);
}

// Undoes the conversion made by setShaderProgram; the two bridge calls belong together and must
// change together.
CCGLProgram* CCTexture2D::shaderProgram() const { return ccTextureProgramCast(_shaderProgram.get()); }
void CCTexture2D::setShaderProgram(CCGLProgram* program) { _shaderProgram = ccTextureProgramAsObject(program); }

// The picture stays the caller's: passing null for the pixels to change makes initWithImagePixels
// draw into a buffer of its own.
bool CCTexture2D::initWithCGImage(const platform::RasterImage* image, int resolutionType) {
    return image && initWithImagePixels(*image, nullptr, resolutionType);
}

// Takes the picture over, so its pixels can be premultiplied in place and a second buffer of the
// same size saved. The picture is freed on return, whether or not the texture was made.
bool CCTexture2D::initWithCGImage(std::unique_ptr<platform::RasterImage> image, int resolutionType) {
    return image && initWithImagePixels(*image, &image->pixelsForUpdate(), resolutionType);
}

// How a decoded picture becomes a texture: the pixel format, premultiplied or not, and the texture's size
// (a power of two without NPOT support; rows padded to 4 bytes from system 5 on).
struct CCTexture2D::ImageLayout {
    CCTexture2DPixelFormat format = kCCTexture2DPixelFormat_RGBA8888;
    bool hasAlpha = false;
    bool premultiplied = false;
    uint32_t width = 0, height = 0;
};

// Decides without touching GL, so takesImageRows can ask before anything is created. Answers false
// when the final size exceeds the device's limit, and `out` is then left as it was.
bool CCTexture2D::layoutForImage(uint32_t imageW, uint32_t imageH, platform::ImageAlphaInfo alpha,
                                 platform::ImageColorSpace space, ImageLayout& out) {
    const CCTextureDeviceCaps caps = ccTextureDeviceCaps();
    bool hasAlpha = platform::alphaInfoHasAlpha(alpha);
    // The top byte of OSVersion is the major version: 0x04030000 >> 24 is 4. On that version the
    // byte that the format says to skip is used as alpha, so such a picture is also premultiplied.
    if ((caps.OSVersion >> 24) == 4 && alpha == platform::ImageAlphaInfo::NoneSkipLast) hasAlpha = true;

    CCTexture2DPixelFormat format;
    bool premultiplied = false;
    // Without a colour space there is just coverage to keep, so the picture becomes A8 and is not
    // premultiplied, whatever the default format.
    if (space == platform::ImageColorSpace::None) {
        format = kCCTexture2DPixelFormat_A8;
    } else if (hasAlpha) {
        format = gDefaultAlphaPixelFormat;
        premultiplied = true;
    } else {
        // A picture without alpha follows the default when that is RGBA8888; for the smaller
        // defaults it takes RGB565, which spends no bits on alpha.
        format = gDefaultAlphaPixelFormat == kCCTexture2DPixelFormat_RGBA8888 ? kCCTexture2DPixelFormat_RGBA8888
                                                                              : kCCTexture2DPixelFormat_RGB565;
    }

    uint32_t width = caps.supportsNPOT ? imageW : ccNextPowerOfTwo(imageW);
    uint32_t height = caps.supportsNPOT ? imageH : ccNextPowerOfTwo(imageH);
    if (caps.OSVersion >= 0x05000000) {
        // RGB888 counts as 32 bits here and so gets no padding.
        const unsigned bpp = bitsPerPixelForFormat(format);
        // Formats below a byte a pixel (compressed ones) cannot be drawn into anyway: no padding for them.
        if (bpp >= 8 && bpp != 0xFFFFFFFFu) {
            const unsigned bytes = bpp / 8;
            const unsigned r = static_cast<unsigned>((uint64_t(width) * bpp / 8) % 4);
            // Adds whole pixels until the row is a multiple of 4 bytes. An A8 row of 5 pixels has
            // r = 1 and gains 3, making 8; an RGB565 row of 5 pixels has 10 bytes, r = 2, and
            // gains 1, making 6.
            if (r != 0) width += (4 - r) / bytes;
        }
    }
    // Tested last, because rounding up and padding can push a picture that fits over the limit.
    if (static_cast<int64_t>(width) > caps.maxTextureSize || static_cast<int64_t>(height) > caps.maxTextureSize)
        return false;
    out = ImageLayout{format, hasAlpha, premultiplied, width, height};
    return true;
}

// The layout of a picture read band by band, when its bands can be uploaded as they are: 4 bytes a pixel and
// the texture exactly the picture's size (no padding to fill around them).
bool CCTexture2D::rowsUploadAsTheyAre(const platform::ImageRowReader& rows, ImageLayout& l) {
    return layoutForImage(rows.width(), rows.height(), rows.alphaInfo(), rows.colorSpace(), l) &&
           l.format == kCCTexture2DPixelFormat_RGBA8888 && l.width == rows.width() && l.height == rows.height();
}

// Asks the same question that initWithImageRows asks first, so a caller can choose between reading
// in bands and decoding the whole picture. Reads no rows.
bool CCTexture2D::takesImageRows(const platform::ImageRowReader& rows) {
    ImageLayout l;
    return rowsUploadAsTheyAre(rows, l);
}

// Needs memory for one band instead of the whole picture. A failure part way leaves the texture
// partly filled; its name stays in _name and goes with the object.
bool CCTexture2D::initWithImageRows(platform::ImageRowReader& rows, int resolutionType) {
    ImageLayout l;
    // The reader must stand at the first row, since the loop below counts y from 0 and would
    // otherwise place rows too high.
    if (rows.rowsRead() != 0 || !rowsUploadAsTheyAre(rows, l)) return false;
    const uint32_t w = l.width, h = l.height;
    // The texture's storage first, then each band written into it where it lies.
    if (!initWithData(nullptr, l.format, w, h, CGSizeMake(float(w), float(h)))) return false;
    constexpr uint32_t kBandRows = 32;
    // A picture lower than 32 rows needs a band of just its own height.
    std::vector<uint8_t> band(size_t(w) * 4 * std::min(kBandRows, h));
    // glTexSubImage2D writes to the bound texture, so this one must be bound before the first
    // band.
    ccTextureBindUnit0(_name);
    for (uint32_t y = 0; y < h; y += kBandRows) {
        // The last band takes what is left: 70 rows go as 32, 32 and 6.
        const uint32_t n = std::min(kBandRows, h - y);
        if (!rows.readRows(band.data(), n)) return false;
        // Source and bitmap are the same band with equal widths, so the rows are changed in place.
        // It premultiplies, or sets alpha to 0xFF for a picture without alpha.
        drawImageRows(band.data(), w, n, band.data(), w, n, true, l.premultiplied);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y), static_cast<GLsizei>(w), static_cast<GLsizei>(n),
                        GL_RGBA, GL_UNSIGNED_BYTE, band.data());
    }
    // Set after initWithData, which cleared it.
    _hasPremultipliedAlpha = l.premultiplied;
    if (!l.hasAlpha) _opaque = true;
    _resolutionType = resolutionType;
    return true;
}

// `ownPixels` is null or the pixel store of `image` itself; when given, its content may be
// changed. The stages run in order: layout, drawing into a bitmap, narrowing to the target format,
// upload, then the flags.
bool CCTexture2D::initWithImagePixels(const platform::RasterImage& image, std::vector<uint8_t>* ownPixels,
                                      int resolutionType) {
    const uint32_t imageW = image.width(), imageH = image.height();
    ImageLayout layout;
    if (!layoutForImage(imageW, imageH, image.alphaInfo(), image.colorSpace(), layout)) return false;
    const CCTexture2DPixelFormat format = layout.format;
    const bool hasAlpha = layout.hasAlpha, premultiplied = layout.premultiplied;
    const uint32_t width = layout.width, height = layout.height;

    // Draw the image into a bitmap, top-aligned, premultiplied when it has alpha; what the image does not
    // cover is clear. The image's own pixels serve as the bitmap when they are ours to change and the
    // bitmap is the image's size; otherwise the bitmap is a buffer of its own, written once (never cleared
    // first).
    const bool rgbaBitmap = format == kCCTexture2DPixelFormat_RGBA8888 || format == kCCTexture2DPixelFormat_RGB888 ||
                            format == kCCTexture2DPixelFormat_RGB565 || format == kCCTexture2DPixelFormat_RGBA4444 ||
                            format == kCCTexture2DPixelFormat_RGB5A1;
    // The remaining formats cannot be drawn into. They get here when the default alpha format is
    // set to AI88, I8 or a PVRTC format and the picture has alpha.
    if (!rgbaBitmap && format != kCCTexture2DPixelFormat_A8) raiseInconsistency("Invalid pixel format");
    const size_t pixels = size_t(width) * height;
    const uint8_t* src = image.pixels().data();
    std::unique_ptr<uint8_t[]> ownBitmap;
    uint8_t* bitmap;
    // The byte count is compared too, so a pixel store of another length is not used as the
    // bitmap.
    if (ownPixels && rgbaBitmap && width == imageW && height == imageH && ownPixels->size() == pixels * 4) {
        bitmap = ownPixels->data();
    } else {
        ownBitmap.reset(new uint8_t[pixels * (rgbaBitmap ? 4 : 1)]);
        bitmap = ownBitmap.get();
    }
    drawImageRows(src, imageW, imageH, bitmap, width, height, rgbaBitmap, premultiplied);

    // Convert to the target format, keeping the top bits of each channel.
    std::unique_ptr<uint8_t[]> converted;
    // Points at whichever buffer goes to GL: the bitmap for RGBA8888 and A8, the converted copy
    // for the rest. The owners live until the upload is done.
    const uint8_t* upload = bitmap;
    if (format == kCCTexture2DPixelFormat_RGB888) {
        converted.reset(new uint8_t[pixels * 3]);
        // Leaves out the fourth byte, giving the 3-byte rows that uploadRowBytes counts for the
        // unpack alignment.
        for (size_t i = 0; i < pixels; ++i) std::memcpy(&converted[i * 3], &bitmap[i * 4], 3);
        upload = converted.get();
    } else if (format == kCCTexture2DPixelFormat_RGB565 || format == kCCTexture2DPixelFormat_RGBA4444 ||
               format == kCCTexture2DPixelFormat_RGB5A1) {
        converted.reset(new uint8_t[pixels * 2]);
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned R = bitmap[i * 4], G = bitmap[i * 4 + 1], B = bitmap[i * 4 + 2], A = bitmap[i * 4 + 3];
            // Red goes to the highest bits. R, G, B, A = 255, 128, 0, 255 gives 31 << 11 | 32 << 5
            // = 0xFC00 as RGB565 and 0xF80F as RGBA4444. RGB5A1 has one alpha bit, set from 128
            // up; below that the whole texel is 0, because premultiplied colour left behind with
            // alpha 0 would still add light when blended.
            uint16_t v;
            if (format == kCCTexture2DPixelFormat_RGB565) v = static_cast<uint16_t>((R >> 3) << 11 | (G >> 2) << 5 | (B >> 3));
            else if (format == kCCTexture2DPixelFormat_RGBA4444)
                v = static_cast<uint16_t>((R >> 4) << 12 | (G >> 4) << 8 | (B >> 4) << 4 | (A >> 4));
            else v = A >= 128 ? static_cast<uint16_t>((R >> 3) << 11 | (G >> 3) << 6 | (B >> 3) << 1 | 1) : 0;
            std::memcpy(&converted[i * 2], &v, 2);  // native order, as the GL reads 16-bit texels
        }
        upload = converted.get();
    }
    // The content is the picture's size and not the padded one, so _maxS and _maxT stop at the
    // picture's edge: 5 pixels in a padded width of 8 give 0.625.
    if (!initWithData(upload, format, width, height, CGSizeMake(float(imageW), float(imageH)))) return false;
    _hasPremultipliedAlpha = premultiplied;
    // An image without alpha is drawn with alpha 0xFF; only rows or columns padded beyond it are clear.
    if (rgbaBitmap && !hasAlpha && width == imageW && height == imageH) _opaque = true;
    _resolutionType = resolutionType;
    return true;
}

// Draws a string with optional stroke and shadow. Box and padding are settled first, then the
// bitmap's size is checked, and drawing and upload follow. Answers false, before any GL call, for
// a null or out-of-range definition, a font that is not found, or a bitmap that is too large.
bool CCTexture2D::initWithString(const std::string& string, CCFontDefinition* fontDef) {
    if (!fontDef || !fontDefinitionUsable(*fontDef)) return false;
    auto font = platform::Font::named(fontDef->fontName(), static_cast<float>(fontDef->fontSize()));
    if (!font) return false;
    // The definition holds plain integers: values no enumerator names become the defaults (word wrap,
    // top, left) before they are enumerators.
    const int lb = fontDef->lineBreakMode(), va = fontDef->vertAlignment(), ha = fontDef->alignment();
    const CCLineBreakMode lineBreak = lb >= 0 && lb <= 5 ? static_cast<CCLineBreakMode>(lb) : kCCLineBreakModeWordWrap;
    const CCVerticalTextAlignment vAlign =
        va >= 0 && va <= 2 ? static_cast<CCVerticalTextAlignment>(va) : kCCVerticalTextAlignmentTop;
    const CCTextAlignment hAlign = ha >= 0 && ha <= 2 ? static_cast<CCTextAlignment>(ha) : kCCTextAlignmentLeft;

    CGSize box, base;
    const CGSize dims = fontDef->dimensions();
    // Both sides must be set for the box to count; with one side zero the text is measured and the
    // other side is ignored. `box` is where the text is laid out and `base` is the bitmap before
    // padding: a box of 100 × 30 gives a base of 128 × 32.
    if (dims.width != 0 && dims.height != 0) {
        box = dims;
        base = CGSizeMake(float(ccNextPowerOfTwo(static_cast<uint32_t>(dims.width))),
                          float(ccNextPowerOfTwo(static_cast<uint32_t>(dims.height))));
    } else {
        const platform::TextSize s = platform::measureText(string, *font, 0, 0, platform::LineBreakMode::WordWrap);
        // Text without extent still gets a 1 × 1 box, as a bitmap side of 0 would be refused.
        box = CGSizeMake(s.width == 0 ? 1.f : s.width, s.height == 0 ? 1.f : s.height);
        base = CGSizeMake(std::trunc(box.width), std::trunc(box.height));
    }

    const bool shadow = fontDef->shadowEnabled(), stroke = fontDef->strokeEnabled();
    const bool coloured = shadow || stroke;
    // Rounded up, so a stroke of 1.5 reserves 2 pixels.
    const int strokePad = stroke ? static_cast<int>(std::ceil(fontDef->strokeSize())) : 0;
    const CGSize offset = fontDef->shadowOffset();
    int padX = strokePad, padY = strokePad;
    if (shadow) {
        // Stroke and shadow share the padding, so the larger one counts and not the sum: a stroke
        // of 2 with a shadow offset of -5 reserves 5. The absolute value makes room for either
        // direction.
        padX = std::max(strokePad, std::abs(static_cast<int>(offset.width)));
        padY = std::max(strokePad, std::abs(static_cast<int>(offset.height)));
    }
    const int64_t bw = static_cast<int64_t>(base.width) + padX, bh = static_cast<int64_t>(base.height) + padY;
    if (!textBitmapAllowed(bw, bh)) return false;
    // Stroke and shadow bring colours of their own and need RGBA; plain text needs one coverage
    // byte a pixel.
    platform::TextBitmap bitmap(static_cast<uint32_t>(bw), static_cast<uint32_t>(bh),
                                coloured ? platform::TextBitmap::Kind::RGBA : platform::TextBitmap::Kind::Coverage);
    if (!bitmap.valid()) return false;

    platform::TextEffects fx;
    const ccColor3B fill = fontDef->fontFillColor();
    // Colour bytes 0 to 255 become fractions 0 to 1.
    fx.fill[0] = fill.r / 255.f;
    fx.fill[1] = fill.g / 255.f;
    fx.fill[2] = fill.b / 255.f;
    if (stroke) {
        const ccColor3B sc = fontDef->strokeColor();
        fx.stroke = true;
        fx.strokeColor[0] = sc.r / 255.f;
        fx.strokeColor[1] = sc.g / 255.f;
        fx.strokeColor[2] = sc.b / 255.f;
        fx.strokeWidth = fontDef->strokeSize();
    }
    if (shadow) {
        fx.shadow = true;
        fx.shadowDX = offset.width;
        fx.shadowDY = -offset.height;  // the offset's height points up the screen
        fx.shadowBlur = fontDef->shadowBlur();
    }
    // The drawing space starts padY rows down; a shadow pointing down moves the text back to the top, one
    // pointing left moves it right.
    const float originX = (shadow && offset.width < 0) ? float(padX) : 0.f;
    const float originY = (shadow && offset.height < 0) ? -float(padY) : 0.f;
    const platform::TextRect rect =
        alignedRect(string, *font, originX, float(padY) + originY, box, vAlign, lineBreak);
    platform::drawText(bitmap, string, *font, rect, toPlatform(hAlign), toPlatform(lineBreak), fx);

    if (coloured) {
        // Drawn premultiplied, reported as not premultiplied like every texture made from data.
        return initWithData(bitmap.pixels().data(), kCCTexture2DPixelFormat_RGBA8888, bitmap.width(), bitmap.height(),
                            CGSizeMake(float(bitmap.width()), float(bitmap.height())));
    }
    const size_t pixels = size_t(bitmap.width()) * bitmap.height();
    // Plain text gets no padding here, so the bitmap is `base` in size while `box` is the content.
    // A box of 100 × 30 in 128 × 32 shows up to _maxS 0.78125 and _maxT 0.9375.
    const std::unique_ptr<uint8_t[]> ai88 = coverageToAI88(bitmap.pixels(), pixels);
    return initWithData(ai88.get(), kCCTexture2DPixelFormat_AI88, bitmap.width(), bitmap.height(), box);
}

bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                                 CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode,
                                 const platform::Font& font) {
    return initWithPlainText(string, dimensions, hAlignment, vAlignment, lineBreakMode, font);
}

// The shared end of the overloads that take no font definition: a one-byte coverage bitmap rounded
// up to powers of two, then AI88. The content size stays the requested box.
bool CCTexture2D::initWithPlainText(const std::string& string, CGSize dimensions, CCTextAlignment hAlignment,
                                    CCVerticalTextAlignment vAlignment, CCLineBreakMode lineBreakMode,
                                    const platform::Font& font) {
    // Checked before the casts below, because converting a NaN, negative or too large float to an
    // unsigned integer is undefined in C++.
    if (!within(dimensions.width, 0, kMaxTextExtent) || !within(dimensions.height, 0, kMaxTextExtent)) return false;
    const uint32_t width = ccNextPowerOfTwo(static_cast<uint32_t>(dimensions.width));
    const uint32_t height = ccNextPowerOfTwo(static_cast<uint32_t>(dimensions.height));
    if (!textBitmapAllowed(width, height)) return false;
    platform::TextBitmap bitmap(width, height, platform::TextBitmap::Kind::Coverage);
    if (!bitmap.valid()) return false;
    // Alignment is worked out inside the requested box and not the rounded bitmap, so the text
    // stays within the part that is shown.
    const platform::TextRect rect = alignedRect(string, font, 0, 0, dimensions, vAlignment, lineBreakMode);
    platform::drawText(bitmap, string, font, rect, toPlatform(hAlignment), toPlatform(lineBreakMode), {});
    const size_t pixels = size_t(width) * height;
    const std::unique_ptr<uint8_t[]> ai88 = coverageToAI88(bitmap.pixels(), pixels);
    return initWithData(ai88.get(), kCCTexture2DPixelFormat_AI88, width, height, dimensions);
}

// Sizes the box to the text, measured without limits, with at least 1 pixel a side so that an
// empty string still makes a texture. Centring then acts among the lines of a text with several.
bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
    auto font = platform::Font::named(fontName, fontSize);
    if (!font) return false;
    const platform::TextSize s = platform::measureText(string, *font, 0, 0, platform::LineBreakMode::WordWrap);
    const CGSize dims(s.width == 0 ? 1.f : s.width, s.height == 0 ? 1.f : s.height);
    return initWithPlainText(string, dims, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop,
                             kCCLineBreakModeWordWrap, *font);
}

// Forwards with word wrap.
bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kCCLineBreakModeWordWrap);
}

// Looks the font up by name and answers false when there is none; the texture is made by
// initWithPlainText.
bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment,
                                 CCLineBreakMode lineBreakMode) {
    auto font = platform::Font::named(fontName, fontSize);
    if (!font) return false;
    return initWithPlainText(string, dimensions, hAlignment, vAlignment, lineBreakMode, *font);
}

// Takes the same values in another order and aligns the text to the top.
bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment alignment,
                                 CCLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, alignment, kCCVerticalTextAlignmentTop,
                          lineBreakMode);
}

// Top alignment is given here, and word wrap by the overload it calls.
bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCTextAlignment alignment,
                                 const std::string& fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, alignment, kCCVerticalTextAlignmentTop);
}

// The loader makes the GL texture itself, so initWithData is not used and the fields are filled
// from the loader's answers. A path that is not found or a file that does not load answers false.
bool CCTexture2D::initWithPVRFile(const std::string& file) {
    int resolutionType = 0;
    const std::string path = ccTextureFullPathForFilename(file, &resolutionType);
    if (!NSObject::init()) return false;
    CCTexturePVR* pvr = path.empty() ? nullptr : CCTexturePVR::pvrTextureWithContentsOfFile(path);
    if (!pvr) return false;
    // Kept alive while its values are read; the release further down balances this.
    pvr->retain();
    // Must come before the release: the name passes to this texture, whose destructor deletes it,
    // so the loader must not delete it too.
    pvr->setRetainName(true);
    _name = pvr->name();
    _width = pvr->width();
    _height = pvr->height();
    _size = CGSizeMake(float(_width), float(_height));
    // The content is the whole texture, so there is no unused border to leave out.
    _maxS = 1;
    _maxT = 1;
    // The loader's own value counts when it says so; otherwise the process-wide setting in force
    // at this moment decides.
    _hasPremultipliedAlpha = pvr->forcePremultipliedAlpha() ? pvr->hasPremultipliedAlpha() : gPVRHaveAlphaPremultiplied;
    _format = pvr->format();
    _hasMipmaps = pvr->numberOfMipmaps() > 1;
    pvr->release();
    _resolutionType = resolutionType;
    return true;
}

// Affects PVR files loaded from now on; textures already loaded keep the flag they copied.
void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    gPVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}
bool CCTexture2D::PVRImagesHavePremultipliedAlpha() { return gPVRHaveAlphaPremultiplied; }

void CCTexture2D::drawAtPoint(CGPoint point) {
    // Multiplying by _maxS and _maxT gives back the content size in pixels, without the padding.
    const float width = _width * _maxS, height = _height * _maxT;
    // Corners run (left, low y), (right, low y), (left, high y), (right, high y), the order a
    // triangle strip needs. drawQuad pairs its texture coordinates with them by position, so both
    // lists must keep this order.
    const float vertices[] = {point.x, point.y, width + point.x, point.y, point.x, height + point.y,
                              width + point.x, height + point.y};
    drawQuad(vertices);
}

// Stretches the content to the rectangle; the corner order is that of drawAtPoint.
void CCTexture2D::drawInRect(CGRect rect) {
    const float x = rect.origin.x, y = rect.origin.y;
    const float vertices[] = {x, y, x + rect.size.width, y, x, y + rect.size.height, x + rect.size.width,
                              y + rect.size.height};
    drawQuad(vertices);
}

void CCTexture2D::drawQuad(const float* vertices) {
    // The first uploaded row is the picture's top and lies at t = 0, so the low-y corners take
    // _maxT and the high-y ones 0. Stopping at _maxS and _maxT keeps the padding out of the quad.
    const float coordinates[] = {0.f, _maxT, _maxS, _maxT, 0.f, 0.f, _maxS, 0.f};
    ccTextureDrawQuad(shaderProgram(), _name, vertices, coordinates);
    ++ccDrawCallCount;
}

// Builds the smaller levels from the pixels uploaded so far. The filter is left alone, so the
// levels are not sampled until a mipmap filter is chosen, for example by
// setAntiAliasTexParameters.
void CCTexture2D::generateMipmap() {
    ccTextureBindUnit0(_name);
    glGenerateMipmap(GL_TEXTURE_2D);
    _hasMipmaps = true;
}

// Passes the values to GL as they are. A mipmap minFilter needs the levels to exist, or the
// texture is incomplete and does not sample properly.
void CCTexture2D::setTexParameters(const ccTexParams& params) {
    ccTextureBindUnit0(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
}

// Nearest filtering, for hard pixel edges. The minifying filter depends on _hasMipmaps, so call
// this after generateMipmap; magnifying has no mipmap variant in GL.
void CCTexture2D::setAliasTexParameters() {
    ccTextureBindUnit0(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Linear filtering within a level; with mipmaps GL picks the nearest level and does not blend two.
void CCTexture2D::setAntiAliasTexParameters() {
    ccTextureBindUnit0(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Applies to pictures loaded afterwards. For pictures with alpha it must be a format that
// initWithImagePixels can draw into, or that method raises.
void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) { gDefaultAlphaPixelFormat = format; }
CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return gDefaultAlphaPixelFormat; }

unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888: return 32;
    case kCCTexture2DPixelFormat_RGB888: return 32;  // drawn and kept 4 bytes a pixel before conversion
    case kCCTexture2DPixelFormat_RGB565: return 16;
    case kCCTexture2DPixelFormat_A8: return 8;
    case kCCTexture2DPixelFormat_I8: return 8;
    case kCCTexture2DPixelFormat_AI88: return 16;
    case kCCTexture2DPixelFormat_RGBA4444: return 16;
    case kCCTexture2DPixelFormat_RGB5A1: return 16;
    case kCCTexture2DPixelFormat_PVRTC4: return 4;
    case kCCTexture2DPixelFormat_PVRTC2: return 2;
    // Becomes 0xFFFFFFFF, the value layoutForImage tests for before it computes padding.
    default: return static_cast<unsigned int>(-1);
    }
}
unsigned int CCTexture2D::bitsPerPixelForFormat() const { return bitsPerPixelForFormat(_format); }

const char* CCTexture2D::stringForFormat(CCTexture2DPixelFormat format) {
    // Indexed by the enumerator's value, so the names must stay in the order of the enumeration. A
    // value outside 0 to 9 gives null, which description() prints as (null).
    static const char* const names[] = {"RGBA8888", "RGB888", "RGB565",   "A8",     "I8",
                                        "AI88",     "RGBA4444", "RGB5A1", "PVRTC4", "PVRTC2"};
    const int v = static_cast<int>(format);
    return v >= 0 && v <= 9 ? names[v] : nullptr;
}
const char* CCTexture2D::stringForFormat() const { return stringForFormat(_format); }
