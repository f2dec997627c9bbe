// Feeds arbitrary text to the JSON reader of Value: it answers a value or null, never throws, and
// what it read converts to objects and writes back as JSON that reads and writes the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/NSObject.h"
#include "support/SharedInstances.h"
#include "support/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        bool ok = false;
        Value v = Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(data), size), &ok);
        if (ok) {
            (void)Value::fromObject(v.toObject());
            std::string text = v.toJSONString();
            bool again = false;
            Value back = Value::fromJSONString(text, &again);
            // Writing is stable: doubles print in shortest round-trip form (non-finite ones as null).
            if (!again || back.toJSONString() != text) std::abort();
        }
    }
    SharedInstances::resetAll();
    return 0;
}
