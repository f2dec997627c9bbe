// Movie files from outside, through the movie player's decoder (the FFmpeg road with its format and
// protocol whitelist): it answers pictures of the declared size with sane times, or refuses the file, or
// stops with an error; never a crash, a hang or a runaway allocation. The bytes go through a file because
// that road opens files only.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzScratchFile.h"
#include "platform/MovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzfile::write("movie", "", data, size);
    platform::MovieDecoder d;
    if (!d.open(path)) return 0;
    const platform::MovieInfo& info = d.info();
    if (info.width <= 0 || info.height <= 0 || info.width > platform::kMaxMovieSide ||
        info.height > platform::kMaxMovieSide)
        std::abort();
    if (!std::isfinite(info.duration) || info.duration < 0 || info.duration > platform::kMaxMovieSeconds) std::abort();
    std::vector<uint8_t> rgba;
    double t = 0;
    for (int i = 0; i < 64 && d.nextFrame(rgba, &t); ++i) {
        if (rgba.size() != static_cast<size_t>(info.width) * info.height * 4) std::abort();
        if (!std::isfinite(t) || t < 0) std::abort();
    }
    return 0;
}
