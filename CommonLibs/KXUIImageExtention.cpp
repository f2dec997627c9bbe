/*
 * Cuts, scales, rotates, mirrors and blurs bitmaps, saves images and captures the window. The
 * UIImage functions turn lengths given in points into pixels with the image's scale, call the
 * matching function in KXRasterImageOps and wrap the result with wrapImage, which passes null on
 * as null. Rounding, scaling and rotating go through paintedOnto, which converts straight-alpha
 * pixels to a premultiplied cairo surface, lets a callback draw and converts back; cut, reflected
 * and boxBlur work on the bytes directly. The pictures folder is the one setting kept between
 * calls.
 */
#include "KXUIImageExtention.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "KXUtility/NSError.h"
#include "KXUtility/UIImage.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "platform/ImageIO.h"
#include "platform/RasterImage.h"
#include "render/ccQuadBatch.h"

namespace {

using platform::RasterImage;

// A cairo surface (premultiplied, native-endian ARGB) holding the image's pixels.
cairo_surface_t* surfaceOfImage(const RasterImage& img) {
    const int w = int(img.width()), h = int(img.height());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A failed surface is handed back as it is; paintedOnto tests it with usable and destroys it
    // either way.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const std::vector<uint8_t>& src = img.pixels();
    // Without alpha the fourth byte carries no meaning, so it is read as 255.
    const bool opaque = !img.hasAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = src.data() + (std::size_t(y) * w + x) * 4;
            const uint32_t a = opaque ? 255 : p[3];
            // Cairo wants colours multiplied by alpha. Adding 127 rounds to nearest: 200 at alpha
            // 128 gives (25600 + 127) / 255 = 100.
            const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            const uint32_t px = (a << 24) | (r << 16) | (g << 8) | b;
            // Rows are placed by the stride, which may exceed w * 4, and the pixel is copied as
            // one native 32-bit value because the format is defined that way.
            std::memcpy(dst + y * stride + x * 4, &px, 4);
        }
    // Cairo must be told that the pixels were changed directly, or it may go on using cached
    // content.
    cairo_surface_mark_dirty(s);
    return s;
}

