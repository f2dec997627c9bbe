// Feeds arbitrary bytes to the TGA reader. A loaded image must hold exactly width × height pixels of its
// depth (read back in full here, so a short buffer shows under the sanitizers).
#include <cstddef>
#include <cstdint>

#include "tilemaps/TGAlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sImageTGA* tga = ccLoadTGAFromMemory(data, size);
    if (tga && tga->loadStatus == TGA_OK) {
        const size_t n = static_cast<size_t>(tga->pixelWidth) * tga->pixelHeight * (tga->bitsPerPixel / 8u);
        unsigned sum = 0;
        for (size_t i = 0; i < n; ++i) sum += tga->pixels[i];
        (void)sum;
        tgaFlipImage(tga);
    }
    ccReleaseTGA(tga);
    return 0;
}
