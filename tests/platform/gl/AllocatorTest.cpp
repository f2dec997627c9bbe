// The allocator settings that keep the memory a frame frees: a frame's worth of blocks freed and allocated
// again must not fault the same pages in again. Page faults are counted in a child process, so the test's
// own heap is left as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Allocator.h"
#include "platform/GLContext.h"
#include "SanitizerBuild.h"

namespace {

#if defined(OBEL_ADDRESS_SANITIZER)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Minor faults of two frames' worth of allocation after a first one: 64 blocks of 64 KiB (below the mmap
// threshold, so they come from the heap) and one 4 MiB block (above glibc's default mmap threshold), all
// written and freed each frame.
long faultsOfRepeatedFrames() {
    std::vector<char*> blocks(64);
    long faults = 0;
    for (int frame = 0; frame < 3; ++frame) {
        const long before = minorFaults();
        for (auto& b : blocks) {
            b = static_cast<char*>(std::malloc(64 << 10));
            std::memset(b, frame + 1, 64 << 10);
        }
        char* big = static_cast<char*>(std::malloc(4 << 20));
        std::memset(big, frame + 1, 4 << 20);
        std::free(big);
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
        if (frame > 0) faults += minorFaults() - before;
    }
    return faults;
}

// Runs the frames in a child after `setUp`, and answers the child's fault count (-1 when it failed).
template <class F>
long faultsInChild(F setUp) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long faults = setUp() ? faultsOfRepeatedFrames() : -1;
        const bool sent = write(fds[1], &faults, sizeof faults) == static_cast<ssize_t>(sizeof faults);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    long faults = -1;
    if (pid < 0 || read(fds[0], &faults, sizeof faults) != static_cast<ssize_t>(sizeof faults)) faults = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return faults;
}

// glibc's own defaults (what a process has without our settings).
constexpr platform::AllocatorSettings kGlibcDefaults{128 << 10, 128 << 10, 128 << 10};

}  // namespace

TEST(Allocator, FreedFrameMemoryIsKeptForTheNextFrame) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator does not take these settings";
    // With glibc's defaults every frame faults most of its 8 MiB in again (2 frames of 2,048 pages)...
    const long withDefaults = faultsInChild([] { return platform::applyAllocatorSettings(kGlibcDefaults); });
    EXPECT_GT(withDefaults, 1000);
    // ...with ours the memory stays: next to no faults.
    const long withOurs = faultsInChild([] {
        return platform::applyAllocatorSettings(kGlibcDefaults) &&
               platform::applyAllocatorSettings(platform::kFrameAllocatorSettings);
    });
    EXPECT_GE(withOurs, 0);
    EXPECT_LT(withOurs, 64);
}

TEST(Allocator, TheFirstGLContextAppliesTheSettingsOnce) {
    platform::GLContextOptions o;
    o.width = o.height = 4;
    o.headless = true;
    auto gl = platform::GLContext::create(o);
    ASSERT_TRUE(gl);
    // Already applied by the context: the answer is the first application's, true with glibc's allocator.
    EXPECT_EQ(platform::keepFreedMemoryForFrames(), !kOwnAllocator);
    EXPECT_EQ(platform::keepFreedMemoryForFrames(), !kOwnAllocator);
}

namespace {

long residentPages() {
    long size = 0, resident = -1;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
        std::fclose(f);
    }
    return resident;
}

// In a child under the frame settings: 8 MiB of 64 KiB blocks written and freed below a block that stays (so
// the freed memory lies inside the heap, not at its top). Answers the resident pages the freeing left in the
// process, and those still there after `release` ran (kChildFailed when the child failed).
constexpr long kChildFailed = LONG_MIN;

template <class Release>
std::pair<long, long> residentAfterFreeingInChild(Release release) {
    int fds[2];
    if (pipe(fds) != 0) return {kChildFailed, kChildFailed};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        long result[2] = {kChildFailed, kChildFailed};
        if (platform::applyAllocatorSettings(platform::kFrameAllocatorSettings)) {
            std::vector<char*> blocks(128);
            for (auto& b : blocks) {
                b = static_cast<char*>(std::malloc(64 << 10));
                std::memset(b, 1, 64 << 10);
            }
            char* stays = static_cast<char*>(std::malloc(64 << 10));
            std::memset(stays, 1, 64 << 10);
            const long before = residentPages();
            for (char* b : blocks) std::free(b);
            const long freed = residentPages();
            release();
            const long after = residentPages();
            result[0] = before - freed;  // pages the freeing gave back by itself
            result[1] = before - after;  // pages given back in all
            std::free(stays);
        }
        const bool sent = write(fds[1], result, sizeof result) == static_cast<ssize_t>(sizeof result);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    long result[2] = {kChildFailed, kChildFailed};
    if (pid < 0 || read(fds[0], result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result[0] = result[1] = kChildFailed;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return {result[0], result[1]};
}

}  // namespace

TEST(Allocator, FreedMemoryGoesBackToTheSystemOnlyWhenAsked) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator does not take these settings";
    const long eightMiB = (8 << 20) / sysconf(_SC_PAGESIZE);
    // Kept for the next frame: freeing alone gives back next to nothing...
    const auto [byFreeing, kept] = residentAfterFreeingInChild([] {});
    ASSERT_NE(byFreeing, kChildFailed);
    EXPECT_LT(byFreeing, eightMiB / 8);
    EXPECT_LT(kept, eightMiB / 8);
    // ...and asked for, nearly all of the 8 MiB goes back, though it lies below memory still in use.
    const auto [byFreeingToo, released] = residentAfterFreeingInChild([] { platform::returnFreedMemory(); });
    ASSERT_NE(byFreeingToo, kChildFailed);
    EXPECT_GT(released, eightMiB * 7 / 8);
}
