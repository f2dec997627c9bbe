#include "render/ccGLStateCache.h"

#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "render/ccQuadBatch.h"

namespace {
// The switches as last set, valid for the context whose serial is s_context while s_known: a context made
// since (or the state after a reset) is unknown, and the next call sets every switch.
bool s_attribEnabled[kCCVertexAttrib_MAX] = {false, false, false};
bool s_known = false;
uint64_t s_context = 0;
ccGLStateCallCounts s_counts;

uint64_t currentContextSerial() {
    const platform::GLContext* c = platform::GLContext::current();
    return c ? c->serial() : 0;
}

void registerResetHook() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    CCDirector::registerEndHook("ccGLStateCache", [] { ccResetGLState(); }, 80);
}
}  // namespace

ccGLStateCallCounts& ccGLStateCounters() { return s_counts; }

// Every function here that changes what the next draw call draws with first draws the sprite quads still
// waiting in the quad batch (which uses these functions itself while it draws).
void ccUseProgram(unsigned program) {
    ccQuadBatchFlush();
    glUseProgram(program);
}
void ccDeleteProgram(unsigned program) {
    ccQuadBatchFlush();
    glDeleteProgram(program);
}

void ccApplyBlendFunc(unsigned sfactor, unsigned dfactor) {
    ccQuadBatchFlush();
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void ccBindTextureUnit0(unsigned texture) {
    ccQuadBatchFlush();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}
void ccBindTexture2D(unsigned texture) { ccBindTextureUnit0(texture); }

void ccDeleteTexture(unsigned texture) {
    ccQuadBatchFlush();
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

void ccBindVertexArray(unsigned vertexArray) {
    ccQuadBatchFlush();
    if (platform::glext::BindVertexArrayOES) glBindVertexArrayOES(vertexArray);
}

void ccEnableVertexAttributes(unsigned flags) {
    ccQuadBatchFlush();
    registerResetHook();
    ccBindVertexArray(0);
    const uint64_t context = currentContextSerial();
    const bool known = s_known && context == s_context;
    s_known = true;
    s_context = context;
    for (unsigned i = 0; i < kCCVertexAttrib_MAX; ++i) {
        const bool wanted = (flags & (1u << i)) != 0;
        if (known && wanted == s_attribEnabled[i]) continue;
        if (wanted) glEnableVertexAttribArray(i);
        else glDisableVertexAttribArray(i);
        s_attribEnabled[i] = wanted;
        ++s_counts.enableDisableAttrib;
    }
}

void ccApplyServerState(unsigned flags) { (void)flags; }
void ccMarkProjectionDirty() {}
void ccSetProjectionMatrixDirty() { ccMarkProjectionDirty(); }

void ccResetGLState() {
    ccMatrixFreeAll();
    s_known = false;
}
