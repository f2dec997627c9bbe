#include "platform/RasterImage.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/FileRead.h"
#include "platform/SafeFile.h"

namespace platform {

namespace {

void setRasterError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// ---- PNG -------------------------------------------------------------------------------------------

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

struct PngErrorState {
    jmp_buf jump;
    char message[200];
};

void pngError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "PNG error");
    longjmp(st->jump, 1);
}
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "truncated PNG data");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

struct PngDecoded {
    uint32_t width = 0, height = 0;
    bool alpha = false, gray = false;
    std::vector<uint8_t> rgba;
    std::vector<png_bytep> rows;
    // One decoded row (here, not on the stack: a decoding error leaves through longjmp, past destructors).
    std::vector<uint8_t> row;
};

// Reads the header and sets the conversions to 8-bit RGBA; leaves through png_error (the caller's setjmp)
// when the image is refused.
void startPNG(png_structp png, png_infop info, size_t size, uint32_t& width, uint32_t& height, bool& alpha,
              bool& gray, int& interlace) {
    png_set_user_limits(png, kMaxDecodeSide, kMaxDecodeSide);
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!decodeSizeAllowed(w, h)) png_error(png, "image size beyond limits");
    // Deflate turns one compressed byte into at most 1032 bytes, so a file smaller than the declared
    // pixel data ÷ 1032 cannot hold the image: refuse it before the pixel buffer is allocated.
    const uint64_t pixelBytes = uint64_t(h) * (uint64_t(w) * png_get_channels(png, info) * uint64_t(depth) / 8);
    if (pixelBytes / 1032 > size) png_error(png, "image data too short for its size");

    alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    gray = (colorType & PNG_COLOR_MASK_COLOR) == 0;

    png_set_expand(png);  // palette → RGB, low-depth grey → 8 bits, transparency chunk → alpha
    if (depth == 16) png_set_strip_16(png);
    if (gray) png_set_gray_to_rgb(png);
    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row layout");
    width = w;
    height = h;
}

bool decodePNG(const uint8_t* data, size_t size, PngDecoded& out, std::string* error) {
    PngErrorState st{};
    PngSource src{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, pngError, pngWarning);
    if (!png) return setRasterError(error, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return setRasterError(error, "out of memory"), false;
    }
    if (setjmp(st.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        setRasterError(error, std::string("PNG: ") + st.message);
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    uint32_t w = 0, h = 0;
    int interlace = 0;
    startPNG(png, info, size, w, h, out.alpha, out.gray, interlace);
    out.width = w;
    out.height = h;
    if (interlace == PNG_INTERLACE_NONE) {
        // Row by row through one small buffer, appended: the image buffer is written once, never cleared
        // first.
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        out.rgba.reserve(rowBytes * h);
        out.row.resize(rowBytes);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, out.row.data(), nullptr);
            out.rgba.insert(out.rgba.end(), out.row.begin(), out.row.end());
        }
        out.row.clear();
    } else {
        // The passes of an interlaced image each write into every row.
        out.rgba.resize(static_cast<size_t>(w) * h * 4);
        out.rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) out.rows[y] = out.rgba.data() + static_cast<size_t>(y) * w * 4;
        png_read_image(png, out.rows.data());
        out.rows.clear();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---- JPEG ------------------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool truncated = false;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}
std::atomic<uint64_t> g_jpegScansDecoded{0};

// The decoder's progress, with the highest scan it has begun.
struct JpegProgress {
    jpeg_progress_mgr mgr;
    int scansBegun = 0;
};

// Called by the decoder as it works through the input: counts the scans it begins, and ends a decode that
// has read too many (the marker count below refuses such files first; this holds should the two disagree).
void jpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
    if (scan > progress->scansBegun) {
        g_jpegScansDecoded += static_cast<uint64_t>(scan - progress->scansBegun);
        progress->scansBegun = scan;
    }
    if (scan > kMaxJpegScans) {
        auto* err = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
        longjmp(err->jump, 1);
    }
}

