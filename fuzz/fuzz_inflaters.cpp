// Fuzzes the inflaters (zlib and gzip) and the AES decipher with arbitrary bytes: garbage, truncated
// streams and bombs must answer nil within the cap. The first byte picks the operation.
#include <cstdint>
#include <cstdlib>

#include "KXUtility/KXCrypto.h"
#include "KXUtility/NSData+KXCategories.h"
#include "support/NSData.h"
#include "support/NSObject.h"

namespace {
// Small, so that bombs reach it quickly and the fuzzer spends its time on the stream logic.
constexpr std::size_t kCap = 64u << 10;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    AutoreleasePool pool;
    NSData* in = NSData::dataWithBytes(data + 1, size - 1);
    NSData* out = nullptr;
    switch (data[0] % 4) {
        case 0: out = NSData_Zip::unzip(in, kCap); break;
        case 1: out = NSData_GZip::ungzip(in, kCap); break;
        case 2: {
            // What we pack, we unpack unchanged.
            NSData* back = NSData_GZip::ungzip(NSData_GZip::gzip(in));
            if (!back || !back->isEqualToData(in)) std::abort();
            back = NSData_Zip::unzip(NSData_Zip::zip(in));
            if (!back || !back->isEqualToData(in)) std::abort();
            break;
        }
        default: {
            static const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
            NSData* k = NSData::dataWithBytes(key, sizeof key);
            out = aesDecryptData(in, k);
            if (out && (in->length() % 16 != 0 || out->length() >= in->length())) std::abort();
            NSData* sealed = aesEncryptData(in, k);
            if (!sealed || !aesDecryptData(sealed, k)->isEqualToData(in)) std::abort();
            break;
        }
    }
    if (out && out->length() > kCap) std::abort();
    return 0;
}
