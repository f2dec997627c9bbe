/*
 * Answers what the device and its GL can do. The system version is packed once, when the shared
 * object is made, while the GL questions go through getOpenGLvariables, which fills the cached
 * fields on the first call that gets an extension string. Until then those questions answer zero
 * or false and ask again next time. The kind of device is not cached: it is worked out at each
 * call, so it follows a change of ccContentScale.
 */
#include "director/CCConfiguration.h"

#include <cstdlib>

#include "platform/DeviceProfile.h"
#include "platform/GL.h"
#include "support/SharedInstances.h"
#include "support/ccGlobals.h"

namespace {
CCConfiguration* s_sharedConfiguration = nullptr;
}

CCConfiguration* CCConfiguration::sharedConfiguration() {
    if (!s_sharedConfiguration) {
        s_sharedConfiguration = new CCConfiguration();
        s_sharedConfiguration->init();
        SharedInstances::registerReset("CCConfiguration", 10, [] {
            if (s_sharedConfiguration) s_sharedConfiguration->release();
            s_sharedConfiguration = nullptr;
        });
    }
    return s_sharedConfiguration;
}

// Each part is shifted into its own byte, so packed versions compare as plain numbers: "10.2"
// gives 0x0A000000 + 0x00020000 = 0x0A020000. An empty string gives 0, and a part must stay below
// 256 or it runs into the byte above.
unsigned CCConfiguration::packOSVersion(const std::string& version) {
    unsigned packed = 0;
    int shift = 24;
    size_t start = 0;
    while (shift >= 0 && start <= version.size()) {
        const size_t dot = version.find('.', start);
        const std::string part = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const long value = std::strtol(part.c_str(), nullptr, 10);  // leading digits, as intValue reads them
        packed += static_cast<unsigned>(value) << shift;
        shift -= 8;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return packed;
}

bool CCConfiguration::init() {
    _OSVersion = packOSVersion(platform::currentProfile().systemVersion);
    return true;
}

void CCConfiguration::getOpenGLvariables() {
    if (_openGLInitialized) return;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext) return;  // no current context: ask again later
    _glExtensions = ext;
    _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                        checkForGLExtension("GL_APPLE_texture_format_BGRA8888");
    _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    _supportsShareableVAO = checkForGLExtension("GL_APPLE_vertex_array_object");
    // The sample limit exists only with the multisample extension; asking for it elsewhere is a GL error.
    _maxSamplesAllowed = 0;
    // 0x04000000 is version 4.0 in the form packOSVersion makes.
    if (_OSVersion >= 0x04000000 && checkForGLExtension("GL_APPLE_framebuffer_multisample"))
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &_maxSamplesAllowed);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_maxTextureUnits);
    _supportsNPOT = true;
    // Set last, and not reached by the early return above, so a call made without a context does
    // not fix the defaults for good.
    _openGLInitialized = true;
}

bool CCConfiguration::checkForGLExtension(const std::string& name) const {
    // Two spaces in a row or a trailing one make an empty word, which an empty name would match.
    if (name.empty()) return false;
    size_t start = 0;
    while (start <= _glExtensions.size()) {
        size_t space = _glExtensions.find(' ', start);
        if (space == std::string::npos) space = _glExtensions.size();
        if (_glExtensions.compare(start, space - start, name) == 0) return true;
        start = space + 1;
    }
    return false;
}

int CCConfiguration::maxTextureSize() {
    getOpenGLvariables();
    return _maxTextureSize;
}
int CCConfiguration::maxTextureUnits() {
    getOpenGLvariables();
    return _maxTextureUnits;
}
int CCConfiguration::maxSamplesAllowed() {
    getOpenGLvariables();
    return _maxSamplesAllowed;
}
bool CCConfiguration::supportsNPOT() {
    getOpenGLvariables();
    return _supportsNPOT;
}
bool CCConfiguration::supportsPVRTC() {
    getOpenGLvariables();
    return _supportsPVRTC;
}
bool CCConfiguration::supportsBGRA8888() {
    getOpenGLvariables();
    return _supportsBGRA8888;
}
bool CCConfiguration::supportsDiscardFramebuffer() {
    getOpenGLvariables();
    return _supportsDiscardFramebuffer;
}
bool CCConfiguration::supportsShareableVAO() {
    getOpenGLvariables();
    return _supportsShareableVAO;
}

int CCConfiguration::runningDevice() const {
    const platform::DeviceProfile& p = platform::currentProfile();
    // Each retina kind is the plain kind plus one: a tall phone at scale 2 gives 2 + 1 = 3.
    const int retina = ccContentScale == 2 ? 1 : 0;
    if (p.idiom == platform::InterfaceIdiom::Pad) return kCCDeviceiPad + retina;
    if (p.idiom != platform::InterfaceIdiom::Phone) return -1;
    const bool tall = p.preferredModeWidth == 640 && p.preferredModeHeight == 1136;
    return (tall ? kCCDeviceiPhone5 : kCCDeviceiPhone) + retina;
}
