/*
 * Holds the process-wide pointers to the OpenGL ES extension functions and fills them in one pass.
 * load() reads the extension list of the current context, and each pointer is looked up only if
 * its extension is named there. Otherwise it is set to null, so a later load() can also clear
 * pointers that an earlier one found.
 */
#include "platform/GL.h"

#include <cstring>
#include <type_traits>

namespace platform::glext {
PFNGLGENVERTEXARRAYSOESPROC GenVertexArraysOES = nullptr;
PFNGLBINDVERTEXARRAYOESPROC BindVertexArrayOES = nullptr;
PFNGLDELETEVERTEXARRAYSOESPROC DeleteVertexArraysOES = nullptr;
PFNGLISVERTEXARRAYOESPROC IsVertexArrayOES = nullptr;
PFNGLMAPBUFFEROESPROC MapBufferOES = nullptr;
PFNGLUNMAPBUFFEROESPROC UnmapBufferOES = nullptr;
PFNGLGETBUFFERPOINTERVOESPROC GetBufferPointervOES = nullptr;
PFNGLDISCARDFRAMEBUFFEREXTPROC DiscardFramebufferEXT = nullptr;
PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC RenderbufferStorageMultisampleAPPLE = nullptr;
PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC ResolveMultisampleFramebufferAPPLE = nullptr;

namespace {
// Matches whole words of the space-separated list: looking for "GL_OES_mapbuffer", an entry
// "GL_OES_mapbuffer_x" fails the end test and the search goes on behind it. A null list has no
// extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}
}  // namespace

// Needs a current context, since glGetString answers null without one and every pointer would then
// become null. A null getProc leaves the pointers as they were.
void load(void* (*getProc)(const char*)) {
    if (!getProc) return;
    // Drivers hand out dispatch stubs for any name, so an entry point counts only when the current
    // context lists its extension.
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Taking the slot by reference lets one lambda cast to each pointer's own function type.
    auto get = [&](auto& slot, const char* name, const char* extension) {
        slot = hasExtension(ext, extension)
                   ? reinterpret_cast<std::remove_reference_t<decltype(slot)>>(getProc(name))
                   : nullptr;
    };
    get(GenVertexArraysOES, "glGenVertexArraysOES", "GL_OES_vertex_array_object");
    get(BindVertexArrayOES, "glBindVertexArrayOES", "GL_OES_vertex_array_object");
    get(DeleteVertexArraysOES, "glDeleteVertexArraysOES", "GL_OES_vertex_array_object");
    get(IsVertexArrayOES, "glIsVertexArrayOES", "GL_OES_vertex_array_object");
    get(MapBufferOES, "glMapBufferOES", "GL_OES_mapbuffer");
    get(UnmapBufferOES, "glUnmapBufferOES", "GL_OES_mapbuffer");
    get(GetBufferPointervOES, "glGetBufferPointervOES", "GL_OES_mapbuffer");
    get(DiscardFramebufferEXT, "glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer");
    get(RenderbufferStorageMultisampleAPPLE, "glRenderbufferStorageMultisampleAPPLE", "GL_APPLE_framebuffer_multisample");
    get(ResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE", "GL_APPLE_framebuffer_multisample");
}

bool hasVertexArrayObjects() {
    // IsVertexArrayOES is not part of the test, so check it separately before calling it.
    return GenVertexArraysOES && BindVertexArrayOES && DeleteVertexArraysOES;
}
}  // namespace platform::glext
