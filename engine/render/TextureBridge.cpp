#include "render/TextureBridge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/GL.h"

void ccTextureBindUnit0(unsigned int name) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
}

void ccTextureDelete(unsigned int name) {
    if (name) glDeleteTextures(1, &name);
}

#include "support/CCFileUtils.h"

CCGLProgram* ccTextureProgramForKey(const char*) { return nullptr; }
CCGLProgram* ccTextureProgramCast(NSObject*) { return nullptr; }
NSObject* ccTextureProgramAsObject(CCGLProgram*) { return nullptr; }

void ccTextureDrawQuad(CCGLProgram*, unsigned int texture, const float* vertices, const float* texCoords) {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);
    glDisableVertexAttribArray(1);
    ccTextureBindUnit0(texture);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::string ccTextureFullPathForFilename(const std::string& name, int* resolutionType) {
    return CCFileUtils::sharedFileUtils()->fullPathForFilename(name, resolutionType);
}

void ccTextureBindVAO(unsigned int vao) {
    if (platform::glext::hasVertexArrayObjects()) glBindVertexArrayOES(vao);
}
