// Decoded raster images: PNG (libpng) and JPEG (libjpeg) into 8-bit RGBA, with the facts the texture
// code chooses a pixel format by (alpha information and colour space).
//
// Usage:
//   std::string err;
//   auto img = platform::RasterImage::fromFile("ball.png", &err);   // nullptr on failure, `err` says why
//   img->width(); img->alphaInfo(); img->pixels();             // straight (not premultiplied) RGBA, top row first
//
// Outside data is untrusted: empty, truncated or corrupt input and images beyond the hard limits
// (kMaxDecodeSide per side, kMaxDecodePixels in all) are refused before any pixel buffer is made. A cheap
// file may not ask for an expensive decode: a PNG whose compressed data could not hold the pixels it
// declares is refused before decoding, and so is a JPEG with more than kMaxJpegScans scans (counted from
// its markers, so the decoder never starts on it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t kMaxDecodeSide = 16384;
// The largest texture the game's devices take is 4096 × 4096; 64 MiB of RGBA.
constexpr uint64_t kMaxDecodePixels = 4096ull * 4096;
// Usual progressive files have about ten scans; each scan costs a pass over the whole image.
constexpr int kMaxJpegScans = 100;
// A compressed image file larger than this is not one of ours.
constexpr std::size_t kMaxImageFileBytes = 64u << 20;

// How the image stores alpha, named as the phone platform names it. Decoded files answer `Last` when
// they carry an alpha channel (PNG alpha or transparency chunk) and `None` otherwise.
enum class ImageAlphaInfo {
    None,
    PremultipliedLast,
    PremultipliedFirst,
    Last,
    First,
    NoneSkipLast,
    NoneSkipFirst,
    Only,
};

// Whether pixels of that kind carry an alpha channel that counts (the skipped ones do not).
bool alphaInfoHasAlpha(ImageAlphaInfo alpha);

// RGB for colour files, Gray for grey files, None for alpha-only masks (made with `alphaMask`).
enum class ImageColorSpace { None, Gray, RGB };

enum class ImageFileType { Unknown, PNG, JPEG };

class RasterImage {
public:
    // A new image of the given size with its pixels (RGBA, straight alpha, top row first, width × 4 bytes a
    // row). Answers nullptr when the size is zero, beyond the limits, or the pixel count does not match.
    static std::unique_ptr<RasterImage> fromRGBA(uint32_t width, uint32_t height, std::vector<uint8_t> rgba,
                                           ImageAlphaInfo alpha = ImageAlphaInfo::Last,
                                           ImageColorSpace space = ImageColorSpace::RGB);
    // An alpha-only mask (no colour space): one coverage byte a pixel.
    static std::unique_ptr<RasterImage> alphaMask(uint32_t width, uint32_t height, const std::vector<uint8_t>& coverage);

    static std::unique_ptr<RasterImage> fromBytes(const uint8_t* data, size_t size, std::string* error = nullptr);
    // Only a regular file of at most kMaxImageFileBytes is read.
    static std::unique_ptr<RasterImage> fromFile(const std::string& path, std::string* error = nullptr);

    static ImageFileType sniff(const uint8_t* data, size_t size);

    // How the rows of a PNG are filtered before compression: chosen row by row (libpng's way, best for
    // photographs), or not at all (flat drawn art: smaller files that decode in about half the work).
    enum class PngRows { Adaptive, Unfiltered };
    // Encodes 8-bit RGBA (top row first) as PNG, into memory or a file. Answer false on any failure.
    static bool encodePNG(uint32_t width, uint32_t height, const uint8_t* rgba, std::vector<uint8_t>& out,
                          PngRows rows = PngRows::Adaptive);
    // The file is written through platform::writeOutputFile (SafeFile.h).
    static bool writePNG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba);
    // Encodes the RGB of 8-bit RGBA pixels (top row first) as a baseline JPEG of quality 0 … 100.
    static bool encodeJPEG(uint32_t width, uint32_t height, const uint8_t* rgba, int quality, std::vector<uint8_t>& out);

    uint32_t width() const { return _width; }
    uint32_t height() const { return _height; }
    ImageAlphaInfo alphaInfo() const { return _alpha; }
    ImageColorSpace colorSpace() const { return _space; }
    bool hasAlpha() const;
    bool hasColorSpace() const { return _space != ImageColorSpace::None; }
    // RGBA bytes, straight alpha; an alpha-only mask holds (0, 0, 0, coverage).
    const std::vector<uint8_t>& pixels() const { return _rgba; }
    // The same bytes for an owner that uses the image up (a texture converting them where they are).
    std::vector<uint8_t>& pixelsForUpdate() { return _rgba; }

