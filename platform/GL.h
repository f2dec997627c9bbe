// The one include for OpenGL ES 2.0 and the extensions the engine uses.
//
// Core ES 2.0 functions come from libGLESv2. The extension entry points (OES vertex array objects,
// OES mapbuffer, EXT discard framebuffer, APPLE multisample) are not exported by the system library,
// so they are loaded once a context exists (GLContext does this) and reached through the usual names,
// which this header maps onto loaded pointers. A missing extension leaves its pointers null: ask
// platform::hasGLExtensionEntryPoints or the engine's configuration before calling.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace platform::glext {
extern PFNGLGENVERTEXARRAYSOESPROC GenVertexArraysOES;
extern PFNGLBINDVERTEXARRAYOESPROC BindVertexArrayOES;
extern PFNGLDELETEVERTEXARRAYSOESPROC DeleteVertexArraysOES;
extern PFNGLISVERTEXARRAYOESPROC IsVertexArrayOES;
extern PFNGLMAPBUFFEROESPROC MapBufferOES;
extern PFNGLUNMAPBUFFEROESPROC UnmapBufferOES;
extern PFNGLGETBUFFERPOINTERVOESPROC GetBufferPointervOES;
extern PFNGLDISCARDFRAMEBUFFEREXTPROC DiscardFramebufferEXT;
extern PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC RenderbufferStorageMultisampleAPPLE;
extern PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC ResolveMultisampleFramebufferAPPLE;

// Fills the pointers above through `getProc` (eglGetProcAddress or SDL_GL_GetProcAddress). Safe to
// call again; pointers are process-wide, as the entry points of one driver are.
void load(void* (*getProc)(const char*));
// True once load() found the vertex-array-object entry points.
bool hasVertexArrayObjects();
}  // namespace platform::glext

#define glGenVertexArraysOES platform::glext::GenVertexArraysOES
#define glBindVertexArrayOES platform::glext::BindVertexArrayOES
#define glDeleteVertexArraysOES platform::glext::DeleteVertexArraysOES
#define glIsVertexArrayOES platform::glext::IsVertexArrayOES
#define glMapBufferOES platform::glext::MapBufferOES
#define glUnmapBufferOES platform::glext::UnmapBufferOES
#define glGetBufferPointervOES platform::glext::GetBufferPointervOES
#define glDiscardFramebufferEXT platform::glext::DiscardFramebufferEXT
#define glRenderbufferStorageMultisampleAPPLE platform::glext::RenderbufferStorageMultisampleAPPLE
#define glResolveMultisampleFramebufferAPPLE platform::glext::ResolveMultisampleFramebufferAPPLE
