// The few services the texture code takes from neighbouring areas (GL state, program lookup, file lookup),
// gathered in one place so each has one call site to follow when its owner changes.
#pragma once

// Binds a texture to unit 0 through the GL state cache.
void ccTextureBindUnit0(unsigned int name);
// Forgets a deleted texture in the GL state cache and deletes it.
void ccTextureDelete(unsigned int name);

#include <string>

class NSObject;
class CCGLProgram;

// The shader cache's program for a key, or nullptr.
CCGLProgram* ccTextureProgramForKey(const char* key);
// Programs are kept as root objects by the texture; these convert between the two views.
CCGLProgram* ccTextureProgramCast(NSObject* object);
NSObject* ccTextureProgramAsObject(CCGLProgram* program);
// Draws a 4-vertex triangle strip of 2D positions and texture coordinates from client memory with the texture
// on unit 0, using the program (its built-in uniforms set) or the one in use when it is nullptr.
void ccTextureDrawQuad(CCGLProgram* program, unsigned int texture, const float* vertices, const float* texCoords);
// The full path of a file name and the resolution kind it was found as; empty when there is no such file.
std::string ccTextureFullPathForFilename(const std::string& name, int* resolutionType);
// Binds a vertex array object through the GL state cache (0 unbinds).
void ccTextureBindVAO(unsigned int vao);
