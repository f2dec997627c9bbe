// PNG and JPEG decoders on arbitrary bytes: failure is an answer, never a crash or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/RasterImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto img = platform::RasterImage::fromBytes(data, size);
    if (img) {
        if (img->pixels().size() != static_cast<size_t>(img->width()) * img->height() * 4) std::abort();
        if (!platform::decodeSizeAllowed(img->width(), img->height())) std::abort();
    }
    return 0;
}