// The scans of a JPEG stream, counted from its markers without decoding anything, up to `limit` + 1. Marker
// segments are skipped by their length; the coded data after a scan header runs to the next 0xFF that is
// neither a stuffed zero nor a restart marker. Counting stops at the end of the image or of the data.
int countJpegScans(const uint8_t* d, size_t n, int limit) {
    int scans = 0;
    size_t i = 2;  // after the start-of-image marker
    while (i + 1 < n) {
        if (d[i] != 0xFF || d[i + 1] == 0xFF) {  // bytes between markers, or a fill byte
            ++i;
            continue;
        }
        const uint8_t marker = d[i + 1];
        i += 2;
        if (marker == 0xD9) break;                                                    // end of image
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (i + 2 > n) break;
        const size_t length = static_cast<size_t>(d[i]) << 8 | d[i + 1];
        if (length < 2) break;
        i += length;
        if (marker != 0xDA) continue;
        if (++scans > limit) break;
        while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7))) ++i;
    }
    return scans;
}
void jpegEmit(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    // A stream that ends early is padded by the decoder with grey; we treat it as a broken file.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// One JPEG's decoder and the row it expands (here, not on the stack: a decoding error leaves through longjmp,
// past destructors). Every function that calls the decoder sets `err.jump` first.
struct JpegStream {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    JpegProgress progress{};
    uint32_t width = 0, height = 0;
    int comps = 0;
    bool gray = false;
    // The decoder writes RGBA rows itself; otherwise each row is expanded from `row`.
    bool rgbaRows = false;
    std::vector<uint8_t> row;
    JpegStream() = default;
    JpegStream(const JpegStream&) = delete;
    JpegStream& operator=(const JpegStream&) = delete;
    // Harmless on a decoder never created: the zeroed struct holds no memory.
    ~JpegStream() { jpeg_destroy_decompress(&cinfo); }
};

// Reads the header and starts the decode as 8-bit rows. False (with `error` set) when the file is refused:
// too many scans (counted before the decoder starts), a size beyond the limits, a broken header, or (with
// `oneScanOnly`) data in more than one scan, which the decoder would have to hold whole before any row.
bool startJPEG(JpegStream& s, const uint8_t* data, size_t size, bool oneScanOnly, std::string* error) {
    s.cinfo.err = jpeg_std_error(&s.err.mgr);
    s.err.mgr.error_exit = jpegErrorExit;
    s.err.mgr.emit_message = jpegEmit;
    if (setjmp(s.err.jump)) return setRasterError(error, std::string("JPEG: ") + s.err.message), false;
    // Each scan is a pass over the whole image: a file of too many is refused before the decoder starts.
    if (countJpegScans(data, size, kMaxJpegScans) > kMaxJpegScans)
        return setRasterError(error, "JPEG: more than " + std::to_string(kMaxJpegScans) + " scans"), false;
    jpeg_create_decompress(&s.cinfo);
    s.progress.mgr.progress_monitor = jpegProgress;
    s.cinfo.progress = &s.progress.mgr;
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.cinfo, TRUE);
    if (!decodeSizeAllowed(s.cinfo.image_width, s.cinfo.image_height))
        return setRasterError(error, "JPEG: image size beyond limits"), false;
    if (oneScanOnly && jpeg_has_multiple_scans(&s.cinfo))
        return setRasterError(error, "JPEG: more than one scan, read whole"), false;
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.gray = s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
#ifdef JCS_ALPHA_EXTENSIONS
    // Colour pictures come out of the decoder as RGBA rows (alpha 0xFF), ready to use.
    const J_COLOR_SPACE colour = JCS_EXT_RGBA;
#else
    const J_COLOR_SPACE colour = JCS_RGB;
#endif
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : (s.gray ? JCS_GRAYSCALE : colour);
    jpeg_start_decompress(&s.cinfo);
    s.width = s.cinfo.output_width;
    s.height = s.cinfo.output_height;
    s.comps = s.cinfo.output_components;
    if (!decodeSizeAllowed(s.width, s.height) || (s.comps != 1 && s.comps != 3 && s.comps != 4))
        return setRasterError(error, "JPEG: unexpected output layout"), false;
    const J_COLOR_SPACE out = s.cinfo.out_color_space;
    s.rgbaRows = out != JCS_CMYK && out != JCS_GRAYSCALE && out != JCS_RGB;
    if (!s.rgbaRows) s.row.resize(static_cast<size_t>(s.width) * s.comps);
    return true;
}