// The surface's pixels as a straight-alpha RGBA image.
std::unique_ptr<RasterImage> imageOfSurface(cairo_surface_t* s) {
    // Finishes pending drawing, so the memory holds the final pixels before it is read.
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (w <= 0 || h <= 0) return nullptr;
    const unsigned char* src = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t px;
            std::memcpy(&px, src + y * stride + x * 4, 4);
            const uint32_t a = px >> 24;
            uint8_t* d = rgba.data() + (std::size_t(y) * w + x) * 4;
            // Undoes the multiplication, rounded: 100 at alpha 128 gives (25500 + 64) / 128 = 199,
            // so the 200 that went in comes back one lower. Alpha 0 has no colour to recover and
            // would divide by zero, so it gives 0.
            auto un = [a](uint32_t c) { return uint8_t(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
            d[0] = un((px >> 16) & 0xff);
            d[1] = un((px >> 8) & 0xff);
            d[2] = un(px & 0xff);
            d[3] = uint8_t(a);
        }
    return RasterImage::fromRGBA(uint32_t(w), uint32_t(h), std::move(rgba));
}

bool usable(cairo_surface_t* s) { return s && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }

// A new image surface of the size, or nullptr (a size beyond the decode limits is refused before allocating).
cairo_surface_t* newSurface(int w, int h) {
    if (w <= 0 || h <= 0 || !platform::decodeSizeAllowed(uint64_t(w), uint64_t(h))) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through an error surface, not through null, and that object must be
    // destroyed too.
    if (!usable(s)) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// The source painted onto a new w × h surface by `paint` (given the context and the source surface), as an
// image; nullptr when a surface cannot be made.
std::unique_ptr<RasterImage> paintedOnto(const RasterImage& src, int w, int h,
                                         const std::function<void(cairo_t*, cairo_surface_t*)>& paint) {
    // Both surfaces are owned here: the callback only borrows them, and they are destroyed on the
    // failing paths as well. A new surface starts fully transparent, so whatever paint leaves
    // untouched stays clear.
    cairo_surface_t* in = surfaceOfImage(src);
    cairo_surface_t* out = newSurface(w, h);
    std::unique_ptr<RasterImage> result;
    if (usable(in) && out) {
        cairo_t* cr = cairo_create(out);
        paint(cr, in);
        cairo_destroy(cr);
        result = imageOfSurface(out);
    }
    cairo_surface_destroy(in);
    if (out) cairo_surface_destroy(out);
    return result;
}

UIImage* wrapImage(std::unique_ptr<RasterImage> img, float scale) {
    return img ? UIImage::imageWithRasterImage(std::move(img), scale) : nullptr;
}

// Function-local, so the string exists from its first use on; setPicturesFolder writes it and the
// album save reads it.
std::string& picturesFolderSlot() {
    static std::string folder;
    return folder;
}

}  // namespace

// ---- Pixels ----------------------------------------------------------------------------------------------------

namespace KXRasterImageOps {

std::unique_ptr<Image> rounded(const Image& src, float r) {
    const int W = int(src.width()), H = int(src.height());
    return paintedOnto(src, W, H, [&](cairo_t* cr, cairo_surface_t* in) {
        const double pi = 3.141592653589793;
        // Each cairo_arc joins its start to the current point with a straight line, so four corner
        // arcs, run clockwise from the top edge, give the whole outline. The clip must come before
        // the paint, since it limits only later drawing.
        cairo_move_to(cr, r, 0);
        cairo_arc(cr, W - r, r, r, 3 * pi / 2, 2 * pi);
        cairo_arc(cr, W - r, H - r, r, 0, pi / 2);
        cairo_arc(cr, r, H - r, r, pi / 2, pi);
        cairo_arc(cr, r, r, r, pi, 3 * pi / 2);
        cairo_close_path(cr);
        cairo_clip(cr);
        cairo_set_source_surface(cr, in, 0, 0);
        cairo_paint(cr);
    });
}

std::unique_ptr<Image> reflected(const Image& src, int R) {
    const int W = int(src.width()), H = int(src.height());
    if (R <= 0 || W <= 0 || !platform::decodeSizeAllowed(uint64_t(W), uint64_t(R))) return nullptr;
    // One column is enough because the fade is the same across the whole row. For R = 3 the mask's
    // rows are 204, 128 and 51 from top to bottom, so the mirror starts mostly opaque and thins
    // out downwards.
    std::unique_ptr<Image> mask = createGradientMaskImage(1, float(R));
    if (!mask) return nullptr;
    std::vector<uint8_t> rgba(std::size_t(W) * R * 4, 0);
    const bool opaque = !src.hasAlpha();
    // When R exceeds H, the rows past the image's height keep their zero fill and stay
    // transparent.
    for (int i = 0; i < R && i < H; ++i) {
        // Upside down: the image's bottom row along the top edge.
        const uint8_t* row = src.pixels().data() + std::size_t(H - 1 - i) * W * 4;
        const uint32_t grey = mask->pixels()[std::size_t(i) * 4];
        uint8_t* d = rgba.data() + std::size_t(i) * W * 4;
        for (int x = 0; x < W; ++x) {
            std::memcpy(d + x * 4, row + x * 4, 3);
            const uint32_t a = opaque ? 255 : row[x * 4 + 3];
            // The fade multiplies the image's own alpha: 128 under grey 204 gives (26112 + 127) /
            // 255 = 102.
            d[x * 4 + 3] = uint8_t((a * grey + 127) / 255);
        }
    }
    return Image::fromRGBA(uint32_t(W), uint32_t(R), std::move(rgba));
}

std::unique_ptr<Image> scaled(const Image& src, float f) {
    if (!(f > 0) || !std::isfinite(f)) return nullptr;
    const double w = std::floor(double(f) * src.width()), h = std::floor(double(f) * src.height());
    if (w < 1 || h < 1 || w > platform::kMaxDecodeSide || h > platform::kMaxDecodeSide) return nullptr;
    return paintedOnto(src, int(w), int(h), [&](cairo_t* cr, cairo_surface_t* in) {
        // The exact factor is used although the size was rounded down: 5 pixels at 0.5 give 2,
        // showing source columns 0 to 3, and the remaining half pixel is cut off. The scale must
        // precede cairo_set_source_surface, which ties the pattern to the matrix in force.
        cairo_scale(cr, f, f);
        cairo_set_source_surface(cr, in, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    });
}

std::unique_ptr<Image> cut(const Image& src, const CGRect& r) {
    if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) ||
        !std::isfinite(r.size.height))
        return nullptr;
    // The integral rectangle around r, clipped to the image.
    const double x0 = std::max(0.0, std::floor(double(r.origin.x))), y0 = std::max(0.0, std::floor(double(r.origin.y)));
    // Rounding outwards keeps partly covered pixels: x = 1.5 with width 2 runs from 1 to ceil(3.5)
    // = 4, three columns. A rectangle wholly outside the image fails the test below and gives
    // null.
    const double x1 = std::min(double(src.width()), std::ceil(double(r.origin.x) + r.size.width));
    const double y1 = std::min(double(src.height()), std::ceil(double(r.origin.y) + r.size.height));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    const int w = int(x1 - x0), h = int(y1 - y0), W = int(src.width());
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + std::size_t(y) * w * 4,
                    src.pixels().data() + (std::size_t(y0 + y) * W + std::size_t(x0)) * 4, std::size_t(w) * 4);
    return Image::fromRGBA(uint32_t(w), uint32_t(h), std::move(rgba), src.alphaInfo());
}

