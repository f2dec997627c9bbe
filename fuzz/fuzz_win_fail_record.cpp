// Feeds arbitrary bytes to the reader of the finished-level record's stored form (the street hand-over
// keeps it): fewer than 60 bytes are refused; otherwise writing the record again gives back the first 60
// bytes exactly, NaN angles and positions included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "play/WinFailLayerInfos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WinFailLayerInfos r;
    const bool ok = WinFailLayerInfos::readBytes(data, size, &r);
    if (ok != (size >= WinFailLayerInfos::kByteSize)) std::abort();
    if (!ok) return 0;
    uint8_t again[WinFailLayerInfos::kByteSize];
    r.writeBytes(again);
    if (std::memcmp(again, data, sizeof again) != 0) std::abort();
    return 0;
}