// The next row as RGBA (alpha 0xFF) into `dst` (width × 4 bytes). False when the data has ended (the
// decoder would pad the rest with grey: a broken file). The caller has set `err.jump`.
bool jpegRowInto(JpegStream& s, uint8_t* dst) {
    JSAMPROW rowPtr = s.rgbaRows ? dst : s.row.data();
    if (jpeg_read_scanlines(&s.cinfo, &rowPtr, 1) != 1) return false;
    if (!s.rgbaRows) {
        const uint8_t* src = s.row.data();
        for (uint32_t x = 0; x < s.width; ++x, dst += 4) {
            if (s.comps == 1) {
                dst[0] = dst[1] = dst[2] = src[x];
            } else if (s.comps == 3) {
                dst[0] = src[x * 3]; dst[1] = src[x * 3 + 1]; dst[2] = src[x * 3 + 2];
            } else {
                // Adobe writes CMYK inverted: the stored value is 255 − ink.
                const unsigned k = src[x * 4 + 3];
                dst[0] = static_cast<uint8_t>(src[x * 4] * k / 255);
                dst[1] = static_cast<uint8_t>(src[x * 4 + 1] * k / 255);
                dst[2] = static_cast<uint8_t>(src[x * 4 + 2] * k / 255);
            }
            dst[3] = 0xFF;
        }
    }
    return !s.err.truncated;
}

// The next `count` rows into `out` (count × width × 4 bytes), and the end of the decode after the last
// row; false (with `error` set) on corrupt or truncated data.
bool jpegRows(JpegStream& s, uint8_t* out, uint32_t count, std::string* error) {
    if (setjmp(s.err.jump)) return setRasterError(error, std::string("JPEG: ") + s.err.message), false;
    const size_t rowBytes = static_cast<size_t>(s.width) * 4;
    for (uint32_t i = 0; i < count; ++i)
        if (!jpegRowInto(s, out + i * rowBytes)) return setRasterError(error, "JPEG: truncated data"), false;
    if (s.cinfo.output_scanline == s.height) jpeg_finish_decompress(&s.cinfo);
    return true;
}

struct JpegDecoded {
    uint32_t width = 0, height = 0;
    bool gray = false;
    std::vector<uint8_t> rgba;
};

bool decodeJPEG(const uint8_t* data, size_t size, JpegDecoded& out, std::string* error) {
    JpegStream s;
    if (!startJPEG(s, data, size, false, error)) return false;
    out.width = s.width;
    out.height = s.height;
    out.gray = s.gray;
    // Row by row through one small buffer, appended: the image buffer is written once, never cleared first.
    const size_t rowBytes = static_cast<size_t>(s.width) * 4;
    out.rgba.reserve(rowBytes * s.height);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < s.height; ++y) {
        if (!jpegRows(s, row.data(), 1, error)) return false;
        out.rgba.insert(out.rgba.end(), row.begin(), row.end());
    }
    return true;
}

void pngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}

}  // namespace

uint64_t jpegScansDecoded() { return g_jpegScansDecoded.load(); }

bool decodeSizeAllowed(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0) return false;
    if (width > kMaxDecodeSide || height > kMaxDecodeSide) return false;
    return width * height <= kMaxDecodePixels;
}

bool RasterImage::hasAlpha() const { return alphaInfoHasAlpha(_alpha); }

bool alphaInfoHasAlpha(ImageAlphaInfo alpha) {
    switch (alpha) {
    case ImageAlphaInfo::PremultipliedLast:
    case ImageAlphaInfo::PremultipliedFirst:
    case ImageAlphaInfo::Last:
    case ImageAlphaInfo::First:
    case ImageAlphaInfo::Only:
        return true;
    default:
        return false;
    }
}