CGSize rotatedBox(float w, float h, double radians) {
    const float t = float(radians);
    return CGSizeMake(std::fabs(w * std::cos(t)) + std::fabs(h * std::sin(t)),
                      std::fabs(w * std::sin(t)) + std::fabs(h * std::cos(t)));
}

std::unique_ptr<Image> rotated(const Image& src, double radians) {
    if (!std::isfinite(radians)) return nullptr;
    const float w = float(src.width()), h = float(src.height());
    const CGSize box = rotatedBox(w, h, radians);
    // Rounding to nearest absorbs float noise: 100 × 50 turned by 90 degrees gives a box a hair
    // off 50 × 100, and rounding up could add an empty row or column.
    const int W = int(std::lround(box.width)), H = int(std::lround(box.height));
    return paintedOnto(src, W, H, [&](cairo_t* cr, cairo_surface_t* in) {
        // Works on the picture from the last step back: it is placed with its centre at the
        // origin, turned there, then moved to the middle of the box.
        cairo_translate(cr, box.width / 2, box.height / 2);
        cairo_rotate(cr, float(radians));
        cairo_set_source_surface(cr, in, -w / 2, -h / 2);
        cairo_paint(cr);
    });
}

std::unique_ptr<Image> boxBlur(const Image& src, int32_t r) {
    if (r < 1) return nullptr;
    const int W = int(src.width()), H = int(src.height());
    // The source as premultiplied bytes (red, green, blue, alpha); the output starts as a copy.
    std::vector<uint8_t> in(std::size_t(W) * H * 4);
    const bool opaque = !src.hasAlpha();
    // Averaging premultiplied colours keeps a fully transparent pixel from spreading its hidden
    // colour to its neighbours.
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const uint8_t* p = src.pixels().data() + i;
        const uint32_t a = opaque ? 255 : p[3];
        for (int c = 0; c < 3; ++c) in[i + c] = uint8_t((p[c] * a + 127) / 255);
        in[i + 3] = uint8_t(a);
    }
    // Sums are read from in while results go to out, so pixels already blurred do not feed into
    // later ones.
    std::vector<uint8_t> out = in;
    const int64_t rr = std::min<int64_t>(r, std::max(W, H));  // a larger window holds no more pixels
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int ya = int(std::max<int64_t>(0, y - rr)), yb = int(std::min<int64_t>(H - 1, y + rr));
            const int xa = int(std::max<int64_t>(0, x - rr)), xb = int(std::min<int64_t>(W - 1, x + rr));
            uint64_t sum[3] = {0, 0, 0};
            for (int j = ya; j <= yb; ++j)
                for (int i = xa; i <= xb; ++i) {
                    const uint8_t* p = in.data() + (std::size_t(j) * W + i) * 4;
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                }
            // The clipped window makes the count vary: in a 3 × 3 image with r = 1, a corner
            // averages 4 pixels and the centre 9.
            const uint64_t n = uint64_t(yb - ya + 1) * uint64_t(xb - xa + 1);
            uint8_t* d = out.data() + (std::size_t(y) * W + x) * 4;
            for (int c = 0; c < 3; ++c) d[c] = uint8_t(sum[c] / n);
        }
    // The fourth byte is carried and is no alpha: the result is opaque.
    return Image::fromRGBA(uint32_t(W), uint32_t(H), std::move(out), platform::ImageAlphaInfo::NoneSkipLast);
}

}  // namespace KXRasterImageOps

