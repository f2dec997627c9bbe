// PVR parsers on arbitrary bytes (no GL): every level must lie inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/CCTexturePVR.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes so that the sanitizer sees any read beyond the end.
    std::vector<unsigned char> bytes(data, data + size);
    CCTextureDeviceCaps caps;
    caps.supportsPVRTC = size > 0 && (data[0] & 1);
    caps.supportsBGRA8888 = size > 0 && (data[0] & 2);
    caps.supportsNPOT = !(size > 0 && (data[0] & 4));
    for (int version = 2; version <= 3; ++version) {
        auto* pvr = new CCTexturePVR();
        const bool ok = version == 2 ? pvr->unpackPVRv2Data(bytes.data(), static_cast<unsigned>(size), caps)
                                     : pvr->unpackPVRv3Data(bytes.data(), static_cast<unsigned>(size), caps);
        if (ok) {
            if (pvr->numberOfMipmaps() > CC_PVRMIPMAP_MAX) std::abort();
            unsigned sum = 0;
            for (unsigned i = 0; i < pvr->numberOfMipmaps(); ++i) {
                const CCPVRMipmap& m = pvr->mipmap(i);
                if (m.address < bytes.data() || m.address + m.len > bytes.data() + size) std::abort();
                for (unsigned k = 0; k < m.len; k += 97) sum += m.address[k];
            }
            (void)sum;
        }
        pvr->release();
    }
    return 0;
}
