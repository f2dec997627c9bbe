// Runs every file named on the command line (or found in a named folder) through one fuzz target once:
//   fuzz_replay <target> <file or folder>...
// Built when libFuzzer is not available, so the seed corpora are replayed in every test run. Every target
// is compiled into this one program, its entry points renamed after it (FuzzTargets.h, written by the build).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzTargets.h"

static void runFile(const FuzzTarget& target, const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target.testOneInput(bytes.data(), bytes.size());
}

int main(int argc, char** argv) {
    const FuzzTarget* target = nullptr;
    if (argc >= 2)
        for (const FuzzTarget& t : kFuzzTargets)
            if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
        for (const FuzzTarget& t : kFuzzTargets) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // As libFuzzer does, the target's optional set-up (a GL context) sees the arguments after the name.
    int rest = argc - 1;
    char** restArgv = argv + 1;
    if (target->initialize) target->initialize(&rest, &restArgv);
    size_t n = 0;
    for (int i = 1; i < rest; ++i) {
        std::filesystem::path p(restArgv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) { runFile(*target, e.path()); ++n; }
        } else {
            runFile(*target, p); ++n;
        }
    }
    std::printf("replayed %zu inputs\n", n);
    return 0;
}
