// Fuzzes the data readers with arbitrary bytes. The first byte picks the reader; the rest is its input.
// File readers get the bytes through an in-memory file reached by its /proc path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/ZipUtils.h"
#include "support/base64.h"
#include "support/ccUtils.h"

namespace {
std::string memoryFile(const uint8_t* data, size_t size, int* fd) {
    *fd = memfd_create("fuzz_readers", 0);
    if (*fd < 0) return {};
    size_t off = 0;
    while (off < size) {
        ssize_t w = write(*fd, data + off, size - off);
        if (w <= 0) break;
        off += static_cast<size_t>(w);
    }
    return "/proc/self/fd/" + std::to_string(*fd);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 7;
    const unsigned char* in = data + 1;
    const unsigned int len = static_cast<unsigned int>(size - 1);
    unsigned char* out = nullptr;
    int n = 0;
    switch (mode) {
        case 0: n = ccInflateBuffer(in, len, &out); break;
        case 1: n = ccInflateWithHint(in, len, &out, 1 + (len % 64)); break;
        case 2: n = ccInflateCczBuffer(in, len, &out); break;
        case 3: n = ccDecodeBase64(in, len, &out); break;
        case 4: {
            unsigned char area[64];
            unsigned int written = 0;
            ccBase64DecodeInto(in, len, area, (len % 65), &written);
            if (written > 64) std::abort();
            break;
        }
        default: {
            int fd = -1;
            std::string path = memoryFile(in, len, &fd);
            if (fd >= 0) {
                n = mode == 5 ? ccReadGzipFile(path.c_str(), &out) : ccReadCczFile(path.c_str(), &out);
                close(fd);
            }
            break;
        }
    }
    if (n > 0 && out) {
        volatile unsigned char sink = out[0] ^ out[n - 1];  // touch both ends of the reported length
        (void)sink;
    }
    if ((n < 0 && out) || (n > 0 && !out)) std::abort();  // failures hand back no buffer
    std::free(out);
    return 0;
}
