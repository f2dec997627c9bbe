// Wave files from outside: the reader must answer a block holding at least one whole frame at an accepted
// rate, or null; never crash or over-read.
#include <cstdint>
#include <cstdlib>

#include "platform/AudioCodec.h"
#include "sound/CDOpenALSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDALsizei bytes = -1, rate = -1;
    CDALenum format = 0;
    bool truncated = false;
    void* pcm = CDParseWaveData(data, size, &bytes, &format, &rate, &truncated);
    if (pcm) {
        // Touch every byte handed out, so an over-sized answer shows under the sanitizers.
        volatile uint8_t sum = 0;
        for (CDALsizei i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t*>(pcm)[i]);
        (void)sum;
        if (format < 0x1100 || format > 0x1103 || !platform::isAcceptedSampleRate(rate)) std::abort();
        const int frameBytes = (format == 0x1100 ? 1 : format == 0x1103 ? 4 : 2);
        if (bytes <= 0 || bytes % frameBytes != 0 || static_cast<size_t>(bytes) > size) std::abort();
        std::free(pcm);
    }
    return 0;
}
