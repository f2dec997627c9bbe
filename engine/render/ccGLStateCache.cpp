#include "render/ccGLStateCache.h"

#include "math/ccMatrixStack.h"
#include "platform/CCDirector.h"
#include "platform/GL.h"

namespace {
bool s_attribEnabled[kCCVertexAttrib_MAX] = {false, false, false};
ccGLStateCallCounts s_counts;

void registerResetHook() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    CCDirector::registerEndHook("ccGLStateCache", [] { ccResetGLState(); }, 80);
}
}  // namespace

ccGLStateCallCounts& ccGLStateCounters() { return s_counts; }

void ccUseProgram(unsigned program) { glUseProgram(program); }
void ccDeleteProgram(unsigned program) { glDeleteProgram(program); }

void ccApplyBlendFunc(unsigned sfactor, unsigned dfactor) {
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void ccBindTextureUnit0(unsigned texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}
void ccBindTexture2D(unsigned texture) { ccBindTextureUnit0(texture); }

void ccDeleteTexture(unsigned texture) {
    GLuint name = texture;
    glDeleteTextures(1, &name);
}

void ccBindVertexArray(unsigned vertexArray) {
    if (platform::glext::BindVertexArrayOES) glBindVertexArrayOES(vertexArray);
}

void ccEnableVertexAttributes(unsigned flags) {
    registerResetHook();
    ccBindVertexArray(0);
    for (unsigned i = 0; i < kCCVertexAttrib_MAX; ++i) {
        const bool wanted = (flags & (1u << i)) != 0;
        if (wanted == s_attribEnabled[i]) continue;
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
    for (bool& on : s_attribEnabled) on = false;
}
