// The harness's server-fixture reader on arbitrary bytes: it answers a fixture whose answers are JSON the
// stand-in can send, or false with a message naming the file; never anything in between.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratchFile.h"
#include "harness/ServerStandin.h"
#include "support/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = fuzzfile::write("fixture", ".json", data, size);
    harness::ServerFixture f;
    std::string error;
    if (harness::readServerFixture(file, f, &error)) {
        if (f.answers.empty()) std::abort();
        for (const harness::ServerFixture::Answer& a : f.answers) {
            bool ok = false;
            Value::fromJSONString(a.json, &ok);
            if (!ok || a.method < 1 || a.method > 5) std::abort();
        }
    } else if (error.find(file) == std::string::npos || !f.answers.empty()) {
        std::abort();
    }
    return 0;
}
