// The screenshot and golden-image PNG reader on arbitrary bytes: failure is an answer, never a crash or a
// huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ImageIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Image img;
    if (platform::readPNGFromMemory(data, size, img)) {
        if (img.width <= 0 || img.height <= 0 || img.width > platform::kMaxImageSide || img.height > platform::kMaxImageSide)
            std::abort();
        if (img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) std::abort();
    }
    return 0;
}
