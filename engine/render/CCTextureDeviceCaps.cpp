#include <mutex>
#include <optional>

#include "platform/GL.h"
#include "render/CCTexturePixelFormat.h"

namespace {
std::mutex& capsLock() {
    static std::mutex m;
    return m;
}
std::optional<CCTextureDeviceCaps>& overrideCaps() {
    static std::optional<CCTextureDeviceCaps> c;
    return c;
}
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}
}  // namespace

CCTextureDeviceCaps ccTextureDeviceCaps() {
    {
        std::lock_guard<std::mutex> lock(capsLock());
        if (overrideCaps()) return *overrideCaps();
    }
    // Read from the GL once a context is current; the values never change afterwards.
    static std::once_flag once;
    static CCTextureDeviceCaps read;
    static bool haveRead = false;
    CCTextureDeviceCaps caps;
    if (!haveRead) {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (!ext) return caps;  // no context yet: defaults
        std::call_once(once, [&] {
            GLint maxSize = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
            read.maxTextureSize = maxSize;
            read.supportsNPOT = true;
            read.supportsPVRTC = hasExtension(ext, "GL_IMG_texture_compression_pvrtc");
            read.supportsBGRA8888 = hasExtension(ext, "GL_IMG_texture_format_BGRA8888") ||
                                    hasExtension(ext, "GL_APPLE_texture_format_BGRA8888");
            read.supportsShareableVAO = hasExtension(ext, "GL_APPLE_vertex_array_object");
            read.OSVersion = 0x06010000;
            haveRead = true;
        });
    }
    return read;
}

void ccSetTextureDeviceCapsOverride(const CCTextureDeviceCaps* caps) {
    std::lock_guard<std::mutex> lock(capsLock());
    if (caps) overrideCaps() = *caps;
    else overrideCaps().reset();
}
