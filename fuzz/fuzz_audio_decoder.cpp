// Compressed sound files from outside, through the FFmpeg road the effects and the music take (format and
// protocol whitelist included): the decoder answers mono or stereo PCM at an accepted rate within the size
// cap, or false; never a crash, a hang or a runaway allocation. The bytes go through a file because that
// road opens files only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/AudioCodec.h"

namespace {
// One scratch file per process, in memory where the system offers it.
const std::string& scratchPath() {
    static const std::string path = [] {
        std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = folder + "/obel-fuzz-audio-XXXXXX";
        int fd = mkstemp(tmpl.data());
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { std::remove(scratchPath().c_str()); });
        return tmpl;
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = scratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    platform::PCM16 pcm;
    if (platform::decodeAudioFile(path, pcm)) {
        if (pcm.channels < 1 || pcm.channels > 2 || !platform::isAcceptedSampleRate(pcm.sampleRate)) std::abort();
        if (pcm.samples.empty() || pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0) std::abort();
        if (pcm.samples.size() * sizeof(int16_t) > platform::kMaxDecodedBytes) std::abort();
    }
    return 0;
}
