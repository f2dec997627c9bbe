// The small functions through which drawing code touches GL state (each first draws what waits in ccQuadBatch.h).
// Only the three vertex-attribute switches are remembered; everything else goes to GL each time.
//
//   ccUseProgram(p->program());
//   ccApplyBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
//   ccBindTextureUnit0(texture);
//   ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
//
// The remembered switches describe vertex array object 0, the state drawing from client memory uses:
// ccEnableVertexAttributes therefore unbinds any vertex array object first. They belong to the context
// current when they were set: in another context (or after a reset) the next call sets every switch.
#pragma once

#include <cstdint>

enum {
    kCCVertexAttrib_Position = 0,
    kCCVertexAttrib_Color = 1,
    kCCVertexAttrib_TexCoords = 2,
    kCCVertexAttrib_MAX = 3,
};

enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex = kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

void ccUseProgram(unsigned program);
void ccDeleteProgram(unsigned program);
// (GL_ONE, GL_ZERO) switches blending off; anything else switches it on with that function.
void ccApplyBlendFunc(unsigned sfactor, unsigned dfactor);
// Makes texture unit 0 active and binds the name to GL_TEXTURE_2D.
void ccBindTextureUnit0(unsigned texture);
void ccBindTexture2D(unsigned texture);  // older name of ccBindTextureUnit0
void ccDeleteTexture(unsigned texture);
// Binds a vertex array object (0 unbinds); nothing without the vertex-array-object extension.
void ccBindVertexArray(unsigned vertexArray);
// Enables exactly the arrays whose flag is set (1 position, 2 colour, 4 texture coordinates), calling GL
// only for the ones whose remembered state differs.
void ccEnableVertexAttributes(unsigned flags);
void ccApplyServerState(unsigned flags);  // nothing to do: kept for drawing code that calls it
void ccMarkProjectionDirty();              // nothing to do: the projection is read from the matrix stacks
void ccSetProjectionMatrixDirty();         // older name of ccMarkProjectionDirty
// Frees the matrix stacks and forgets the attribute switches (the next call sets them all). The director's
// end calls it.
void ccResetGLState();

// GL calls the functions above made since the last reset (a test seam for "no redundant GL call").
struct ccGLStateCallCounts {
    unsigned long enableDisableAttrib = 0;
};
ccGLStateCallCounts& ccGLStateCounters();
