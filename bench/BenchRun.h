// How a benchmark program runs: the short run the tests make, and the temporary folder of a run.
//
// With OBEL_BENCH_SMOKE=1 in the environment every benchmark runs one short iteration to its end, so a
// benchmark that breaks (a scene that no longer builds, a level that never reaches play) fails the test suite
// instead of printing a figure of nothing. Figures of a short run mean nothing.
//
//   BENCHMARK(BM_Frames)->Iterations(obelbench::iterations(10));   // 1 in a short run
//   for (int i = 0; i < obelbench::count(300, 20); ++i) frame();     // 20 in a short run
//   const std::string dir = obelbench::temporaryFolder("obel-bench-map");   // under TMPDIR; "" on failure
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace obelbench {

inline bool smoke() {
    const char* v = std::getenv("OBEL_BENCH_SMOKE");
    return v && std::strcmp(v, "1") == 0;
}

// A benchmark's iteration count: one in a short run.
inline int iterations(int n) { return smoke() ? 1 : n; }

// A repetition count inside a benchmark (frames, builds): `shortRun` of them in a short run.
inline int count(int n, int shortRun) { return smoke() ? shortRun : n; }

// A new folder of the run's own in the temporary folder (TMPDIR when set), named `prefix` and six random
// characters; empty when it cannot be made. The caller removes it.
inline std::string temporaryFolder(const char* prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace obelbench
