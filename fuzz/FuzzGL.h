// A headless GL context for fuzz targets whose inputs make sprites, labels or textures: made once, in
// LLVMFuzzerInitialize, and kept current.
//
//   extern "C" int LLVMFuzzerInitialize(int*, char***) { fuzzgl::makeContext(); return 0; }
//   ... if (!fuzzgl::context()) return 0;
#pragma once

#include <memory>

#include "platform/GLContext.h"

namespace fuzzgl {

inline std::unique_ptr<platform::GLContext>& context() {
    static std::unique_ptr<platform::GLContext> c;
    return c;
}

inline void makeContext() {
    platform::GLContextOptions o;
    o.width = 16;
    o.height = 16;
    o.headless = true;
    context() = platform::GLContext::create(o, nullptr);
    if (context()) context()->makeCurrent();
}

// For targets without an initialiser: the context made at the first call; nullptr when none can be made.
inline platform::GLContext* madeContext() {
    static const bool made = (makeContext(), true);
    (void)made;
    return context().get();
}

}  // namespace fuzzgl
