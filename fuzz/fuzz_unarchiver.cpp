// Feeds arbitrary bytes to the keyed-archive reader and the property-list reader (which it sits on).
// Neither may crash, hang, leak or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "support/Foundation.h"
#include "support/NSKeyedArchiver.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"
#include "support/Value.h"

namespace {
// An archivable class, so decoding of registered classes is covered too.
class FuzzRecord : public NSObject, public NSCoding {
public:
    void encodeWithCoder(NSCoder* c) override {
        c->encodeObject(_child, "child");
        c->encodeInt(static_cast<int>(_n), "n");
    }
    bool initWithCoder(NSCoder* c) override {
        _child = c->decodeObjectForKey("child");
        // Unsigned sums: the decoded values are arbitrary.
        uint32_t n = static_cast<uint32_t>(c->decodeIntForKey("n")) + static_cast<uint32_t>(c->decodeInt64ForKey("big") & 1) +
                     static_cast<uint32_t>(c->decodeFloatForKey("f") > 0) + (c->decodeBoolForKey("b") ? 1u : 0u);
        double d = c->decodeDoubleForKey("d");
        if (d == d) n += 1;
        std::size_t len = 0;
        const uint8_t* p = c->decodeBytesForKey("bytes", &len);
        if (p && len) n += p[len - 1];
        _n = n;
        return !c->containsValueForKey("refuse");
    }

private:
    Ref<NSObject> _child;
    uint32_t _n = 0;
};

const bool g_registered = (NSKeyedArchiver::registerClass<FuzzRecord>("FuzzRecord"), true);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)g_registered;
    {
        AutoreleasePool pool;
        bool ok = false;
        Value v = PropertyList::read(data, size, &ok);
        if (ok) {
            // What was read can be converted and written again.
            (void)v.toObject();
            (void)v.toJSONString();
            (void)PropertyList::write(v, PropertyList::Format::Binary);
        }
        NSObject* obj = NSKeyedUnarchiver::unarchiveObjectWithBytes(data, size);
        if (obj) {
            // A decoded graph archives again.
            (void)NSKeyedArchiver::archivedDataWithRootObject(obj);
        }
    }
    SharedInstances::resetAll();
    return 0;
}
