/*
 * Turns images into PNG bytes and back through libpng's simplified API, and judges pictures
 * against golden files kept on disk. Writing encodes the whole picture in memory before the output
 * writer touches the target. Reading loads a size-limited file, lets libpng parse the header, and
 * ends in finishRead, which checks the dimensions before it allocates pixels. matchesGolden joins
 * both directions with compareImages. Failures answer false and leave their text in an optional
 * error string.
 */
#include "platform/ImageIO.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/FileRead.h"
#include "platform/RasterImage.h"
#include "platform/SafeFile.h"

namespace platform {

namespace {
void setImageError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Expects a png_image whose header has been read, so the dimensions are known but no pixel is
// decoded. `out` is assigned only after a full decode, so a failed read leaves the caller's
// picture as it was.
bool finishRead(png_image& img, Image& out, std::string* error) {
    // The side limit alone is not enough: 16384 x 16384 pixels at 4 bytes each would still ask for
    // 1 GiB, so the pixel total is checked too.
    if (img.width > static_cast<png_uint_32>(kMaxImageSide) || img.height > static_cast<png_uint_32>(kMaxImageSide) ||
        !decodeSizeAllowed(img.width, img.height)) {
        png_image_free(&img);
        setImageError(error, "PNG size out of range: " + std::to_string(img.width) + "x" + std::to_string(img.height));
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from the format: a 3x2
    // picture needs 24 bytes here. It also makes libpng convert every source kind to RGBA.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means tightly packed rows. No background colour is needed because the
    // output keeps its alpha channel.
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        setImageError(error, std::string("PNG decode: ") + img.message);
        png_image_free(&img);
        return false;
    }
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba = std::move(pixels);
    return true;
}
}  // namespace

bool encodePNG(const Image& image, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    // libpng gets a bare pointer and cannot know the vector's length, so a 10x10 picture must
    // bring at least 400 bytes. Extra bytes are ignored.
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        setImageError(error, "no pixels to write");
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    // First the size, then the bytes (libpng's two-call form).
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&img, nullptr, &size, 0, image.rgba.data(), 0, nullptr) && size > 0) {
        out.resize(size);
        // `size` goes in as the room available and comes back as the bytes written, hence the
        // second resize.
        if (png_image_write_to_memory(&img, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
            out.resize(size);
            return true;
        }
    }
    setImageError(error, std::string("PNG encode: ") + img.message);
    png_image_free(&img);
    out.clear();
    return false;
}

bool writePNG(const std::string& path, const Image& image, std::string* error) {
    // Encoded in memory and written through the output writer, never by libpng's own file writer, which
    // truncates the target first and removes it when a write fails.
    std::vector<uint8_t> bytes;
    if (!encodePNG(image, bytes, error)) return false;
    return writeOutputFile(path, bytes.data(), bytes.size(), error);
}

bool readPNG(const std::string& path, Image& out, std::string* error) {
    std::vector<uint8_t> bytes;
    const FileRead r = readFile(path, kMaxImageFileBytes, bytes);
    if (r != FileRead::Ok) {
        setImageError(error, std::string("PNG read ") + path + ": " + describe(r));
        return false;
    }
    // The file limit bounds only the compressed bytes; a small PNG can unpack to a huge picture,
    // which finishRead checks for.
    return readPNGFromMemory(bytes.data(), bytes.size(), out, error);
}

bool readPNGFromMemory(const void* data, size_t size, Image& out, std::string* error) {
    if (!data || size == 0) {
        setImageError(error, "PNG read: no data");
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    // libpng wants the structure zeroed and the version set before the first call.
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        setImageError(error, std::string("PNG read: ") + img.message);
        png_image_free(&img);
        return false;
    }
    return finishRead(img, out, error);
}

std::string ImageDiff::describe() const {
    if (!sameSize) return "sizes differ";
    if (differingPixels == 0) return "images match";
    return std::to_string(differingPixels) + " pixels differ, max channel delta " + std::to_string(maxChannelDelta) +
           ", first at (" + std::to_string(firstX) + "," + std::to_string(firstY) + ")";
}

// A pixel differs when its worst channel is beyond the tolerance: with 2, 100 against 102 passes
// and 100 against 103 counts. maxChannelDelta also covers pixels within the tolerance, so it can
// be above 0 for images that match.
ImageDiff compareImages(const Image& actual, const Image& expected, int tolerance) {
    ImageDiff d;
    d.sameSize = actual.width == expected.width && actual.height == expected.height &&
                 actual.rgba.size() == expected.rgba.size();
    if (!d.sameSize) return d;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint8_t* a = actual.pixel(x, y);
            const uint8_t* e = expected.pixel(x, y);
            int worst = 0;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a[c]) - int(e[c])));
            d.maxChannelDelta = std::max(d.maxChannelDelta, worst);
            if (worst > tolerance) {
                if (d.differingPixels == 0) {
                    d.firstX = x;
                    d.firstY = y;
                }
                ++d.differingPixels;
            }
        }
    }
    return d;
}

// A 10x7 picture with divisor 3 gives 3x2; column 9 and row 6 are not read. A divisor below 1
// gives an empty image, as does one larger than a side.
Image boxThumbnail(const Image& full, int divisor) {
    Image small;
    if (divisor < 1 || full.empty()) return small;
    small.width = full.width / divisor;
    small.height = full.height / divisor;
    small.rgba.resize(static_cast<std::size_t>(small.width) * small.height * 4);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < divisor; ++dy)
                    for (int dx = 0; dx < divisor; ++dx) sum += full.pixel(x * divisor + dx, y * divisor + dy)[c];
                // Integer division rounds down: a 2x2 box of 10, 11, 11, 11 sums to 43 and gives
                // 10.
                small.rgba[(static_cast<std::size_t>(y) * small.width + x) * 4 + c] =
                    static_cast<uint8_t>(sum / (divisor * divisor));
            }
    return small;
}

bool matchesGolden(const Image& actual, const std::string& goldenPath, int tolerance, std::string* message) {
    namespace fs = std::filesystem;
    if (!fs::exists(goldenPath)) {
        const char* update = std::getenv("OBEL_UPDATE_GOLDEN");
        if (update && std::strcmp(update, "1") == 0) {
            const bool ok = writePNG(goldenPath, actual, message);
            // Replaces the message only on success, so a failed write keeps the writer's own
            // reason.
            if (ok) setImageError(message, "golden written: " + goldenPath);
            return ok;
        }
        setImageError(message, "golden image missing: " + goldenPath + " (run with OBEL_UPDATE_GOLDEN=1 to create it)");
        return false;
    }
    Image expected;
    // An existing golden that cannot be read fails with the reader's message and is not rewritten,
    // even when the update variable is set.
    if (!readPNG(goldenPath, expected, message)) return false;
    const ImageDiff d = compareImages(actual, expected, tolerance);
    if (d.matches()) return true;
    // "menu.png" becomes "menu.actual.png" in the working folder, away from the golden itself.
    fs::path actualPath = fs::current_path() / fs::path(goldenPath).filename().replace_extension(".actual.png");
    writePNG(actualPath.string(), actual);
    setImageError(message, d.describe() + "; actual image written to " + actualPath.string());
    return false;
}

}  // namespace platform
