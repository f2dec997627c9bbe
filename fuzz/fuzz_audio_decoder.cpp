// Compressed sound files from outside, through the FFmpeg road the effects and the music take (format and
// protocol whitelist included): the decoder answers mono or stereo PCM at an accepted rate within the size
// cap, or false; never a crash, a hang or a runaway allocation. The bytes go through a file because that
// road opens files only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "FuzzScratchFile.h"
#include "platform/AudioCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzfile::write("audio", "", data, size);
    platform::PCM16 pcm;
    if (platform::decodeAudioFile(path, pcm)) {
        if (pcm.channels < 1 || pcm.channels > 2 || !platform::isAcceptedSampleRate(pcm.sampleRate)) std::abort();
        if (pcm.samples.empty() || pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0) std::abort();
        if (pcm.samples.size() * sizeof(int16_t) > platform::kMaxDecodedBytes) std::abort();
    }
    return 0;
}