ImageFileType RasterImage::sniff(const uint8_t* data, size_t size) {
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data && size >= 8 && std::memcmp(data, pngSig, 8) == 0) return ImageFileType::PNG;
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFileType::JPEG;
    return ImageFileType::Unknown;
}

std::unique_ptr<RasterImage> RasterImage::fromRGBA(uint32_t width, uint32_t height, std::vector<uint8_t> rgba,
                                       ImageAlphaInfo alpha, ImageColorSpace space) {
    if (!decodeSizeAllowed(width, height)) return nullptr;
    if (rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    std::unique_ptr<RasterImage> img(new RasterImage());
    img->_width = width;
    img->_height = height;
    img->_alpha = alpha;
    img->_space = space;
    img->_rgba = std::move(rgba);
    return img;
}

std::unique_ptr<RasterImage> RasterImage::alphaMask(uint32_t width, uint32_t height, const std::vector<uint8_t>& coverage) {
    if (!decodeSizeAllowed(width, height) || coverage.size() != static_cast<size_t>(width) * height) return nullptr;
    std::vector<uint8_t> rgba(coverage.size() * 4, 0);
    for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    return fromRGBA(width, height, std::move(rgba), ImageAlphaInfo::Only, ImageColorSpace::None);
}

std::unique_ptr<RasterImage> RasterImage::fromBytes(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        setRasterError(error, "empty image data");
        return nullptr;
    }
    switch (sniff(data, size)) {
    case ImageFileType::PNG: {
        PngDecoded d;
        if (!decodePNG(data, size, d, error)) return nullptr;
        return fromRGBA(d.width, d.height, std::move(d.rgba), d.alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::None,
                        d.gray ? ImageColorSpace::Gray : ImageColorSpace::RGB);
    }
    case ImageFileType::JPEG: {
        JpegDecoded d;
        if (!decodeJPEG(data, size, d, error)) return nullptr;
        return fromRGBA(d.width, d.height, std::move(d.rgba), ImageAlphaInfo::None,
                        d.gray ? ImageColorSpace::Gray : ImageColorSpace::RGB);
    }
    default:
        setRasterError(error, "not a PNG or JPEG image");
        return nullptr;
    }
}

std::unique_ptr<RasterImage> RasterImage::fromFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    const FileRead r = readFile(path, kMaxImageFileBytes, bytes);
    if (r != FileRead::Ok) {
        setRasterError(error, std::string(describe(r)) + " " + path);
        return nullptr;
    }
    if (bytes.empty()) {
        setRasterError(error, "empty file " + path);
        return nullptr;
    }
    return fromBytes(bytes.data(), bytes.size(), error);
}

