/*
 * Passes the texture code's GL, program and file requests on to the state cache, the shader cache
 * and the file utilities, keeping no state of its own.
 */
#include "render/TextureBridge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"

void ccTextureBindUnit0(unsigned int name) { ccBindTextureUnit0(name); }

void ccTextureDelete(unsigned int name) {
    // The state cache draws the waiting sprite quads before deleting, so name 0 is stopped here
    // and costs no flush.
    if (name) ccDeleteTexture(name);
}

#include "support/CCFileUtils.h"

CCGLProgram* ccTextureProgramForKey(const char* key) { return CCShaderCache::sharedShaderCache()->programForKey(key); }
// Gives nullptr for a null object or one of another class.
CCGLProgram* ccTextureProgramCast(NSObject* object) { return dynamic_cast<CCGLProgram*>(object); }
NSObject* ccTextureProgramAsObject(CCGLProgram* program) { return program; }

void ccTextureDrawQuad(CCGLProgram* program, unsigned int texture, const float* vertices, const float* texCoords) {
    // Also unbinds any vertex array object, which the client-memory pointers below need.
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    if (program) {
        program->use();
        program->setUniformsForBuiltins();
    }
    ccBindTextureUnit0(texture);
    // Stride 0 means tightly packed pairs: four vertices read eight floats from each array.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::string ccTextureFullPathForFilename(const std::string& name, int* resolutionType) {
    return CCFileUtils::sharedFileUtils()->fullPathForFilename(name, resolutionType);
}

void ccTextureBindVAO(unsigned int vao) { ccBindVertexArray(vao); }
