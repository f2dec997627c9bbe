// obelrun: the play harness with a start-up of its own (no application life cycle): one level of the
// bundle on the fixed clock, with the game program's harness options.
//
//   obelrun --start classic:0-1 --seed 7 --until state=9 --shot 1:start.png
#include <cstdio>
#include <string>

#include "harness/HarnessOptions.h"
#include "harness/StandaloneRun.h"

int main(int argc, char** argv) {
    harness::HarnessOptions o;
    std::string error;
    if (!harness::parseHarnessOptions(argc, argv, o, &error)) {
        std::fprintf(stderr, "obelrun: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(harness::harnessUsage("obelrun").c_str(), stdout);
        return 0;
    }
    return harness::runStandalone(o, argv[0]);
}
