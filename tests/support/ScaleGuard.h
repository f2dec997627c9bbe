// Sets the content scale for one test and puts it back afterwards. Make the GL context first: the
// guard makes the director and the shader cache (they set the scale when they are made), and the shader
// cache compiles its programs in the current context.
#pragma once

#include "director/CCDirector.h"
#include "render/CCShaderCache.h"
#include "support/ccGlobals.h"

namespace obeltest {

struct ScaleGuard {
    float old = ccContentScale;
    explicit ScaleGuard(float s) {
        CCDirector::sharedDirector();
        CCShaderCache::sharedShaderCache();
        old = ccContentScale;
        ccContentScale = s;
    }
    ~ScaleGuard() { ccContentScale = old; }
    ScaleGuard(const ScaleGuard&) = delete;
    ScaleGuard& operator=(const ScaleGuard&) = delete;
};

}  // namespace obeltest
