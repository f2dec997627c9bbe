// Image operations on the library's images (UIImage: a bitmap and a scale, points to pixels), drawn with
// cairo. Each answers a new autoreleased image and leaves the source untouched; nil in gives nil out.
//
//   namespace X = UIImage_KXUIImageExtention;
//   UIImage* round = X::roundedRectImageWithRadius(icon, 10);       // corners cut at radius × scale pixels
//   UIImage* mirror = X::reflectedImageRepresentationWithHeight(icon, 30);
//   UIImage* soft = UIImage_KXImageExtention::gaussImageByRadius(icon, 2);
//
// The same operations on a bare platform::RasterImage are in namespace KXRasterImageOps (pixels only).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/ccTypes.h"

class NSError;
class UIImage;
namespace platform {
class RasterImage;
}

namespace KXRasterImageOps {
using Image = platform::RasterImage;
// Transparent outside a rounded rectangle of corner radius r pixels.
std::unique_ptr<Image> rounded(const Image& src, float r);
// R rows: the lowest R rows of the image mirrored (its bottom row on top), faded out from top to bottom.
std::unique_ptr<Image> reflected(const Image& src, int R);
// ⌊f·W⌋ × ⌊f·H⌋ pixels; nullptr when that is empty.
std::unique_ptr<Image> scaled(const Image& src, float f);
// The pixels inside the rectangle (clipped to the image); nullptr when nothing is left.
std::unique_ptr<Image> cut(const Image& src, const CGRect& pixels);
// Rotated by θ radians (clockwise on the screen) about its centre into the box around it, transparent
// outside the picture; the box's size (boxWidth, boxHeight) is rounded to whole pixels.
std::unique_ptr<Image> rotated(const Image& src, double radians);
CGSize rotatedBox(float w, float h, double radians);
// The box blur of radius r: each colour byte the integer mean of the (2r + 1)² window clipped at the
// edges; alpha carried from the source. r < 1: nullptr (the caller keeps the source).
std::unique_ptr<Image> boxBlur(const Image& src, int32_t r);
}  // namespace KXRasterImageOps

// A grey image of ⌊width⌋ × ⌊height⌋ pixels running from black at the bottom-left to white at the
// top-right (the reflection's fading mask; with width 1, black in the bottom row and white in the top).
std::unique_ptr<platform::RasterImage> createGradientMaskImage(float width, float height);

namespace UIImage_KXUIImageExtention {
UIImage* roundedRectImageWithRadius(const UIImage* image, float radius);
UIImage* reflectedImageRepresentationWithHeight(const UIImage* image, float height);
UIImage* scale(const UIImage* image, float factor);
UIImage* cutWithFrame(const UIImage* image, const CGRect& frame);
UIImage* imageRotatedByDegrees(const UIImage* image, float degrees);
UIImage* imageRotatedByRadians(const UIImage* image, float radians);
// Writes the image as a PNG into the user's pictures folder and then calls the handler once: with nil
// on success, else with an error of domain "KXUIImageExtention". The folder: setPicturesFolder's, else
// $XDG_PICTURES_DIR, else ~/Pictures (made when missing).
void saveToPhotosAlbumWithCompletionHandler(const UIImage* image, std::function<void(NSError*)> handler);
// The folder the album saves go to from now on (empty: the default).
void setPicturesFolder(const std::string& folder);
// The picture the GL view shows now, upright, at the content scale (2 on a retina profile), cut to the
// application frame. Drawing batched so far in this frame is flushed first. Nil without a GL view.
UIImage* imageFormCurrentWindow();
}  // namespace UIImage_KXUIImageExtention

namespace UIImage_KXImageExtention {
// The blurred copy, or the image itself when the radius is below 1.
UIImage* gaussImageByRadius(UIImage* image, int32_t radius);
}  // namespace UIImage_KXImageExtention
