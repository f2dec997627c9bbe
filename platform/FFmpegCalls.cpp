/*
 * Defines the FFmpeg function pointers and fills them from five shared libraries on the first call
 * to load. The result goes into an atomic flag that loaded can read without starting a load, while
 * the failure text is kept for later callers of load.
 */
#include "platform/FFmpegCalls.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/LateLibrary.h"

namespace platform::ff {

#define OBEL_FFMPEG_DEFINE(name) decltype(&::name) name = nullptr;
OBEL_FFMPEG_FUNCTIONS(OBEL_FFMPEG_DEFINE)
#undef OBEL_FFMPEG_DEFINE

namespace {

// The sonames of the headers the program was compiled with.
#define OBEL_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)
// With a major version of 58, for example, the adjacent literals join into "libavutil.so.58".
LateLibrary gAvUtil({OBEL_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)});
LateLibrary gSwResample({OBEL_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR)});
LateLibrary gSwScale({OBEL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)});
LateLibrary gAvCodec({OBEL_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR)});
LateLibrary gAvFormat({OBEL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)});
#undef OBEL_SONAME

}  // namespace

namespace {
std::atomic<bool> gLoaded{false};
}  // namespace

bool loaded() { return gLoaded.load(std::memory_order_acquire); }

bool load(std::string* error) {
    static std::once_flag once;
    static std::string why;
    std::call_once(once, [] {
        const std::vector<LateFunction> functions = {
#define OBEL_FFMPEG_ENTRY(name) {#name, reinterpret_cast<void**>(&name)},
            OBEL_FFMPEG_FUNCTIONS(OBEL_FFMPEG_ENTRY)
#undef OBEL_FFMPEG_ENTRY
        };
        const bool ok = resolveLateFunctions({&gAvUtil, &gSwResample, &gSwScale, &gAvCodec, &gAvFormat}, functions, &why);
        if (!ok) why = "the media libraries cannot be opened: " + why;
        // Stored after the pointers are filled: the release pairs with the acquire in loaded, so a
        // thread that reads true there also sees the pointers.
        gLoaded.store(ok, std::memory_order_release);
    });
    const bool ok = loaded();
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace platform::ff
