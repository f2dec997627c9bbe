// Wave files from outside: the reader must answer a PCM block or null, never crash or over-read.
#include <cstdint>
#include <cstdlib>

#include "sound/CDOpenALSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDALsizei bytes = -1, rate = -1;
    CDALenum format = 0;
    void* pcm = CDParseWaveData(data, size, &bytes, &format, &rate);
    if (pcm) {
        // Touch every byte handed out, so an over-sized answer shows under the sanitizers.
        volatile uint8_t sum = 0;
        for (CDALsizei i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t*>(pcm)[i]);
        (void)sum;
        if (bytes < 0 || rate <= 0 || format < 0x1100 || format > 0x1103) std::abort();
        std::free(pcm);
    }
    return 0;
}