bool RasterImage::encodePNG(uint32_t width, uint32_t height, const uint8_t* rgba, std::vector<uint8_t>& out,
                            PngRows filtering) {
    if (!rgba || !decodeSizeAllowed(width, height)) return false;
    PngErrorState st{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(height);
    if (setjmp(st.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    out.clear();
    png_set_write_fn(png, &out, pngWriteToVector, pngFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (filtering == PngRows::Unfiltered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool RasterImage::encodeJPEG(uint32_t width, uint32_t height, const uint8_t* rgba, int quality,
                             std::vector<uint8_t>& out) {
    out.clear();
    if (!rgba || !decodeSizeAllowed(width, height)) return false;
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 0 ? 0 : (quality > 100 ? 100 : quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = rgba + static_cast<size_t>(cinfo.next_scanline) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return !out.empty();
}

bool RasterImage::writePNG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba) {
    std::vector<uint8_t> bytes;
    if (!encodePNG(width, height, rgba, bytes)) return false;
    return writeOutputFile(path, bytes.data(), bytes.size());
}

// ---- Rows ------------------------------------------------------------------------------------------

struct ImageRowReader::Decoder {
    uint32_t width = 0, height = 0;
    bool alpha = false, gray = false;
    virtual ~Decoder() = default;
    // Decodes `count` rows (there are that many left) into `out`; false on bad data, `error` set.
    virtual bool rows(uint8_t* out, uint32_t count, std::string* error) = 0;
};

struct ImageRowReader::PngDecoder final : ImageRowReader::Decoder {
    PngErrorState st{};
    PngSource src{};
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngDecoder() override {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    bool start(const uint8_t* data, size_t size, std::string* error) {
        src = PngSource{data, size, 0};
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, pngError, pngWarning);
        if (png) info = png_create_info_struct(png);
        if (!png || !info) return setRasterError(error, "out of memory"), false;
        int interlace = 0;
        if (setjmp(st.jump)) return setRasterError(error, std::string("PNG: ") + st.message), false;
        png_set_read_fn(png, &src, pngRead);
        startPNG(png, info, size, width, height, alpha, gray, interlace);
        if (interlace != PNG_INTERLACE_NONE) return setRasterError(error, "PNG: interlaced, read whole"), false;
        return true;
    }
    bool rows(uint8_t* out, uint32_t count, std::string* error) override {
        if (setjmp(st.jump)) return setRasterError(error, std::string("PNG: ") + st.message), false;
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        for (uint32_t i = 0; i < count; ++i) png_read_row(png, out + i * rowBytes, nullptr);
        return true;
    }
};

struct ImageRowReader::JpegDecoder final : ImageRowReader::Decoder {
    JpegStream s;
    bool start(const uint8_t* data, size_t size, std::string* error) {
        if (!startJPEG(s, data, size, true, error)) return false;
        width = s.width;
        height = s.height;
        gray = s.gray;
        return true;
    }
    bool rows(uint8_t* out, uint32_t count, std::string* error) override { return jpegRows(s, out, count, error); }
};

ImageRowReader::ImageRowReader(std::unique_ptr<Decoder> decoder) : _d(std::move(decoder)) {}

ImageRowReader::~ImageRowReader() = default;

uint32_t ImageRowReader::width() const { return _d->width; }
uint32_t ImageRowReader::height() const { return _d->height; }
ImageAlphaInfo ImageRowReader::alphaInfo() const { return _d->alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::None; }
ImageColorSpace ImageRowReader::colorSpace() const { return _d->gray ? ImageColorSpace::Gray : ImageColorSpace::RGB; }

template <class D>
std::unique_ptr<ImageRowReader> ImageRowReader::openWith(ImageFileType kind, const char* refusal, const uint8_t* data,
                                                         size_t size, std::string* error) {
    if (RasterImage::sniff(data, size) != kind) return setRasterError(error, refusal), nullptr;
    auto d = std::make_unique<D>();
    if (!d->start(data, size, error)) return nullptr;
    return std::unique_ptr<ImageRowReader>(new ImageRowReader(std::move(d)));
}

std::unique_ptr<ImageRowReader> ImageRowReader::open(const uint8_t* data, size_t size, std::string* error) {
    switch (RasterImage::sniff(data, size)) {
    case ImageFileType::PNG: return openPNG(data, size, error);
    case ImageFileType::JPEG: return openJPEG(data, size, error);
    default: return setRasterError(error, "not a PNG or JPEG image"), nullptr;
    }
}

std::unique_ptr<ImageRowReader> ImageRowReader::openPNG(const uint8_t* data, size_t size, std::string* error) {
    return openWith<PngDecoder>(ImageFileType::PNG, "not a PNG image", data, size, error);
}

std::unique_ptr<ImageRowReader> ImageRowReader::openJPEG(const uint8_t* data, size_t size, std::string* error) {
    return openWith<JpegDecoder>(ImageFileType::JPEG, "not a JPEG image", data, size, error);
}

bool ImageRowReader::readRows(uint8_t* out, uint32_t count, std::string* error) {
    if (_failed || !out || count > _d->height - _next) {
        _failed = true;
        setRasterError(error, "no such rows");
        return false;
    }
    if (!_d->rows(out, count, error)) {
        _failed = true;
        return false;
    }
    _next += count;
    return true;
}

}  // namespace platform
