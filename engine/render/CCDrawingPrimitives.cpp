/*
 * Draws single line segments at once from client memory, with a shader program fetched on first
 * use. Preparing sets the program and its uniform locations, which each stroke reads, and
 * releasing clears them so that a later stroke prepares again.
 */
#include "render/CCDrawingPrimitives.h"

#include "director/CCDirector.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "support/ccGlobals.h"

namespace {
CCGLProgram* s_shader = nullptr;  // retained while prepared
int s_colorLocation = -1;
int s_pointSizeLocation = -1;
ccColor4F s_color = {1, 1, 1, 1};
bool s_initialized = false;
}  // namespace

void ccPrepareDrawShader() {
    if (s_initialized) return;
    s_shader = ccRetain(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor));
    s_colorLocation = s_shader ? s_shader->uniformLocationForName("u_color") : -1;
    s_pointSizeLocation = s_shader ? s_shader->uniformLocationForName("u_pointSize") : -1;
    // Set even when no program was found: strokes then return early until a release allows another
    // lookup.
    s_initialized = true;
    static bool hooked = false;
    // Prepare and release can alternate many times, but the end hook is registered just once.
    if (!hooked) {
        hooked = true;
        CCDirector::registerEndHook("ccDrawingPrimitives", [] { ccReleaseDrawShader(); }, 20);
    }
}

void ccReleaseDrawShader() {
    ccRelease(s_shader);
    s_shader = nullptr;
    s_colorLocation = s_pointSizeLocation = -1;
    s_initialized = false;
}

void ccStrokeSegment(CGPoint origin, CGPoint destination) {
    ccPrepareDrawShader();
    if (!s_shader) return;
    s_shader->use();
    s_shader->setUniformsForBuiltins();
    s_shader->setUniformLocationWith4fv(s_colorLocation, &s_color.r, 1);
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position);
    const float vertices[4] = {origin.x, origin.y, destination.x, destination.y};
    // Client-memory vertices: a buffer left bound by other drawing would turn the pointer into an offset.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed pairs. The array lives on the stack, which suffices because
    // glDrawArrays reads it before returning.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_LINES, 0, 2);
    ++ccDrawCallCount;
}