std::unique_ptr<platform::RasterImage> createGradientMaskImage(float width, float height) {
    if (!(width >= 1) || !(height >= 1) || width > platform::kMaxDecodeSide || height > platform::kMaxDecodeSide)
        return nullptr;
    const int a = int(width), b = int(height);
    std::vector<uint8_t> rgba(std::size_t(a) * b * 4, 255);
    const double len2 = double(a) * a + double(b) * b;
    for (int y = 0; y < b; ++y)
        for (int x = 0; x < a; ++x) {
            // Gradient coordinates grow upwards from the bottom-left corner: black there, white at (a, b).
            const double gx = x + 0.5, gy = b - y - 0.5;
            // Projects the pixel's centre onto the diagonal, 0 at the bottom-left corner and 1 at
            // the top-right. For 1 × 3 the top row gives (0.5 + 2.5 * 3) / 10 = 0.8, grey 204.
            const double t = std::clamp((gx * a + gy * b) / len2, 0.0, 1.0);
            const uint8_t grey = uint8_t(std::lround(t * 255));
            uint8_t* d = rgba.data() + (std::size_t(y) * a + x) * 4;
            d[0] = d[1] = d[2] = grey;
        }
    return platform::RasterImage::fromRGBA(uint32_t(a), uint32_t(b), std::move(rgba), platform::ImageAlphaInfo::None,
                                           platform::ImageColorSpace::Gray);
}

// ---- UIImage ---------------------------------------------------------------------------------------------------

