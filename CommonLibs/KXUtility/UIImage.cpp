/*
 * Loads bundle pictures by name and wraps pictures that are already decoded. imageNamed builds
 * candidate paths and lets initWithFile read and decode each, taking the first that succeeds.
 */
#include "KXUtility/UIImage.h"

#include <vector>

#include "KXUtility/KXDevice.h"
#include "KXUtility/KXFileUtility.h"
#include "platform/RasterImage.h"
#include "platform/FileRead.h"

// Defined here because the unique_ptr member needs the complete RasterImage type to delete it, and
// the header only forward-declares that type.
UIImage::~UIImage() = default;

UIImage* UIImage::imageNamed(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return nullptr;
    std::string file(name);
    if (!KXFileUtility::extentionName(file)) file += ".png";
    const std::string folder = KXFileUtility::applicationResourcePath() + "/";
    // A missing or undecodable double-size file is not an error: control falls through to the
    // plain file at scale 1.
    if (KXDevice::isRetina()) {
        if (UIImage* hd = obelCreate<UIImage>([&](UIImage* i) {
                return i->initWithFile(folder + KXFileUtility::rdImageFileNameWihtName(file), 2.0f);
            }))
            return hd;
    }
    return obelCreate<UIImage>([&](UIImage* i) { return i->initWithFile(folder + file, 1.0f); });
}

UIImage* UIImage::imageWithRasterImage(std::unique_ptr<platform::RasterImage> image, float scale) {
    if (!image) return nullptr;
    return obelCreate<UIImage>([&](UIImage* i) {
        i->_image = std::move(image);
        i->_scale = scale;
        return true;
    });
}

bool UIImage::initWithFile(const std::string& path, float scale) {
    std::vector<uint8_t> bytes;
    if (platform::readFile(path, kMaxFileSize, bytes) != platform::FileRead::Ok) return false;
    _image = platform::RasterImage::fromBytes(bytes.data(), bytes.size());
    _scale = scale;
    // A failed decode fails the initialisation, which is what lets imageNamed go on to its next
    // candidate.
    return _image != nullptr;
}
