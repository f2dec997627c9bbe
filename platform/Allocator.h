// Allocator settings for a process that draws frames.
//
//   platform::keepFreedMemoryForFrames();   // once at start-up; GLContext::create calls it
//
// Mesa's software rasteriser allocates and frees megabytes every frame (binned scenes, orphaned vertex
// buffers). With glibc's defaults the freed top of the heap is handed back to the kernel and large blocks are
// unmapped, so the next frame faults the same memory in again: hundreds of page faults a frame. These
// settings keep that memory in the process instead: a high trim threshold and top pad for the heap, and a
// fixed mmap threshold (which also stops glibc's own threshold from adapting).
#pragma once

#include <cstddef>

namespace platform {

struct AllocatorSettings {
    std::size_t trimThreshold;  // free memory at the top of a heap kept before returning any
    std::size_t topPad;         // extra memory asked for whenever a heap grows
    std::size_t mmapThreshold;  // blocks at least this large get their own mapping
};

// The settings keepFreedMemoryForFrames applies.
constexpr AllocatorSettings kFrameAllocatorSettings{std::size_t(128) << 20, std::size_t(16) << 20,
                                                    std::size_t(32) << 20};

// Applies kFrameAllocatorSettings the first time it is called in the process; later calls only answer the
// first call's result: true when the allocator took every setting (false under a replaced allocator, such
// as a sanitizer's).
bool keepFreedMemoryForFrames();

// Hands the free memory inside the heap back to the kernel (whole free pages anywhere in it, not only at its
// top): for the moments when a screen's pictures have just been freed and the next screen's are about to be
// made, so the two never count together in the process's resident memory. Answers whether any was returned.
bool returnFreedMemory();

// Applies the settings now, whether or not they were applied before; answers as above.
bool applyAllocatorSettings(const AllocatorSettings& settings);

}  // namespace platform