namespace UIImage_KXUIImageExtention {

UIImage* roundedRectImageWithRadius(const UIImage* image, float radius) {
    if (!image || !image->image()) return nullptr;
    return wrapImage(KXRasterImageOps::rounded(*image->image(), radius * image->scale()), image->scale());
}

UIImage* reflectedImageRepresentationWithHeight(const UIImage* image, float height) {
    if (!image || !image->image() || !std::isfinite(height)) return nullptr;
    const double R = double(height) * image->scale();
    // Checked before the cast, since converting an out-of-range double to int is undefined. A
    // height below one pixel gives null.
    if (R < 1 || R > platform::kMaxDecodeSide) return nullptr;
    return wrapImage(KXRasterImageOps::reflected(*image->image(), int(R)), image->scale());
}

UIImage* scale(const UIImage* image, float factor) {
    if (!image || !image->image()) return nullptr;
    return wrapImage(KXRasterImageOps::scaled(*image->image(), factor), image->scale());
}

UIImage* cutWithFrame(const UIImage* image, const CGRect& frame) {
    if (!image || !image->image()) return nullptr;
    const float s = image->scale();
    return wrapImage(KXRasterImageOps::cut(*image->image(), CGRectMake(frame.origin.x * s, frame.origin.y * s,
                                                                       frame.size.width * s, frame.size.height * s)),
                     s);
}

UIImage* imageRotatedByDegrees(const UIImage* image, float degrees) {
    if (!image || !image->image()) return nullptr;
    const double theta = double(degrees) * 3.141592653589793 / 180;
    const platform::RasterImage* src = image->image();
    // Drawn at scale 1 in points: a scale-2 bitmap is first brought to its size in points.
    std::unique_ptr<platform::RasterImage> points;
    if (image->scale() != 1) {
        points = KXRasterImageOps::scaled(*src, 1 / image->scale());
        if (!points) return nullptr;
        src = points.get();
    }
    // The pixels now stand for points, so the result has scale 1 whatever the source had.
    return wrapImage(KXRasterImageOps::rotated(*src, theta), 1);
}

UIImage* imageRotatedByRadians(const UIImage* image, float radians) {
    return imageRotatedByDegrees(image, float(double(radians) * 180 / 3.141592653589793));
}

void setPicturesFolder(const std::string& folder) { picturesFolderSlot() = folder; }

void saveToPhotosAlbumWithCompletionHandler(const UIImage* image, std::function<void(NSError*)> handler) {
    namespace fs = std::filesystem;
    // Each exit goes through this, so a handler that is set runs exactly once, before the function
    // returns. A null failure text means success.
    auto finish = [&handler](const char* failure) {
        if (handler) handler(failure ? NSError::errorWithDomain("KXUIImageExtention", 1, failure) : nullptr);
    };
    if (!image || !image->image()) return finish("no image");
    std::string folder = picturesFolderSlot();
    if (folder.empty()) {
        const char* xdg = std::getenv("XDG_PICTURES_DIR");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg) folder = xdg;
        else if (home && *home) folder = std::string(home) + "/Pictures";
    }
    if (folder.empty()) return finish("no pictures folder");
    std::error_code ec;
    // The error is not read here: the directory test below decides, and it also accepts a folder
    // that already exists.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return finish("the pictures folder cannot be made");
    // The first free name, so an earlier picture is never replaced.
    std::string path;
    for (int n = 1; n < 100000 && path.empty(); ++n) {
        const std::string candidate = folder + "/Obel picture " + std::to_string(n) + ".png";
        // symlink_status looks at the link itself, so a dangling link counts as taken and is not
        // written through.
        if (!fs::exists(fs::symlink_status(candidate, ec))) path = candidate;
    }
    if (path.empty()) return finish("no free file name");
    const platform::RasterImage* img = image->image();
    if (!platform::RasterImage::writePNG(path, img->width(), img->height(), img->pixels().data()))
        return finish("the picture could not be written");
    finish(nullptr);
}

UIImage* imageFormCurrentWindow() {
    CCGLView* view = CCDirector::sharedDirector()->openGLView();
    if (!view) return nullptr;
    // Sprites batched so far in this frame are drawn before the framebuffer is read.
    ccQuadBatchFlush();
    platform::Image shot = view->readPixels();
    if (shot.empty()) return nullptr;
    // The framebuffer's pixels per point: 2 on a retina profile's full-size view.
    const CGSize points = CCDirector::sharedDirector()->winSize();
    // A view at least twice as wide in pixels as the window is in points counts as retina: 640
    // pixels for 320 points give 2, 480 give 1.
    const float k = points.width > 0 && float(shot.width) >= 2 * points.width ? 2 : 1;
    auto img = platform::RasterImage::fromRGBA(uint32_t(shot.width), uint32_t(shot.height), std::move(shot.rgba));
    // The application frame is the whole screen here: the desktop shows no status bar.
    return wrapImage(std::move(img), k);
}

}  // namespace UIImage_KXUIImageExtention

namespace UIImage_KXImageExtention {

UIImage* gaussImageByRadius(UIImage* image, int32_t radius) {
    // There is nothing to blur here, so the argument itself comes back, not a copy. A real blur
    // returns a new image of scale 1.
    if (!image || radius < 1) return image;
    if (!image->image()) return image;
    return wrapImage(KXRasterImageOps::boxBlur(*image->image(), radius), 1);
}

}  // namespace UIImage_KXImageExtention
