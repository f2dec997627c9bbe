/*
 * Hands three malloc limits to glibc's mallopt and trims the heap on request; the once-per-process
 * call and the direct one share the same code.
 */
#include "platform/Allocator.h"

#include <malloc.h>

#include <climits>
#include <mutex>

namespace platform {

bool applyAllocatorSettings(const AllocatorSettings& s) {
    auto set = [](int option, std::size_t value) {
        // mallopt takes an int, so a larger value counts as refused instead of being narrowed; 128
        // << 20 is 134217728 and fits.
        return value <= static_cast<std::size_t>(INT_MAX) && mallopt(option, static_cast<int>(value)) == 1;
    };
    // Each setting is tried even when an earlier one was refused.
    const bool trim = set(M_TRIM_THRESHOLD, s.trimThreshold);
    const bool pad = set(M_TOP_PAD, s.topPad);
    const bool mmap = set(M_MMAP_THRESHOLD, s.mmapThreshold);
    return trim && pad && mmap;
}

bool keepFreedMemoryForFrames() {
    static std::once_flag once;
    static bool applied = false;
    std::call_once(once, [] { applied = applyAllocatorSettings(kFrameAllocatorSettings); });
    return applied;
}

bool returnFreedMemory() { return malloc_trim(0) == 1; }

}  // namespace platform