private:
    RasterImage() = default;
    uint32_t _width = 0, _height = 0;
    ImageAlphaInfo _alpha = ImageAlphaInfo::None;
    ImageColorSpace _space = ImageColorSpace::RGB;
    std::vector<uint8_t> _rgba;
};

// A picture decoded a band of rows at a time, for an owner that copies each band away (a texture uploading
// it), so the whole image is never held at once. The same checks, conversions and pixels as `fromBytes`.
// PNGs are read this way when they are not interlaced (the passes of an interlaced one each write into
// every row); JPEGs when their data comes in one scan (a progressive file, or one whose colours come in
// scans of their own, is held whole by the decoder before its first row anyway).
//
//   auto rows = platform::ImageRowReader::open(bytes, size);  // nullptr: not such a picture, or refused
//   std::vector<uint8_t> band(32 * rows->width() * 4);
//   rows->readRows(band.data(), 32);                          // false: corrupt or truncated data
class ImageRowReader {
public:
    // A reader of PNG or JPEG bytes, as `openPNG` or `openJPEG` opens them; nullptr (with `error` set) when
    // the bytes are neither or the reader of their kind refuses them.
    static std::unique_ptr<ImageRowReader> open(const uint8_t* data, size_t size, std::string* error = nullptr);
    // Reads a PNG's header. Answers nullptr (with `error` set) when the bytes are no PNG, are refused by the
    // limits or the size check, or the file is interlaced.
    static std::unique_ptr<ImageRowReader> openPNG(const uint8_t* data, size_t size, std::string* error = nullptr);
    // Reads a JPEG's header. Answers nullptr (with `error` set) when the bytes are no JPEG, are refused as the
    // whole decode refuses them (limits, too many scans, a broken header), or come in more than one scan.
    static std::unique_ptr<ImageRowReader> openJPEG(const uint8_t* data, size_t size, std::string* error = nullptr);
    ~ImageRowReader();
    ImageRowReader(const ImageRowReader&) = delete;
    ImageRowReader& operator=(const ImageRowReader&) = delete;

    uint32_t width() const;
    uint32_t height() const;
    // As `fromBytes` answers them: Last or None, RGB or Gray.
    ImageAlphaInfo alphaInfo() const;
    ImageColorSpace colorSpace() const;
    uint32_t rowsRead() const { return _next; }
    // The next `count` rows, RGBA with straight alpha, into `out` (count × width × 4 bytes). False, and no
    // more rows after it, on corrupt or truncated data or when fewer than `count` rows are left.
    bool readRows(uint8_t* out, uint32_t count, std::string* error = nullptr);

private:
    // The decoder of the file's kind, started on its header; it holds the picture's facts.
    struct Decoder;
    struct PngDecoder;
    struct JpegDecoder;
    template <class D>
    static std::unique_ptr<ImageRowReader> openWith(ImageFileType kind, const char* refusal, const uint8_t* data,
                                                    size_t size, std::string* error);
    explicit ImageRowReader(std::unique_ptr<Decoder> decoder);
    std::unique_ptr<Decoder> _d;
    uint32_t _next = 0;
    bool _failed = false;
};

// Checks a size against the limits before anything is allocated.
bool decodeSizeAllowed(uint64_t width, uint64_t height);

// The JPEG scans the decoder has begun to decode since the process started, all threads together: a test
// reads it before and after a decode to see how often the decoder went over a file.
uint64_t jpegScansDecoded();

}  // namespace platform
