// A decoded picture from the bundle, as the phone's image class gives it by name.
//
//   UIImage* icon = UIImage::imageNamed("Icon.png");   // "Icon@2x.png" first on a retina profile; nil when missing
//   icon->image()->width();
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "support/NSObject.h"

namespace platform {
class RasterImage;
}

class UIImage : public NSObject {
public:
    // A plain file name in the bundle's resource folder (a name holding "/" or a NUL, or "." and "..", is
    // refused); without an extension ".png" is meant. Nil when no such picture decodes.
    static UIImage* imageNamed(std::string_view name);
    // A picture already decoded (a downloaded one); nil for a null image.
    static UIImage* imageWithRasterImage(std::unique_ptr<platform::RasterImage> image, float scale = 1.0f);

    ~UIImage() override;
    const platform::RasterImage* image() const { return _image.get(); }
    // 2 for an "@2x" file, else 1.
    float scale() const { return _scale; }

    static constexpr std::size_t kMaxFileSize = 32u << 20;

private:
    bool initWithFile(const std::string& path, float scale);

    std::unique_ptr<platform::RasterImage> _image;
    float _scale = 1.0f;
};
