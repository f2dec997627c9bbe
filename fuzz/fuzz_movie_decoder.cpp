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

#include "platform/MovieDecoder.h"

namespace {
const std::string& scratchPath() {
    static const std::string path = [] {
        std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = folder + "/obel-fuzz-movie-XXXXXX";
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
